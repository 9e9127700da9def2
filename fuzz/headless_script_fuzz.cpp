// Arbitrary bytes as a headless script.  Whatever the bytes, the reader gives
// either steps that the devices can take as they are (pointer on the virtual
// screen, one known button, bounded motion, a file name for every
// snapshot, line numbers of the script in order) or one message
// "NAME:LINE: ..." on one line, naming a line the script has.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/scripted/headless.h"
#include "platform/machine/mouse_driver.h"

namespace {

constexpr char kName[] = "fuzz.txt";
constexpr int kMaxMickeys = 1'000'000;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "headless_script_fuzz: %s\n", what.c_str());
  std::abort();
}

// Counts newlines plus one, so empty text has 1 line and text ending in a newline has a last empty
// line that a message may name.
int line_count(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1; }

void check_error(const std::string& error, int lines) {
  std::string_view rest(error);
  if (!rest.starts_with(std::string(kName) + ":")) fail("the message does not name the script: " + error);
  // sizeof kName counts the terminating NUL, so this strips the name and its colon together:
  // "fuzz.txt" is 8 characters, so 9 bytes go.
  rest.remove_prefix(sizeof kName);
  size_t colon = rest.find(": ");
  // The line number must sit between the name's colon and the first ": "; in "fuzz.txt:: x" the
  // colon is at 0 and the message is refused.
  if (colon == 0 || colon == std::string_view::npos) fail("the message names no line: " + error);
  // atoi gives 0 for text that is not a number, which the range check below then refuses.
  int line = std::atoi(std::string(rest.substr(0, colon)).c_str());
  if (line < 1 || line > lines) fail("the message names a line the script does not have: " + error);
  if (error.find('\n') != std::string::npos) fail("the message takes more than a line");
}

// Exactly one of the three low bits set; 0, 3 or 7 are not single buttons.
bool is_one_button(uint16_t bits) { return bits == 1 || bits == 2 || bits == 4; }

void check_step(const host::ScriptStep& step) {
  using host::Verb;
  switch (step.verb) {
    case Verb::move:
      if (step.x < 0 || step.x >= platform::MouseDriver::kVirtualWidth || step.y < 0 ||
          step.y >= platform::MouseDriver::kVirtualHeight)
        fail("a pointer position off the virtual screen");
      break;
    case Verb::press:
      if (!is_one_button(step.buttons)) fail("a press of no single button");
      break;
    case Verb::release:
      // A release may also name all three low bits at once (7).
      if (!is_one_button(step.buttons) && step.buttons != 7) fail("a release of an unknown button set");
      break;
    case Verb::motion:
      if (std::abs(step.x) > kMaxMickeys || std::abs(step.y) > kMaxMickeys) fail("unbounded motion");
      break;
    case Verb::screen:
    case Verb::snap:
      if (step.path.empty() || step.path.find_first_of(" \t\r\n") != std::string::npos)
        fail("a snapshot file name that is no word of its line");
      break;
    case Verb::wait:
      if (step.x < 0 || step.x > host::kMaxWaitMs) fail("a wait outside its bounds");
      break;
    case Verb::key: break;
    case Verb::capture: fail("a capture, which no script may ask for");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<host::Script> script = host::parse_script(text, kName, error);
  int lines = line_count(text);
  if (!script) {
    check_error(error, lines);
    return 0;
  }
  // A parsed script must leave the message empty.
  if (!error.empty()) fail("a message beside a script");
  // Steps must have non-decreasing line numbers from 1 on; several steps on one line pass.
  int last_line = 1;
  for (const host::ScriptStep& step : script->steps) {
    if (step.line < last_line || step.line > lines) fail("steps out of the script's line order");
    last_line = step.line;
    check_step(step);
  }
  return 0;
}
