// The headless host: replays a script of mouse and keyboard input and takes
// text dumps and PNG snapshots, with no window.
//
// One verb a line (the verbs and their arguments are the rows of
// script_verbs.h); '#' at the start of a line or after a blank starts a
// comment (inside a word it is part of the word).
// A script is at most 1 MB and a line at most 4 KB.
//
// When snapshots are taken: once the program has settled.  A `screen` or
// `snap` waits for an input poll at which nothing new is given to the
// program, and is taken at the poll after it, so whatever a click or a
// motion set off (a page of the file list, a frame, the viewing screen after
// SHOW) is on the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/driver/option_clicks.h"
#include "host/host_options.h"
#include "host/pictures/aspect.h"
#include "host/scripted/script_runner.h"
#include "platform/machine/machine.h"

namespace host {

// `capture` is not a script verb: hosts built on this one (--render) put it
// in the steps they generate, to be handed the machine once it has settled.
enum class Verb { move, press, release, motion, key, wait, screen, snap, capture };

inline constexpr size_t kMaxScriptBytes = 1 << 20;
inline constexpr size_t kMaxScriptLineBytes = 4096;
// The longest `wait`: a longer pause is written as several.
inline constexpr int kMaxWaitMs = 600'000;

struct ScriptStep {
  Verb verb = Verb::key;
  int x = 0;  // move: virtual-screen pixel; motion: mickeys; capture: frame number; wait: milliseconds
  int y = 0;
  uint16_t buttons = 0;  // press, release: bit 0 left, bit 1 right, bit 2 middle
  std::string path{};    // screen, snap
  Aspect aspect = Aspect::native;  // snap
  int line = 0;
};

struct Script {
  std::string name;
  std::vector<ScriptStep> steps;
};

// A driver's gesture as a step of a generated script (its move, press,
// release or motion); the headless host hands it back to the driver to
// reach the machine's mouse.
ScriptStep step_of(const driver::Gesture& gesture);

// The whole script, or nothing with "NAME:LINE: message" in `error`; a
// message about a line shows at most 40 bytes of it, control bytes escaped.
std::optional<Script> parse_script(std::string_view text, const std::string& name, std::string& error);
// From a file, or from standard input when `path` is "-".  A directory, an
// unreadable file and one over 1 MB are refused.
std::optional<Script> load_script(const std::string& path, std::string& error);

// Plays the script by the runner's rules (see script_runner.h): a snapshot
// that cannot be written ends the run with status 2, and a used-up script
// says so on `errors`.
class HeadlessHost : public ScriptRunner {
 public:
  // Given the settled machine and the frame number of a `capture` step;
  // returns 0, or the exit status that ends the run.
  using Capture = std::function<int(platform::Machine&, int frame)>;
  // Given the settled machine at a `wait` and its milliseconds; returns 0,
  // or the exit status that ends the run.  None: a wait only settles.
  using Pause = std::function<int(platform::Machine&, int ms)>;

  HeadlessHost(const Script& script, std::ostream& errors, Capture capture = {}, Pause pause = {});
};

// Builds the machine from the options, runs the program under the script and
// returns the exit status.
int run_headless(const HostOptions& options, const std::function<void()>& program);

}  // namespace host
