// The DOS view of large directories: a FILE page (find-first and the twenty
// find-nexts that fill a page of the picker and test for "  more...") and a
// SHOW of the last name listed (the open that resolves it, and reading the
// model).  Plain directories hold valid 8.3 names; aliased ones hold long
// Linux names that all share one prefix, so every one needs an alias.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_find.h"
#include "platform/machine/machine.h"

namespace {

namespace fs = std::filesystem;

constexpr char kModel[] = "4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n5\n1 0\n2 1\n3 1\n4 1\n1 1\n";
constexpr int kPageSteps = 21;  // twenty names and the test for a twenty-first

std::string file_name(int index, bool aliased) {
  char name[64];
  if (aliased) std::snprintf(name, sizeof name, "shared prefix model %05d.3d", index);
  else std::snprintf(name, sizeof name, "M%05d.3D", index);
  return name;
}

// One scratch directory per size and kind, made on first use and removed
// when the benchmarks end.
class Directories {
 public:
  ~Directories() {
    std::error_code ec;
    for (const auto& [key, path] : made_) fs::remove_all(path, ec);
  }
  const fs::path& get(int count, bool aliased) {
    auto key = std::make_pair(count, aliased);
    auto found = made_.find(key);
    if (found != made_.end()) return found->second;
    fs::path dir = fs::temp_directory_path() /
                   ("korv-bench-dir-" + std::to_string(getpid()) + "-" + std::to_string(count) + (aliased ? "a" : "p"));
    fs::create_directories(dir);
    for (int i = 0; i < count; ++i) std::ofstream(dir / file_name(i, aliased)) << kModel;
    return made_[key] = dir;
  }

 private:
  std::map<std::pair<int, bool>, fs::path> made_;
};

Directories& directories() {
  static Directories d;
  return d;
}

platform::MachineConfig drive_config(const fs::path& dir) {
  platform::MachineConfig config;
  config.drive_dir = dir.string();
  return config;
}

// A machine whose DOS drive is the scratch directory.
struct DrivePc {
  explicit DrivePc(const fs::path& dir) : machine(drive_config(dir)) {}
  platform::Machine machine;
  platform::MachineScope scope{machine};
};

int file_page(platform::DosFindBlock& block) {
  int listed = 0;
  for (int16_t r = platform::dos_findfirst("*.3*", block, 0); r == 0 && listed < kPageSteps;
       r = platform::dos_findnext(block))
    ++listed;
  return listed;
}

void BM_dir_file_page(benchmark::State& state) {
  DrivePc pc(directories().get(static_cast<int>(state.range(0)), state.range(1) != 0));
  for (auto _ : state) {
    platform::DosFindBlock block;
    benchmark::DoNotOptimize(file_page(block));
  }
}

// The listing's last name, found once before the timing.
std::string last_listed_name() {
  platform::DosFindBlock block;
  std::string last;
  for (int16_t r = platform::dos_findfirst("*.3*", block, 0); r == 0; r = platform::dos_findnext(block)) last = block.name;
  return last;
}

void BM_dir_show_last(benchmark::State& state) {
  DrivePc pc(directories().get(static_cast<int>(state.range(0)), state.range(1) != 0));
  const std::string last = last_listed_name();
  for (auto _ : state) {
    platform::DosTextFile file;
    if (!file.open(last.c_str())) {
      state.SkipWithError(("the last name does not open: " + last).c_str());
      return;
    }
    benchmark::DoNotOptimize(file.read_int16());
  }
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"names", "aliased"});
  for (int aliased : {0, 1}) {
    for (int count : {100, 1'000, 10'000}) b->Args({count, aliased});
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_dir_file_page)->Apply(sizes);
BENCHMARK(BM_dir_show_last)->Apply(sizes);

}  // namespace
