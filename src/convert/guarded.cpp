#include "convert/guarded.h"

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
#include <utility>

#include "convert/converter.h"
#include "convert/scene_reader.h"

namespace convert {

namespace {

// The numbers of a Conversion, in the order the child writes them.
constexpr size_t kNumberCount = 16;
// The reading child's heap is filled ahead (prepare_heap) with about what
// Assimp takes for a binary STL or a GLB file, four times the file, up to
// half a gigabyte.
constexpr uint64_t kReadBytesPerFileByte = 4;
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
          c.clustered_while_read};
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

// The child must never outlive the process that waits for it: killed with
// it (the parent may be gone already by the time the wish is made, hence the
// second look), and stopped by the kernel once it has used its time on the
// processor, should the parent's clock not run.
void tie_to_parent(pid_t parent, int limit_seconds) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(1);
  // The parent's handlers clean up after the parent; here a signal just ends.
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction was {};
    ::sigaction(number, nullptr, &was);
    if (was.sa_handler != SIG_IGN) ::signal(number, SIG_DFL);
  }
  const rlim_t seconds = static_cast<rlim_t>(limit_seconds) + 1;
  const rlimit cpu{seconds, seconds + 1};
  ::setrlimit(RLIMIT_CPU, &cpu);
}

// The reading child's heap, made ready for the reader: every block, however
// large, comes from the heap rather than a mapping of its own, and nothing
// freed is given back, so that the conversion reuses what the reader freed;
// and the stretch the reader will fill (a few times its file) is taken at
// once and its pages handed over by the kernel in one call rather than one
// fault a page, which was a quarter of a large conversion's time.  Without
// that call (a kernel before 5.14) the pages come a fault at a time.
void prepare_heap(uint64_t memory_bytes, uint64_t file_bytes) {
  ::mallopt(M_MMAP_MAX, 0);
  ::mallopt(M_TRIM_THRESHOLD, INT_MAX);
  uint64_t room = std::min<uint64_t>(kPopulatedHeapBytes, kReadBytesPerFileByte * file_bytes);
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

// In the child: a status byte, then the numbers and the model text, or the
// error.
[[noreturn]] void convert_in_child(int fd, const std::string& path, const ConvertOptions& options,
                                   uint64_t memory_bytes) {
  if (kReadMemoryCapped && memory_bytes > 0) {
    // On top of what the child already has mapped: a viewer's window and
    // graphics driver can hold a lot of address space that the reader never
    // touches.
    const rlim_t limit = static_cast<rlim_t>(mapped_bytes() + memory_bytes);
    const rlimit cap{limit, limit};
    ::setrlimit(RLIMIT_AS, &cap);  // should it fail, the reader runs uncapped, as convert_file does
  }
  std::error_code ec;
  const uintmax_t file_bytes = std::filesystem::file_size(path, ec);
  prepare_heap(memory_bytes, ec ? 0 : file_bytes);
  leave_scenes_unfreed();
  std::string error;
  std::optional<Conversion> conversion = convert_file(path, options, error);
  const char ok = conversion ? 1 : 0;
  bool written = write_all(fd, &ok, 1);
  if (conversion) {
    const Numbers numbers = numbers_of(*conversion);
    written = written && write_all(fd, numbers.data(), sizeof numbers) &&
              write_all(fd, conversion->warning.data(), conversion->warning.size()) &&
              write_all(fd, conversion->text.data(), conversion->text.size());
  } else {
    written = written && write_all(fd, error.data(), error.size());
  }
  ::_exit(written ? 0 : 1);
}

enum class Answer { whole, late, stopped };

// How long one wait for the child may last: with a stop check, short enough
// that asking it often feels immediate.
int wait_ms(std::chrono::milliseconds left) {
  constexpr int kStopCheckMs = 50;
  const int ms = static_cast<int>(left.count());
  return stop_check() ? std::min(ms, kStopCheckMs) : ms;
}

// Reads the child's answer until it closes the pipe, the time is up or the
// stop check says so.
Answer read_answer(int fd, int limit_seconds, std::string& answer) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  std::array<char, 65536> chunk{};
  for (;;) {
    if (stop_check() && stop_check()()) return Answer::stopped;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Answer::late;
    pollfd watch{fd, POLLIN, 0};
    const int ready = ::poll(&watch, 1, wait_ms(left));
    if (ready <= 0 && (ready == 0 || errno == EINTR)) continue;
    if (ready < 0) return Answer::whole;  // nothing more will come; the exit status says why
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

std::optional<Conversion> convert_file_guarded(const std::string& path, const ConvertOptions& options,
                                               std::string& error, int limit_seconds, uint64_t memory_bytes) {
  int ends[2] = {-1, -1};
  if (::pipe(ends) != 0) return convert_file(path, options, error);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return convert_file(path, options, error);
  }
  if (child == 0) {
    ::close(ends[0]);
    tie_to_parent(parent, limit_seconds);
    convert_in_child(ends[1], path, options, memory_bytes);
  }
  ::close(ends[1]);
  std::string answer;
  const Answer answered = read_answer(ends[0], limit_seconds, answer);
  ::close(ends[0]);
  if (answered != Answer::whole) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (answered == Answer::stopped) {
    error = "interrupted";
    return std::nullopt;
  }
  if (answered == Answer::late) {
    error = "still reading after " + std::to_string(limit_seconds) + " s; the file may be damaged";
    return std::nullopt;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "the mesh reader failed on this file (it may be damaged)";
    return std::nullopt;
  }
  return parse_answer(answer, error);
}

}  // namespace convert
