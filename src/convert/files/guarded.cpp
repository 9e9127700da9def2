#include "convert/files/guarded.h"

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "convert/core/frame.h"
#include "convert/files/converter.h"
#include "convert/files/reader_sandbox.h"
#include "convert/files/scene_reader.h"
#include "convert/readers/readers.h"

namespace convert {

namespace {

// The numbers of a Conversion, in the order the child writes them.
constexpr size_t kNumberCount = 17;
// The reading child's heap is filled ahead (prepare_heap) with about what
// Assimp takes for a binary STL or a GLB file, four times the file, up to
// half a gigabyte; the converter's own readers (STL, PLY, OBJ) take about
// the file again (a binary STL is walked in its mapped bytes).
constexpr uint64_t kReadBytesPerFileByte = 4;
constexpr uint64_t kOwnReadBytesPerFileByte = 1;
constexpr uint64_t kPopulatedHeapBytes = uint64_t{512} << 20;
using Numbers = std::array<uint64_t, kNumberCount>;

uint64_t direction_code(Direction d) { return static_cast<uint64_t>(d.axis) * 2 + (d.sign < 0 ? 1 : 0); }
Direction direction_of(uint64_t code) {
  return {static_cast<Axis>(code / 2 % 3), static_cast<int8_t>(code % 2 ? -1 : 1)};
}
uint64_t frame_code(const Frame& f) {
  return direction_code(f.up) * 16 + direction_code(f.front) * 2 + (f.left_handed ? 1 : 0);
}
Frame frame_of(uint64_t code) { return {direction_of(code / 16), direction_of(code / 2 % 8), code % 2 != 0}; }

Numbers numbers_of(const Conversion& c) {
  return {c.input.vertices,    c.input.edges,    c.input.dots,        c.output.vertices,      c.output.edges,
          c.output.dots,       c.pen_strokes,    c.bytes,             c.arena_bytes,          c.simplified,
          c.triangles_before,  c.triangles_after, c.dots_sampled,     frame_code(c.frame),    c.warning.size(),
          c.clustered_while_read, c.careful_triangles};
}

bool write_all(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, at, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    at += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// The process's address space now, or 0 when it cannot be read.
uint64_t mapped_bytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long long pages = 0;
  const bool read = std::fscanf(statm, "%llu", &pages) == 1;
  std::fclose(statm);
  const long page_bytes = ::sysconf(_SC_PAGESIZE);
  return read && page_bytes > 0 ? pages * static_cast<uint64_t>(page_bytes) : 0;
}

std::function<bool()>& stop_check() {
  static std::function<bool()> stop;
  return stop;
}

// Lowers a limit the process has to `soft` (and `hard`), never raising one
// it was given: a thumbnail's budget stays the child's.
void lower_limit(int resource, rlim_t soft, rlim_t hard) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0) return;
  limit.rlim_max = std::min(limit.rlim_max, hard);
  limit.rlim_cur = std::min({limit.rlim_cur, soft, limit.rlim_max});
  ::setrlimit(resource, &limit);  // should it fail, the limit stays as it was
}

// The child must never outlive the process that waits for it: killed with
// it (the parent may be gone already by the time the wish is made, hence the
// second look), and stopped by the kernel once it has used its time on the
// processor, should the parent not be there to look.
void tie_to_parent(pid_t parent, int limit_seconds) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(1);
  // The parent's handlers clean up after the parent; here a signal just ends.
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGALRM, SIGXCPU}) {
    struct sigaction was {};
    ::sigaction(number, nullptr, &was);
    if (was.sa_handler != SIG_IGN) ::signal(number, SIG_DFL);
  }
  const rlim_t seconds = static_cast<rlim_t>(limit_seconds) + 1;
  lower_limit(RLIMIT_CPU, seconds, seconds + 1);
}

// The window's connection to the display, the viewer's open files: nothing
// the reader should be able to write to.  Only the standard files and the
// answer's pipe stay.
void close_inherited_files(int keep) {
  if (keep > 3) ::close_range(3, static_cast<unsigned>(keep) - 1, 0);
  ::close_range(keep < 3 ? 3 : static_cast<unsigned>(keep) + 1, ~0U, 0);
}

// On top of what the child already has mapped: a viewer's window and
// graphics driver can hold a lot of address space that the reader never
// touches.
void cap_address_space(uint64_t memory_bytes) {
  if (!kReadMemoryCapped || memory_bytes == 0) return;
  const rlim_t limit = static_cast<rlim_t>(mapped_bytes() + memory_bytes);
  lower_limit(RLIMIT_AS, limit, limit);  // should it fail, the reader runs uncapped, as convert_file does
}

// The model's own directory, and that of the file a link there names (a
// scratch directory may hold a link to the model).
std::vector<std::string> readable_dirs(const std::string& model_path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> dirs{fs::absolute(model_path, ec).parent_path().string()};
  const fs::path real = fs::canonical(model_path, ec);
  if (!ec) dirs.push_back(real.parent_path().string());
  return dirs;
}

[[noreturn]] void run_child(int fd, pid_t parent, const std::string& model_path,
                            const std::function<std::string()>& work, int limit_seconds, uint64_t memory_bytes) {
  tie_to_parent(parent, limit_seconds);
  close_inherited_files(fd);
  cap_address_space(memory_bytes);
  enter_reader_sandbox(readable_dirs(model_path));
  const std::string answer = work();
  ::_exit(write_all(fd, answer.data(), answer.size()) ? 0 : 1);
}

// The reading child's heap, made ready for the reader: every block, however
// large, comes from the heap rather than a mapping of its own, and nothing
// freed is given back, so that the conversion reuses what the reader freed;
// and the stretch the reader will fill (a few times its file) is taken at
// once and its pages handed over by the kernel in one call rather than one
// fault a page, which was a quarter of a large conversion's time.  Without
// that call (a kernel before 5.14) the pages come a fault at a time.
void prepare_heap(uint64_t memory_bytes, uint64_t file_bytes, bool own_reader) {
  ::mallopt(M_MMAP_MAX, 0);
  ::mallopt(M_TRIM_THRESHOLD, INT_MAX);
  const uint64_t per_byte = own_reader ? kOwnReadBytesPerFileByte : kReadBytesPerFileByte;
  uint64_t room = std::min<uint64_t>(kPopulatedHeapBytes, per_byte * file_bytes);
  if (memory_bytes > 0) room = std::min<uint64_t>(room, memory_bytes / 4);
  void* block = std::malloc(static_cast<size_t>(room));
  if (block == nullptr) return;
  const long page = ::sysconf(_SC_PAGESIZE);
  const uintptr_t page_bytes = page > 0 ? static_cast<uintptr_t>(page) : 4096;
  const uintptr_t at = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (at + page_bytes - 1) & ~(page_bytes - 1);
  const uintptr_t end = (at + room) & ~(page_bytes - 1);
#ifdef MADV_POPULATE_WRITE
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);  // failure changes nothing
#endif
  std::free(block);
}

// The conversion's answer: a status byte, then the numbers, the warning and
// the model text, or the error.
std::string conversion_answer(const std::string& path, const ConvertOptions& options, uint64_t memory_bytes) {
  std::error_code ec;
  const uintmax_t file_bytes = std::filesystem::file_size(path, ec);
  prepare_heap(memory_bytes, ec ? 0 : file_bytes, has_own_reader(extension_of(path)));
  leave_scenes_unfreed();
  std::string error;
  const std::optional<Conversion> conversion = convert_file(path, options, error);
  if (!conversion) return std::string(1, '\0') + error;
  const Numbers numbers = numbers_of(*conversion);
  std::string answer(1, '\1');
  answer.append(reinterpret_cast<const char*>(numbers.data()), sizeof numbers);
  return answer.append(conversion->warning).append(conversion->text);
}

// What the child has used, as /proc tells: its processor time, and whether
// it is stopped (SIGSTOP, a debugger).
struct ChildUse {
  bool known = false;
  bool stopped = false;
  double cpu_seconds = 0;
};

ChildUse child_use(pid_t child) {
  const std::string path = "/proc/" + std::to_string(child) + "/stat";
  std::FILE* stat = std::fopen(path.c_str(), "r");
  if (stat == nullptr) return {};
  std::array<char, 1024> line{};
  const bool read = std::fgets(line.data(), static_cast<int>(line.size()), stat) != nullptr;
  std::fclose(stat);
  const char* after_name = read ? std::strrchr(line.data(), ')') : nullptr;  // the name may hold spaces
  char state = 0;
  unsigned long long user_ticks = 0, system_ticks = 0;
  if (after_name == nullptr || std::sscanf(after_name + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                                           &state, &user_ticks, &system_ticks) != 3)
    return {};
  const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
  if (ticks_per_second <= 0) return {};
  return {true, state == 'T' || state == 't',
          static_cast<double>(user_ticks + system_ticks) / static_cast<double>(ticks_per_second)};
}

constexpr std::chrono::milliseconds kLookEvery{50};

// How much of its limits the child has used: its own time on the
// processor, and, for a child that waits without working, the time that
// passed while neither it nor this process was stopped.  A long gap between
// two looks is this process stopped (or starved), not the child at work.
class ChildClock {
 public:
  ChildClock(pid_t child, int limit_seconds)
      : child_(child), limit_seconds_(limit_seconds), wait_limit_(std::chrono::seconds(limit_seconds) * kReadWaitPerLimit) {}

  bool run_out() {
    const auto now = std::chrono::steady_clock::now();
    const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_);
    last_ = now;
    const ChildUse use = child_use(child_);
    if (!use.stopped) waited_ += std::min(passed, kLookEvery * 20);
    return (use.known && use.cpu_seconds >= limit_seconds_) || waited_ >= wait_limit_;
  }

 private:
  pid_t child_ = 0;
  double limit_seconds_ = 0;
  std::chrono::milliseconds wait_limit_{0};
  std::chrono::milliseconds waited_{0};
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

enum class Answer { whole, late, stopped };

// Reads the child's answer until it closes the pipe, its clock runs out or
// the stop check says so.  The clock is looked at only when the pipe holds
// nothing: an answer written while this process was stopped is read first.
Answer read_answer(int fd, ChildClock& clock, std::string& answer) {
  std::array<char, 65536> chunk{};
  for (;;) {
    if (stop_check() && stop_check()()) return Answer::stopped;
    pollfd watch{fd, POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(kLookEvery.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Answer::whole;  // nothing more will come; the exit status says why
    if (ready == 0) {
      if (clock.run_out()) return Answer::late;
      continue;
    }
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Answer::whole;
    answer.append(chunk.data(), static_cast<size_t>(got));
  }
}

std::optional<Conversion> parse_answer(const std::string& answer, std::string& error) {
  if (answer.empty()) {
    error = "the mesh reader stopped without an answer (the file may be damaged)";
    return std::nullopt;
  }
  if (answer[0] != 1) {
    error = answer.substr(1);
    return std::nullopt;
  }
  Numbers n{};
  if (answer.size() < 1 + sizeof n) {
    error = "the mesh reader's answer was cut short";
    return std::nullopt;
  }
  std::memcpy(n.data(), answer.data() + 1, sizeof n);
  Conversion c;
  c.input = {static_cast<size_t>(n[0]), static_cast<size_t>(n[1]), static_cast<size_t>(n[2])};
  c.output = {static_cast<size_t>(n[3]), static_cast<size_t>(n[4]), static_cast<size_t>(n[5])};
  c.pen_strokes = static_cast<size_t>(n[6]);
  c.bytes = n[7];
  c.arena_bytes = static_cast<uint32_t>(n[8]);
  c.simplified = n[9] != 0;
  c.triangles_before = static_cast<size_t>(n[10]);
  c.triangles_after = static_cast<size_t>(n[11]);
  c.dots_sampled = n[12] != 0;
  c.frame = frame_of(n[13]);
  c.clustered_while_read = n[15] != 0;
  c.careful_triangles = static_cast<size_t>(n[16]);
  const size_t warning_at = 1 + sizeof n;
  if (n[14] > answer.size() - warning_at) {
    error = "the mesh reader's answer was cut short";
    return std::nullopt;
  }
  c.warning = answer.substr(warning_at, static_cast<size_t>(n[14]));
  c.text = answer.substr(warning_at + static_cast<size_t>(n[14]));
  return c;
}

}  // namespace

void set_conversion_stop(std::function<bool()> stop) { stop_check() = std::move(stop); }

uint64_t read_memory_limit() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_bytes = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_bytes <= 0) return 0;  // unknown: no cap
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_bytes) / 2;
}

std::optional<std::string> answer_from_reading_child(const std::string& model_path,
                                                     const std::function<std::string()>& work, std::string& error,
                                                     int limit_seconds, uint64_t memory_bytes) {
  int ends[2] = {-1, -1};
  if (::pipe(ends) != 0) {
    error = std::string("cannot start the mesh reader: ") + std::strerror(errno);
    return std::nullopt;
  }
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    run_child(ends[1], parent, model_path, work, limit_seconds, memory_bytes);
  }
  const int fork_error = errno;
  ::close(ends[1]);
  if (child < 0) {
    ::close(ends[0]);
    error = std::string("cannot start the mesh reader: ") + std::strerror(fork_error);
    return std::nullopt;
  }
  std::string answer;
  ChildClock clock(child, limit_seconds);
  const Answer answered = read_answer(ends[0], clock, answer);
  ::close(ends[0]);
  if (answered != Answer::whole) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const bool out_of_time = answered == Answer::late || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU);
  if (answered == Answer::stopped) {
    error = "interrupted";
  } else if (out_of_time) {
    error = "still reading after " + std::to_string(limit_seconds) + " s; the file may be damaged";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "the mesh reader failed on this file (it may be damaged)";
  } else {
    return answer;
  }
  return std::nullopt;
}

std::optional<Conversion> convert_file_guarded(const std::string& path, const ConvertOptions& options,
                                               std::string& error, int limit_seconds, uint64_t memory_bytes) {
  const std::optional<std::string> answer = answer_from_reading_child(
      path, [&] { return conversion_answer(path, options, memory_bytes); }, error, limit_seconds, memory_bytes);
  if (!answer) return std::nullopt;
  return parse_answer(*answer, error);
}

}  // namespace convert
