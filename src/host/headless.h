// The headless host: replays a script of mouse and keyboard input and takes
// text dumps and PNG snapshots, with no window.
//
// One verb a line, '#' starts a comment:
//   cell C R        pointer onto text cell column C, row R (1-based)
//   pixel X Y       pointer onto a virtual-screen pixel
//   press [BUTTON]  hold left (default), right or middle
//   release [BUTTON]  let go of one button, or of all
//   click C R       cell C R, press left, release left
//   motion DX DY    add mickeys to the motion counters
//   key             one key press
//   screen FILE     the 80 x 25 text screen as UTF-8 text
//   snap FILE       the picture as a PNG at the mode's own resolution
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/options.h"
#include "platform/machine.h"

namespace host {

enum class Verb { move, press, release, motion, key, screen, snap };

struct ScriptStep {
  Verb verb = Verb::key;
  int x = 0;  // move: virtual-screen pixel; motion: mickeys
  int y = 0;
  uint16_t buttons = 0;  // press, release: bit 0 left, bit 1 right, bit 2 middle
  std::string path;      // screen, snap
  int line = 0;
};

struct Script {
  std::string name;
  std::vector<ScriptStep> steps;
};

// The whole script, or nothing with "NAME:LINE: message" in `error`.
std::optional<Script> parse_script(std::string_view text, const std::string& name, std::string& error);
std::optional<Script> load_script(const std::string& path, std::string& error);

// Applies the script at the program's input requests.  At each request for
// the mouse state or a key, snapshots run at once and the next input step is
// applied, so that very request sees it and every input state is seen by at
// least one poll before the next.  Requests for the motion counters take no
// step: they follow a state poll at once.  A used-up script ends the run with
// status 3, a snapshot that cannot be written with status 2.
class HeadlessHost : public platform::Host {
 public:
  HeadlessHost(Script script, std::ostream& errors);
  void on_input_request(platform::Machine& machine, platform::InputRequest what) override;
  // After the program has ended: runs the rest of the script, so that its
  // snapshots show the last screen (input steps still reach the devices, but
  // nothing reads them).  False when a snapshot cannot be written.
  bool finish(platform::Machine& machine);

 private:
  bool run_snapshot(platform::Machine& machine, const ScriptStep& step);

  Script script_;
  std::ostream& errors_;
  size_t next_ = 0;
};

// Builds the machine from the options, runs the program under the script and
// returns the exit status.
int run_headless(const HostOptions& options, const std::function<void()>& program);

}  // namespace host
