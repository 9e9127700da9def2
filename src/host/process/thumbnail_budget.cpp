#include "host/process/thumbnail_budget.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "convert/convert.h"

namespace host {

namespace {

// Status 1 and no picture: the file manager shows its plain icon.  The
// reading child, which dies with this process, goes too.
void out_of_time(int) {
  static constexpr char kMessage[] = "korvantise: the thumbnail ran out of time\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(1);
}

std::string refusal(const std::string& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return std::strerror(errno);
  if (!S_ISREG(status.st_mode)) return "not a plain file";
  if (static_cast<uint64_t>(status.st_size) > kThumbnailFileBytes)
    return "larger than " + std::to_string(kThumbnailFileBytes >> 20) + " MB, too large for a thumbnail";
  return "";
}

// The cap is on each process: this one, and the reading child, which
// inherits it and may only lower it.  Under AddressSanitizer, whose shadow
// memory reserves terabytes, there is none.
void cap_memory() {
  if (!convert::kReadMemoryCapped) return;
  const rlimit cap{kThumbnailMemoryBytes, kThumbnailMemoryBytes};
  ::setrlimit(RLIMIT_AS, &cap);
}

// A wall-clock timer, and the kernel's own limit on processor time should
// the timer's signal be held up.
void start_clock() {
  struct sigaction ending {};
  ending.sa_handler = out_of_time;
  sigemptyset(&ending.sa_mask);
  ::sigaction(SIGALRM, &ending, nullptr);
  ::sigaction(SIGXCPU, &ending, nullptr);
  const rlim_t seconds = kThumbnailSeconds;
  const rlimit cpu{seconds, seconds + 1};
  ::setrlimit(RLIMIT_CPU, &cpu);
  itimerval timer{};
  timer.it_value.tv_sec = kThumbnailSeconds;
  ::setitimer(ITIMER_REAL, &timer, nullptr);
}

}  // namespace

bool enter_thumbnail_budget(const std::string& file, std::string& error) {
  error = refusal(file);
  if (!error.empty()) return false;
  cap_memory();
  start_clock();
  return true;
}

void thumbnail_made() {
  const itimerval stopped{};
  ::setitimer(ITIMER_REAL, &stopped, nullptr);
}

}  // namespace host
