// --thumbnail=SIZE IN OUT through the real binary, as a file manager calls
// it: a square PNG of SIZE for a sample, a mesh under a long name with a
// capital extension, and no file at all (status 1) for what cannot be shown.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/cli_run.h"
#include "host/pictures/png.h"
#include "support/test_support.h"

namespace {

using e2e::ScratchDir;
using testing_support::ProcessResult;
using testing_support::run_korvantise;

constexpr char kCubeObj[] =
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

platform::Image read_picture(const ScratchDir& dir, const std::string& name) {
  platform::Image picture;
  std::string error;
  EXPECT_TRUE(host::read_png(dir.file(name), picture, error)) << error;
  return picture;
}

bool has_lit_pixels(const platform::Image& image) {
  for (uint8_t value : image.rgb) {
    if (value != 0) return true;
  }
  return false;
}

TEST(thumbnail_e2e, samples_and_meshes_give_a_square_png_of_the_asked_size) {
  ScratchDir dir;
  const std::string long_name = "A model with a long name, spaces and a capital extension.OBJ";
  dir.write(long_name, kCubeObj);
  struct Case {
    std::string in;
    int size;
  };
  const Case cases[] = {{testing_support::source_path("models/house.3d"), 256},
                        {testing_support::source_path("models/torus.3d"), 16},
                        {dir.file(long_name), 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    ProcessResult run = run_korvantise({"--thumbnail=" + std::to_string(c.size), c.in, "t.png"}, dir.path.string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const platform::Image picture = read_picture(dir, "t.png");
    EXPECT_EQ(picture.width, c.size);
    EXPECT_EQ(picture.height, c.size);
    EXPECT_TRUE(has_lit_pixels(picture));
  }
}

TEST(thumbnail_e2e, what_cannot_be_shown_or_written_leaves_no_file) {
  ScratchDir dir;
  dir.write("broken.obj", "not a mesh\n");
  dir.write("broken.3d", "12 lines follow\n");
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"--thumbnail=64", "broken.obj", "t.png"}, 1, "broken.obj: cannot be shown"},
      {{"--thumbnail=64", "broken.3d", "t.png"}, 1, "broken.3d: cannot be shown"},
      {{"--thumbnail=64", "missing.3d", "t.png"}, 1, "missing.3d: cannot be shown"},
      {{"--thumbnail=64", testing_support::source_path("models/cube.3d"), "no-dir/t.png"}, 2, "no-dir/t.png"},
      {{"--thumbnail=64", "broken.obj"}, 2, "needs a MODEL and an OUT.png"},
      {{"--thumbnail=8", "broken.obj", "t.png"}, 2, "--thumbnail needs a size in pixels from 16 to 1024"},
      {{"--thumbnail=64", "--render=r.png", "broken.obj", "t.png"}, 2, "--thumbnail takes no --render"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    ProcessResult run = run_korvantise(c.words, dir.path.string());
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "t.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "r.png"));
  }
}

// Processes whose directory is `dir`: what a run there left behind.
bool nothing_runs_in(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path() / "cwd", ec) == dir) return false;
  }
  return true;
}

// A file manager runs the thumbnailer on every file of a Downloads folder:
// a reader that loops for ever costs it about five seconds, a file too large
// to read within the budget (a sparse 2 GB file costs no disk) or one that is
// not a plain file, nothing at all.  Either way: status 1 and no picture.
TEST(thumbnail_e2e, a_file_beyond_the_budget_ends_it_soon_with_no_picture) {
  ScratchDir dir;
  dir.write("slow.ply", testing_support::looping_ply());
  for (const char* name : {"huge.stl", "huge.gltf"}) {
    const int fd = ::open(dir.file(name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
    ::close(fd);
  }
  ASSERT_EQ(::mkfifo(dir.file("pipe.obj").c_str(), 0644), 0);
  struct Case {
    const char* in;
    std::string message;
    double least_seconds;
    double most_seconds;
  };
  const Case cases[] = {
      {"slow.ply", "ran out of time", 4.5, 15},
      {"huge.stl", "too large for a thumbnail", 0, 2},
      {"huge.gltf", "too large for a thumbnail", 0, 2},
      {"pipe.obj", "not a plain file", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const auto start = std::chrono::steady_clock::now();
    ProcessResult run = run_korvantise({"--thumbnail=64", c.in, "t.png"}, dir.path.string());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_GE(took.count(), c.least_seconds);
    EXPECT_LE(took.count(), c.most_seconds);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "t.png"));
    EXPECT_TRUE(testing_support::within_seconds(5, [&] { return nothing_runs_in(dir.path); }));  // its reader went with it
  }
}

}  // namespace
