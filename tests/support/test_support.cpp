/*
 * Test helpers built on the emulated machine and on Linux processes. A FreshPc makes its machine
 * current and then resets the program's state, and a DriveDir either points the current machine's
 * drive at a new temporary directory or hands out a configuration that does so. The golden checks
 * compare text or pixels, write a missing golden and fail, and on a mismatch write a NAME-actual
 * file beside the golden, which a later match deletes. The process helpers fork and execv, then
 * watch the children through /proc/PID/stat, so zombies count as gone.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/state.h"
#include "host/pictures/png.h"

namespace testing_support {

// Members are built in declaration order, so the machine exists before the scope is made from it,
// and the program state is reset only after both.
FreshPc::FreshPc(platform::MachineConfig config) : machine(config), scope(machine) {
  korvantise::reset_program_state();
}

// Counts first, then hands the request to the script runner, so every request is counted,
// including the one that meets an empty queue.
void QueueHost::on_input_request(platform::Machine& machine, platform::InputRequest what) {
  ++requests_;
  ScriptRunner::on_input_request(machine, what);
}

// mkdtemp fills in the XXXXXX in place; if it fails, path_ stays empty. The drive is redirected
// only when a machine is already current, which is why the header says to make the machine first.
DriveDir::DriveDir() {
  char pattern[] = "/tmp/korv-drive-XXXXXX";
  if (mkdtemp(pattern) != nullptr) path_ = pattern;
  if (platform::has_current_machine()) platform::current_machine().dos().set_drive_dir(path_.string());
}

// The error_code overload keeps remove_all from throwing inside a destructor; a failed removal or
// an empty path is ignored.
DriveDir::~DriveDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// Binary mode keeps each "\n" one byte; the temporary stream flushes and closes at the end of the
// statement, and an existing file is overwritten.
void DriveDir::write(const std::string& name, const std::string& text) const {
  std::ofstream(path_ / name, std::ios::binary) << text;
}

// For a machine built after the directory: pass this to FreshPc so the drive is set when the
// machine is made, not by the constructor above.
platform::MachineConfig DriveDir::drive() const {
  platform::MachineConfig config;
  config.drive_dir = path_.string();
  return config;
}

// The test is case-sensitive, so "a.TXT" is still claimed.
bool FakeTranslator::translates(std::string_view linux_name) const { return !linux_name.ends_with(".txt"); }

// The whole file is read; an unreadable one gives empty bytes and so the refusal. Example: "cube 1
// 2" is refused with "not a mesh: cube", and "mesh 1 2" yields " 1 2", keeping the space after the
// word.
std::optional<std::string> FakeTranslator::translate(const std::string& linux_path, std::string& error) const {
  std::ifstream in(linux_path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string bytes = text.str();
  if (!bytes.starts_with("mesh")) {
    error = "not a mesh: " + bytes.substr(0, bytes.find_first_of(" \n"));
    return std::nullopt;
  }
  return bytes.substr(4);
}

std::string source_path(const std::string& relative) { return std::string(KORV_SOURCE_DIR) + "/" + relative; }

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string actual_path(const std::string& golden) {
  std::filesystem::path p(golden);
  return (p.parent_path() / (p.stem().string() + "-actual" + p.extension().string())).string();
}

}  // namespace

::testing::AssertionResult matches_golden_text(const std::string& golden_path, const std::string& actual) {
  if (!std::filesystem::exists(golden_path)) {
    std::ofstream(golden_path, std::ios::binary) << actual;
    return ::testing::AssertionFailure() << "golden " << golden_path << " was missing; written now: look at it";
  }
  std::string expected = read_file(golden_path);
  if (expected == actual) {
    // Removes an -actual file left by an earlier failing run; remove returns false when there is
    // none.
    std::filesystem::remove(actual_path(golden_path));
    return ::testing::AssertionSuccess();
  }
  std::ofstream(actual_path(golden_path), std::ios::binary) << actual;
  return ::testing::AssertionFailure() << golden_path << " differs; actual written to " << actual_path(golden_path)
                                       << "\n--- expected\n" << expected << "\n--- actual\n" << actual;
}

::testing::AssertionResult matches_golden_png(const std::string& golden_path, const platform::Image& actual) {
  std::string error;
  if (!std::filesystem::exists(golden_path)) {
    host::write_png(golden_path, actual, error);
    return ::testing::AssertionFailure() << "golden " << golden_path << " was missing; written now: look at it";
  }
  platform::Image expected;
  if (!host::read_png(golden_path, expected, error)) return ::testing::AssertionFailure() << error;
  if (expected.width != actual.width || expected.height != actual.height) {
    host::write_png(actual_path(golden_path), actual, error);
    return ::testing::AssertionFailure() << golden_path << " is " << expected.width << "x" << expected.height
                                         << ", actual " << actual.width << "x" << actual.height;
  }
  // Counts pixels, not bytes: each step of 3 compares one RGB triple, and the equal width and
  // height checked above give both buffers the same length.
  size_t differing = 0;
  for (size_t i = 0; i < expected.rgb.size(); i += 3) {
    if (expected.rgb[i] != actual.rgb[i] || expected.rgb[i + 1] != actual.rgb[i + 1] ||
        expected.rgb[i + 2] != actual.rgb[i + 2])
      ++differing;
  }
  if (differing == 0) {
    std::filesystem::remove(actual_path(golden_path));
    return ::testing::AssertionSuccess();
  }
  host::write_png(actual_path(golden_path), actual, error);
  return ::testing::AssertionFailure() << golden_path << ": " << differing << " pixels differ; actual written to "
                                       << actual_path(golden_path);
}

// Output goes to temporary files rather than pipes, so the parent can simply wait for the child
// and read both streams afterwards.
ProcessResult run_korvantise(const std::vector<std::string>& args, const std::string& cwd) {
  char out_template[] = "/tmp/korv-out-XXXXXX";
  char err_template[] = "/tmp/korv-err-XXXXXX";
  int out_fd = mkstemp(out_template);
  int err_fd = mkstemp(err_template);
  ProcessResult result;
  pid_t pid = fork();
  // In the child, a failed chdir or execv exits with 127, which the parent reports as an ordinary
  // status. Standard input is /dev/null, so a read gets end of file.
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    std::vector<char*> argv;
    std::string binary = KORV_BINARY;
    argv.push_back(binary.data());
    // execv takes non-const char pointers, so the arguments are copied into strings the child can
    // point into.
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Example: exit code 2 gives 2, and a process killed by signal 9 gives 128 + 9 = 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  close(out_fd);
  close(err_fd);
  result.out = read_file(out_template);
  result.err = read_file(err_template);
  std::remove(out_template);
  std::remove(err_template);
  return result;
}

namespace {

// The state letter and the parent of a process, from /proc/PID/stat.
bool process_state(pid_t pid, char& state, pid_t& parent) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The command name sits in parentheses and may itself hold spaces or ')', so the last ')' is
  // used; two characters after it come the state letter and then the parent's pid.
  const size_t paren = line.rfind(')');
  if (paren == std::string::npos || paren + 2 >= line.size()) return false;
  std::istringstream fields(line.substr(paren + 2));
  return static_cast<bool>(fields >> state >> parent);
}

}  // namespace

// The pid is returned without waiting, so the caller must reap the child. Here cwd is always
// passed to chdir, and an empty one makes the child exit with 127.
pid_t start_process(const std::string& binary, std::vector<std::string> args, const std::string& cwd) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> children;
  // Any numeric /proc entry whose process ends before its stat is read fails process_state and is
  // skipped. Zombies are left out, so an exited but unreaped child is not listed.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    char state = 0;
    pid_t its_parent = 0;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (process_state(pid, state, its_parent) && its_parent == parent && state != 'Z') children.push_back(pid);
  }
  return children;
}

// A pid with no /proc entry, or one in state Z, counts as not running.
bool running(pid_t pid) {
  char state = 0;
  pid_t parent = 0;
  return process_state(pid, state, parent) && state != 'Z';
}

// Polls 20 times a second and checks once more after the last sleep, so a condition that turns
// true at the deadline still passes; with zero seconds, done is checked once.
bool within_seconds(int seconds, const std::function<bool()>& done) {
  for (int tries = 0; tries < seconds * 20; ++tries) {
    if (done()) return true;
    usleep(50'000);
  }
  return done();
}

// The length is given because the bytes contain NULs; built from the pointer alone, the string
// would stop at the first of them.
std::string looping_ply() {
  return std::string(
    "\x70\x6c\x79\x0a\x66\x6f\x72\x6d\x61\x74\x20\x61\x73\x63\x69\x69\x20\x31\x2e\x30\x0a\x65\x6c\x65"
    "\x6d\x65\x6e\x74\x20\x76\x65\x72\x74\x65\x78\x20\x38\x0a\x70\x72\x6f\x70\x65\x72\x74\x79\x20\x66"
    "\x6c\x6f\x61\x74\x20\x78\x0a\x70\x72\x6f\x70\x65\x72\x74\x79\x20\x66\x6c\x6f\x61\x74\x20\x79\x0a"
    "\x70\x72\x6f\x70\x65\x72\x74\x79\x20\x66\x6c\x6f\x61\x74\x20\x7a\x0a\x65\x6c\x65\x6d\x65\x6e\x74"
    "\x20\x66\x61\x63\x65\x20\x36\x0a\x70\x72\x6f\x70\x65\x72\x74\x79\x20\x6c\x69\x73\x74\x20\x75\x63"
    "\x68\x61\x72\x20\x69\x6e\x74\x20\x76\x65\x72\x74\x65\x78\x5f\x69\x6e\x64\x69\x63\x65\x73\x0a\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x65\x72\x0a\x2d\x31\x20\x2d\x24\x6d\x61\x74\x2e\x67\x6c\x74\x66\x2e"
    "\x61\x6c\x0a\x2d\x31\x20\x31\x20\x2d\x31\x0a\x31\x20\x31\x20\x2d\x71\x0a\x2d\x31\x20\x2d\x31\x20"
    "\x31\x0a\x31\x20\x2d\x31\x20\x31\x0a\x2d\x31\x20\x31\x20\x31\x0a\x31\x20\x31\x20\x31\x0a\x34\x20"
    "\x30\x20\x32\x20\x33\x20\x31\x0a\x34\x20\x34\x20\x35\x20\x37\x20\x36\x0a\x34\x20\x30\x20\x31\x20"
    "\x35\x20\x34\x0a\x34\x20\x37\x36\x32\x20\x20\x20\x33\x0a\x34\x20\x30\x20\x34\x20\x36\x20\x32\x0a"
    "\x34\x20\x31\x20\x33\x20\x37\x20\x35\x0a",
    274);
}

}  // namespace testing_support
