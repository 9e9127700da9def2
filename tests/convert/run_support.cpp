/*
 * Runs the converter binary in a child process, with its stdout and stderr captured in temporary
 * files, and returns its status and output. Also checks that a model opens in a headless viewer
 * run under a script, and lists a scratch directory's names in sorted order.
 */
#include "convert/run_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace convert_test {

namespace {

std::string read_and_remove(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::remove(path);
  return text.str();
}

}  // namespace

testing_support::ProcessResult run_converter(const std::vector<std::string>& args, const std::string& cwd) {
  // mkstemp rewrites the XXXXXX in place, so the templates must be writable arrays; afterwards
  // they hold the real paths that read_and_remove uses.
  char out_template[] = "/tmp/korv-conv-out-XXXXXX";
  char err_template[] = "/tmp/korv-conv-err-XXXXXX";
  int out_fd = mkstemp(out_template);
  int err_fd = mkstemp(err_template);
  pid_t pid = fork();
  if (pid == 0) {
    // The child exits with 127 if it cannot enter `cwd` or exec the binary; _exit skips the
    // parent's exit handlers.
    if (chdir(cwd.c_str()) != 0) _exit(127);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    std::string binary = KORV_CONVERT_BINARY;
    std::vector<std::string> words = args;
    // argv[0] is the binary path. The copied words give execv non-const strings that live until
    // the exec, and nullptr ends the list.
    std::vector<char*> argv{binary.data()};
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  // The output files are read only after the child has exited, so they hold all of its output.
  waitpid(pid, &status, 0);
  close(out_fd);
  close(err_fd);
  testing_support::ProcessResult result;
  // A child killed by a signal reports 128 plus the signal number, as shells do.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = read_and_remove(out_template);
  result.err = read_and_remove(err_template);
  return result;
}

::testing::AssertionResult shows_in_viewer(const e2e::ScratchDir& dir, const std::string& model,
                                           const std::vector<std::string>& options) {
  std::vector<std::string> args = {"--headless", "--script",
                                   testing_support::source_path("tests/convert/scripts/show.txt")};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(model);
  testing_support::ProcessResult run = testing_support::run_korvantise(args, dir.path.string());
  // A run succeeds only with status 3, stderr exactly kScriptEnded, and empty stdout; anything
  // else reports all three.
  if (run.status == 3 && run.err == e2e::kScriptEnded && run.out.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << model << ": status " << run.status << ", stdout \"" << run.out
                                       << "\", stderr \"" << run.err << "\"";
}

std::vector<std::string> files_in(const e2e::ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) names.push_back(entry.path().filename());
  // Sorted, because directory iteration has no set order and callers compare against fixed
  // vectors.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace convert_test
