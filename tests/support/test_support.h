// Shared test helpers: a fresh machine with fresh program state, a host that
// replays queued input, golden files, and running the real program.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/scripted/script_runner.h"
#include "platform/machine/dos_state.h"
#include "platform/machine/file_translator.h"
#include "platform/machine/image.h"
#include "platform/machine/machine.h"

namespace testing_support {

// A fresh emulated PC, made current, with the program's state reset.
struct FreshPc {
  explicit FreshPc(platform::MachineConfig config = {});
  platform::Machine machine;
  platform::MachineScope scope;
};

// A fresh temporary directory that is the current machine's DOS drive for
// as long as it lives, so no test changes the process's directory.  Make the
// machine first; the directory is removed at the end.
class DriveDir {
 public:
  DriveDir();
  ~DriveDir();
  DriveDir(const DriveDir&) = delete;
  DriveDir& operator=(const DriveDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& text) const;
  // A machine configuration with this directory as its drive.
  platform::MachineConfig drive() const;

 private:
  std::filesystem::path path_;
};

// A host for unit tests, playing queued steps by the headless host's rules:
// each request for the mouse state or a key runs the next step, a reading of
// the motion counters takes none, and when the queue is used up the run ends
// with status 3 (it never hangs).
class QueueHost : public host::ScriptRunner {
 public:
  using Step = Input;
  void push(Step step) { add_input(std::move(step)); }
  void on_input_request(platform::Machine& machine, platform::InputRequest what) override;
  // Every request the program made, motion readings too.
  int requests() const { return requests_; }

 private:
  int requests_ = 0;
};

// A stand-in for the mesh converter: every Linux name but *.txt is its, a
// file that begins with "mesh" reads as what follows that word, and any
// other file is refused with "not a mesh: " and its first word.
class FakeTranslator : public platform::FileTranslator {
 public:
  bool translates(std::string_view linux_name) const override;
  std::optional<std::string> translate(const std::string& linux_path, std::string& error) const override;
};

std::string source_path(const std::string& relative);  // relative to the project root

// Golden files: a missing golden is written and the check fails, so a person
// looks at it first; a mismatch writes NAME-actual beside it.
::testing::AssertionResult matches_golden_text(const std::string& golden_path, const std::string& actual);
::testing::AssertionResult matches_golden_png(const std::string& golden_path, const platform::Image& actual);

struct ProcessResult {
  int status = -1;
  std::string out;
  std::string err;
};
// Runs build/korvantise with the arguments in `cwd` (empty: current directory).
ProcessResult run_korvantise(const std::vector<std::string>& args, const std::string& cwd = "");

// Processes left running or behind, for runs ended by a signal: a binary
// started in `cwd` with its streams on /dev/null (the caller waits for it),
// the living processes whose parent is `parent`, whether `pid` still runs
// (a zombie does not), and `done` polled for up to `seconds`.
pid_t start_process(const std::string& binary, std::vector<std::string> args, const std::string& cwd);
std::vector<pid_t> children_of(pid_t parent);
bool running(pid_t pid);
bool within_seconds(int seconds, const std::function<bool()>& done);

// A damaged ASCII PLY (a NUL run in its header, a face index of 762) on
// which Assimp 5.2's reader never returns.
std::string looping_ply();

}  // namespace testing_support
