/*
 * Reads headless scripts and runs them. load_script() reads a bounded text; parse_script() splits
 * it into lines, drops comments, splits words and finds each line's verb in kScriptVerbs, whose
 * parser appends one or more ScriptSteps. HeadlessHost turns each step, in order, into either an
 * input callback or a snapshot callback on ScriptRunner. Mouse steps pass to the machine as driver
 * gestures, and step_of() turns a gesture back into a step.
 */
#include "host/scripted/headless.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <tuple>
#include <utility>

#include "convert/convert.h"
#include "host/pictures/output_file.h"
#include "host/pictures/picture_file.h"
#include "host/process/process_streams.h"
#include "host/scripted/screen_dump.h"
#include "host/script_verbs.h"
#include "platform/machine/color_card.h"
#include "platform/machine/console.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"
#include "platform/shared/pc_input.h"

namespace host {

namespace {

// A bit mask of one button, as steps' buttons carry.
constexpr uint16_t kLeftButton = platform::bit(platform::MouseButton::left);
constexpr uint16_t kAllButtons = platform::kAllMouseButtons;
// The script's `key` is any key: Enter.
constexpr uint16_t kKeyPressed = platform::kEnterKey;

// Holds the message without its place; parse_script() adds "NAME:LINE: " in front.
struct LineError {
  std::string message;
};

constexpr char kBlanks[] = " \t\r";
constexpr size_t kShownLineBytes = 40;

// A '#' starts a comment at the start of a line or after a blank; inside a
// word it is part of the word, so a file may be called "s#1.png".
std::string_view without_comment(std::string_view line) {
  // Only the first '#' at the line's start or after a blank ends it: "snap s#1.png #x" keeps "snap
  // s#1.png ".
  for (size_t at = line.find('#'); at != std::string_view::npos; at = line.find('#', at + 1)) {
    if (at == 0 || std::string_view(kBlanks).find(line[at - 1]) != std::string_view::npos) return line.substr(0, at);
  }
  return line;
}

std::vector<std::string_view> words_of(std::string_view line) {
  line = without_comment(line);
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = line.find_first_not_of(kBlanks, at);
    if (start == std::string_view::npos) break;
    // No blank after the word leaves npos, which min() turns into the line's end.
    const size_t end = std::min(line.find_first_of(kBlanks, start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

// Both bounds are inclusive; text that is not a number also gives nullopt.
std::optional<int> parse_int(std::string_view text, int low, int high) {
  const std::optional<int> value = cli::parse_number<int>(text);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

// At most 40 bytes of a script's text for a message, every byte that a
// terminal would act on or could mangle written as \xNN.
std::string shown_text(std::string_view text) {
  // Bytes outside 0x20 to 0x7E (control bytes, DEL, anything non-ASCII) are shown as hex: a tab
  // becomes \x09 and the byte 0xC3 becomes \xc3.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (unsigned char byte : text.substr(0, kShownLineBytes)) {
    if (byte >= 0x20 && byte < 0x7F) {
      shown += static_cast<char>(byte);
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    }
  }
  if (text.size() > kShownLineBytes) shown += "...";
  return shown;
}

using Words = std::vector<std::string_view>;
using Steps = std::vector<ScriptStep>;

LineError usage(const char* text) { return LineError{std::string("usage: ") + text}; }

// Counts the arguments after the verb; words must not be empty, or size() - 1 wraps around.
// parse_script() skips empty lines before any parser runs.
bool has_arguments(const Words& words, size_t low, size_t high) {
  return words.size() - 1 >= low && words.size() - 1 <= high;
}

// Lower bounds default to 0, and both sides are inclusive.
std::optional<std::pair<int, int>> two_ints(const Words& words, int high_a, int high_b, int low_a = 0, int low_b = 0) {
  if (!has_arguments(words, 2, 2)) return std::nullopt;
  auto a = parse_int(words[1], low_a, high_a);
  auto b = parse_int(words[2], low_b, high_b);
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

// Both column and row go through mouse_pixel_of_cell().
std::optional<std::pair<int, int>> cell_pixel(const Words& words) {
  auto cell = two_ints(words, platform::kTextColumns, platform::kTextRows, 1, 1);
  if (!cell) return std::nullopt;
  return std::pair{platform::mouse_pixel_of_cell(cell->first), platform::mouse_pixel_of_cell(cell->second)};
}

// No argument takes the fallback; a name maps to bit 1, 2 or 4, and any other word gives nullopt.
std::optional<uint16_t> button_bits(const Words& words, uint16_t fallback) {
  if (!has_arguments(words, 0, 1)) return std::nullopt;
  if (words.size() == 1) return fallback;
  constexpr std::pair<std::string_view, uint16_t> kButtons[] = {{"left", 1}, {"right", 2}, {"middle", 4}};
  for (const auto& [name, bits] : kButtons) {
    if (words[1] == name) return bits;
  }
  return std::nullopt;
}

// Each verb's parser gets the line's words and a step carrying its line
// number, and adds its steps only when the whole line is good.
std::optional<LineError> parse_cell(const Words& words, ScriptStep step, Steps& steps) {
  // Each parser gets `step` by value, so what it sets never reaches the next line's step.
  auto pixel = cell_pixel(words);
  if (!pixel) return usage("cell COLUMN ROW (1-80, 1-25)");
  step.verb = Verb::move;
  std::tie(step.x, step.y) = *pixel;
  steps.push_back(step);
  return std::nullopt;
}

std::optional<LineError> parse_click(const Words& words, ScriptStep step, Steps& steps) {
  auto pixel = cell_pixel(words);
  if (!pixel) return usage("click COLUMN ROW (1-80, 1-25)");
  step.verb = Verb::move;
  std::tie(step.x, step.y) = *pixel;
  steps.push_back(step);
  // One line gives three steps: a move to the cell, then a press and a release of the left button
  // that carry x = y = 0.
  step.x = step.y = 0;
  step.buttons = kLeftButton;
  step.verb = Verb::press;
  steps.push_back(step);
  step.verb = Verb::release;
  steps.push_back(step);
  return std::nullopt;
}

std::optional<LineError> parse_pixel(const Words& words, ScriptStep step, Steps& steps) {
  // Inclusive bounds of 0 to one less than the virtual screen's sides.
  auto pixel = two_ints(words, platform::MouseDriver::kVirtualWidth - 1, platform::MouseDriver::kVirtualHeight - 1);
  if (!pixel) return usage("pixel X Y (0-639, 0-199)");
  step.verb = Verb::move;
  std::tie(step.x, step.y) = *pixel;
  steps.push_back(step);
  return std::nullopt;
}

std::optional<LineError> parse_motion(const Words& words, ScriptStep step, Steps& steps) {
  // Each of DX and DY is bounded to plus or minus 1,000,000.
  constexpr int kMaxMickeys = 1'000'000;
  auto motion = two_ints(words, kMaxMickeys, kMaxMickeys, -kMaxMickeys, -kMaxMickeys);
  if (!motion) return usage("motion DX DY (mickeys)");
  step.verb = Verb::motion;
  std::tie(step.x, step.y) = *motion;
  steps.push_back(step);
  return std::nullopt;
}

std::optional<LineError> parse_button(const Words& words, ScriptStep step, Steps& steps, Verb verb,
                                      uint16_t fallback) {
  auto bits = button_bits(words, fallback);
  if (!bits) return usage("press|release [left|right|middle]");
  step.verb = verb;
  step.buttons = *bits;
  steps.push_back(step);
  return std::nullopt;
}

std::optional<LineError> parse_press(const Words& words, ScriptStep step, Steps& steps) {
  return parse_button(words, step, steps, Verb::press, kLeftButton);
}

std::optional<LineError> parse_release(const Words& words, ScriptStep step, Steps& steps) {
  return parse_button(words, step, steps, Verb::release, kAllButtons);
}

std::optional<LineError> parse_key(const Words& words, ScriptStep step, Steps& steps) {
  if (!has_arguments(words, 0, 0)) return usage("key");
  step.verb = Verb::key;
  steps.push_back(step);
  return std::nullopt;
}

// A pause of the person's: the program settles, and a render holds the
// picture for that long.
std::optional<LineError> parse_wait(const Words& words, ScriptStep step, Steps& steps) {
  // A wrong count and a bad number give the same usage message.
  if (!has_arguments(words, 1, 1)) return usage("wait MS (0-600000)");
  auto ms = parse_int(words[1], 0, kMaxWaitMs);
  if (!ms) return usage("wait MS (0-600000)");
  step.verb = Verb::wait;
  // A wait step holds its milliseconds in x.
  step.x = *ms;
  steps.push_back(step);
  return std::nullopt;
}

std::optional<LineError> parse_screen(const Words& words, ScriptStep step, Steps& steps) {
  if (!has_arguments(words, 1, 1)) return usage("screen FILE");
  step.verb = Verb::screen;
  step.path = std::string(words[1]);
  steps.push_back(step);
  return std::nullopt;
}

// The picture stays at the mode's own pixels unless 4:3 is asked for.
std::optional<LineError> parse_snap(const Words& words, ScriptStep step, Steps& steps) {
  if (!has_arguments(words, 1, 2)) return usage("snap FILE [native|4:3]");
  // Without a third word, the step keeps ScriptStep's default aspect.
  if (words.size() == 3) {
    if (words[2] == "4:3") step.aspect = Aspect::four_by_three;
    else if (words[2] != "native") return usage("snap FILE [native|4:3]");
  }
  step.verb = Verb::snap;
  step.path = std::string(words[1]);
  steps.push_back(step);
  return std::nullopt;
}

// Every ScriptVerb has a case; the return after the switch only gives the function an end.
std::optional<LineError> parse_verb(ScriptVerb verb, const Words& words, ScriptStep step, Steps& steps) {
  switch (verb) {
    case ScriptVerb::cell: return parse_cell(words, step, steps);
    case ScriptVerb::pixel: return parse_pixel(words, step, steps);
    case ScriptVerb::press: return parse_press(words, step, steps);
    case ScriptVerb::release: return parse_release(words, step, steps);
    case ScriptVerb::click: return parse_click(words, step, steps);
    case ScriptVerb::motion: return parse_motion(words, step, steps);
    case ScriptVerb::key: return parse_key(words, step, steps);
    case ScriptVerb::wait: return parse_wait(words, step, steps);
    case ScriptVerb::screen: return parse_screen(words, step, steps);
    case ScriptVerb::snap: return parse_snap(words, step, steps);
  }
  return std::nullopt;
}

// Checks words[0] against the table's names in order; an unknown verb is shown through
// shown_text().
std::optional<LineError> parse_line(const Words& words, int line, Steps& steps) {
  ScriptStep step;
  step.line = line;
  for (const ScriptVerbRow& row : kScriptVerbs) {
    if (words[0] == row.name) return parse_verb(row.verb, words, step, steps);
  }
  return LineError{"unknown verb '" + shown_text(words[0]) + "'"};
}

// The mouse steps are the driver's gestures, so that a script's gesture
// reaches the machine's mouse the one way every host's does.
constexpr std::pair<Verb, driver::Gesture::Kind> kMouseVerbs[] = {{Verb::move, driver::Gesture::Kind::move},
                                                                  {Verb::press, driver::Gesture::Kind::press},
                                                                  {Verb::release, driver::Gesture::Kind::release},
                                                                  {Verb::motion, driver::Gesture::Kind::motion}};

// Only the four mouse verbs have a gesture; any other step gives nullopt.
std::optional<driver::Gesture> gesture_of(const ScriptStep& step) {
  for (const auto& [verb, kind] : kMouseVerbs) {
    if (step.verb == verb) return driver::Gesture{.kind = kind, .x = step.x, .y = step.y, .buttons = step.buttons};
  }
  return std::nullopt;
}

// The script's key is always the Enter key.
void apply_input(platform::Machine& machine, const ScriptStep& step) {
  if (auto gesture = gesture_of(step)) driver::apply(machine, *gesture);
  if (step.verb == Verb::key) machine.keyboard().host_press(kKeyPressed);
}

// The constructor handles wait and capture steps before it asks this, so only screen and snap
// steps reach write_snapshot() from there.
bool is_snapshot(const ScriptStep& step) {
  return step.verb == Verb::screen || step.verb == Verb::snap || step.verb == Verb::capture || step.verb == Verb::wait;
}

// A `screen` or `snap` step: 0, or 2 with the reason on `errors`.
int write_snapshot(platform::Machine& machine, const ScriptStep& step, const std::string& script_name,
                   std::ostream& errors) {
  std::string error;
  bool written = false;
  if (step.verb == Verb::snap) {
    written = write_picture(step.path, machine, step.aspect, 1, error);
  } else {
    PendingFile out;
    if (out.open(step.path, error)) {
      // A failed write leaves the stream in error, which commit reports.
      std::fputs(text_screen_utf8(machine.color_card().text_memory()).c_str(), out.stream());
      written = out.commit(error);
    }
  }
  if (written) return 0;
  // Reported as "NAME:LINE: reason", the place of the step's own line.
  errors << script_name << ":" << step.line << ": " << error << "\n";
  return 2;
}

// Reads until the end of the file or `limit` bytes, whichever comes first,
// so that an endless file such as /dev/zero cannot hold the run.
std::optional<std::string> read_at_most(int fd, size_t limit) {
  // load_script() passes one byte over the script limit, so parse_script() can tell an oversized
  // script from one that fits exactly.
  std::string text;
  char buffer[65536];
  while (text.size() < limit) {
    const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

}  // namespace

// A gesture kind not in kMouseVerbs leaves the step's default verb; the line stays at its default.
ScriptStep step_of(const driver::Gesture& gesture) {
  ScriptStep step{.x = gesture.x, .y = gesture.y, .buttons = gesture.buttons};
  for (const auto& [verb, kind] : kMouseVerbs) {
    if (gesture.kind == kind) step.verb = verb;
  }
  return step;
}

// The size check comes before any line is read. The first bad line ends the parse with no script
// at all.
std::optional<Script> parse_script(std::string_view text, const std::string& name, std::string& error) {
  if (text.size() > kMaxScriptBytes) {
    error = name + ": script longer than " + std::to_string(kMaxScriptBytes) + " bytes";
    return std::nullopt;
  }
  Script script;
  script.name = name;
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A final '\n' adds no empty line: "a\n" is one line, "a\nb" two. Empty and comment-only lines
    // are counted but add no step; a '\r' before the newline is a blank.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const std::string where = name + ":" + std::to_string(line_number) + ": ";
    if (line.size() > kMaxScriptLineBytes) {
      error = where + "line longer than " + std::to_string(kMaxScriptLineBytes) + " bytes";
      return std::nullopt;
    }
    // A file name ends at a NUL for the system: "snap keep\0.png" would
    // write "keep".
    if (line.find('\0') != std::string_view::npos) {
      error = where + "a NUL byte in the line: '" + shown_text(line) + "'";
      return std::nullopt;
    }
    const Words words = words_of(line);
    if (words.empty()) continue;
    if (auto line_error = parse_line(words, line_number, script.steps)) {
      error = where + line_error->message;
      // Only usage errors repeat the line's text, which shown_text() shortens and escapes.
      if (line_error->message.starts_with("usage")) error += ", not '" + shown_text(line) + "'";
      return std::nullopt;
    }
  }
  return script;
}

std::optional<Script> load_script(const std::string& path, std::string& error) {
  const bool from_stdin = path == "-";
  const std::string name = from_stdin ? "stdin" : path;
  // O_CLOEXEC keeps the script's descriptor out of any child the program starts; standard input is
  // read but never closed.
  const int fd = from_stdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::optional<std::string> text;
  // A file that cannot be opened leaves text empty and gets the same message as one that cannot be
  // read.
  if (fd >= 0) text = read_at_most(fd, kMaxScriptBytes + 1);
  if (fd >= 0 && !from_stdin) ::close(fd);
  if (!text) {
    error = name + ": cannot read the script";
    return std::nullopt;
  }
  return parse_script(*text, name, error);
}

// Each step becomes one callback, in the script's order. A wait calls `pause` with its
// milliseconds and a capture calls `capture` with its frame; either one, when empty, returns 0.
// `errors` is held by reference, so it must outlive the host.
HeadlessHost::HeadlessHost(const Script& script, std::ostream& errors, Capture capture, Pause pause)
    : ScriptRunner(&errors) {
  for (const ScriptStep& step : script.steps) {
    if (step.verb == Verb::wait) {
      add_snapshot([pause, ms = step.x](platform::Machine& machine) { return pause ? pause(machine, ms) : 0; });
    } else if (step.verb == Verb::capture) {
      add_snapshot([capture, frame = step.x](platform::Machine& machine) {
        return capture ? capture(machine, frame) : 0;
      });
    } else if (is_snapshot(step)) {
      add_snapshot([step, name = script.name, &errors](platform::Machine& machine) {
        return write_snapshot(machine, step, name, errors);
      });
    } else {
      add_input([step](platform::Machine& machine) { apply_input(machine, step); });
    }
  }
}

// With no --script, the run has an empty script; a script that fails to load ends the run with
// status 2 before any machine is made.
int run_headless(const HostOptions& options, const std::function<void()>& program) {
  Script script;
  if (!options.script.empty()) {
    std::string error;
    std::optional<Script> loaded = load_script(options.script, error);
    if (!loaded) {
      std::cerr << error << "\n";
      return 2;
    }
    script = std::move(*loaded);
  }
  platform::Machine machine(with_process_streams(options.machine));
  HeadlessHost host(script, std::cerr);
  machine.set_host(&host);
  const int status = platform::run_program(machine, program);
  std::cout.flush();
  // A nonzero status from a failed snapshot takes precedence over the program's own.
  if (const int failed = host.finish(machine)) return failed;
  // The hint is only added to the program's status 3 when no script was given; the status returned
  // stays 3.
  if (status == 3 && options.script.empty()) {
    std::cerr << "korvantise: --headless has no input without --script FILE; for a picture of a model, "
                 "--render=OUT.png MODEL\n";
  }
  return status;
}

}  // namespace host
