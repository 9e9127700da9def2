/*
 * Parses a text script of input and snapshot steps, and replays it into a machine that has no
 * window. parse_script cuts the text into lines, and words_of strips each line's comment and
 * splits it into words. LineParser then turns each line into one to three ScriptSteps, keeping
 * them only when the whole line is valid. HeadlessHost hands the steps out at the program's input
 * requests; its next_ cursor is shared by on_input_request and finish, which runs whatever is left
 * after the program ends. run_headless loads the script, builds the machine and returns the
 * program's status, unless a late snapshot fails.
 */
#include "host/headless.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "host/png.h"
#include "host/screen_dump.h"
#include "platform/color_card.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace host {

namespace {

// Bit 0 is the left button; 7 is left, right and middle together, which a bare release lets go of.
constexpr uint16_t kLeftButton = 1;
constexpr uint16_t kAllButtons = 7;
// Enter: scan code 1Ch, character 0Dh.
constexpr uint16_t kKeyPressed = 0x1C0D;

// Holds only the message; parse_script adds the "NAME:LINE: " prefix.
struct LineError {
  std::string message;
};

// Everything from '#' on is dropped, and carriage returns count as spaces, so CRLF files split the
// same way: "click 3 4 # go\r" gives click, 3, 4.
std::vector<std::string_view> words_of(std::string_view line) {
  line = line.substr(0, line.find('#'));
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string_view::npos) break;
    // find_first_of gives npos for the last word, so the end is clamped to the line's size.
    const size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

// The whole text must be an integer within [low, high]: "12x" fails because parsing stops before
// the end, and empty text fails as well.
std::optional<int> parse_int(std::string_view text, int low, int high) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Reads the words of one line into steps, or says what is wrong with it.
class LineParser {
 public:
  LineParser(const std::vector<std::string_view>& words, int line) : words_(words), line_(line) {}
  std::optional<LineError> parse(std::vector<ScriptStep>& steps);

 private:
  std::optional<LineError> expect_arguments(size_t low, size_t high, const char* usage) const;
  std::optional<LineError> pair(int low_a, int high_a, int low_b, int high_b, const char* usage, int& a, int& b) const;
  std::optional<LineError> button(uint16_t fallback, uint16_t& buttons) const;
  ScriptStep step(Verb verb) const;

  // This is a reference to the caller's vector, so the parser must not outlive it; parse_script
  // uses each parser within a single statement.
  const std::vector<std::string_view>& words_;
  int line_ = 0;
};

ScriptStep LineParser::step(Verb verb) const {
  ScriptStep s;
  s.verb = verb;
  s.line = line_;
  return s;
}

std::optional<LineError> LineParser::expect_arguments(size_t low, size_t high, const char* usage) const {
  // The verb is not counted. Words are never empty here, because parse_script skips blank lines.
  const size_t count = words_.size() - 1;
  if (count < low || count > high) return LineError{std::string("usage: ") + usage};
  return std::nullopt;
}

std::optional<LineError> LineParser::pair(int low_a, int high_a, int low_b, int high_b, const char* usage, int& a,
                                          int& b) const {
  // Both numbers are parsed before either is checked. On error, a and b are left unchanged.
  if (auto error = expect_arguments(2, 2, usage)) return error;
  auto first = parse_int(words_[1], low_a, high_a);
  auto second = parse_int(words_[2], low_b, high_b);
  if (!first || !second) return LineError{std::string("usage: ") + usage};
  a = *first;
  b = *second;
  return std::nullopt;
}

std::optional<LineError> LineParser::button(uint16_t fallback, uint16_t& buttons) const {
  const char* usage = "press|release [left|right|middle]";
  if (auto error = expect_arguments(0, 1, usage)) return error;
  // With no argument, the fallback is used: left for press, all buttons for release.
  if (words_.size() == 1) {
    buttons = fallback;
    return std::nullopt;
  }
  // These are the same bits as ScriptStep::buttons.
  constexpr std::pair<std::string_view, uint16_t> kButtons[] = {{"left", 1}, {"right", 2}, {"middle", 4}};
  for (const auto& [name, bit] : kButtons) {
    if (words_[1] == name) {
      buttons = bit;
      return std::nullopt;
    }
  }
  return LineError{std::string("usage: ") + usage};
}

std::optional<LineError> LineParser::parse(std::vector<ScriptStep>& steps) {
  const std::string_view verb = words_[0];
  constexpr int kMaxX = platform::MouseDriver::kVirtualWidth - 1;
  constexpr int kMaxY = platform::MouseDriver::kVirtualHeight - 1;
  constexpr int kMaxMickeys = 1'000'000;
  std::vector<ScriptStep> parsed;
  // Every step starts as a move that carries this line's number; each branch below changes the
  // verb as needed.
  ScriptStep s = step(Verb::move);
  std::optional<LineError> error;
  if (verb == "cell" || verb == "click") {
    int column = 0;
    int row = 0;
    error = pair(1, platform::Console::kColumns, 1, platform::Console::kRows,
                 verb == "cell" ? "cell COLUMN ROW (1-80, 1-25)" : "click COLUMN ROW (1-80, 1-25)", column, row);
    // Each cell is 8 virtual pixels each way, so column 3, row 4 becomes (16, 24). After a failed
    // pair the values are meaningless, but `parsed` is then discarded.
    s.x = (column - 1) * 8;
    s.y = (row - 1) * 8;
    parsed.push_back(s);
    if (verb == "click") {
      ScriptStep press = step(Verb::press);
      press.buttons = kLeftButton;
      // The release copies the press, including its line and its left-button bit.
      ScriptStep release = press;
      release.verb = Verb::release;
      parsed.push_back(press);
      parsed.push_back(release);
    }
  } else if (verb == "pixel") {
    error = pair(0, kMaxX, 0, kMaxY, "pixel X Y (0-639, 0-199)", s.x, s.y);
    parsed.push_back(s);
  } else if (verb == "motion") {
    s.verb = Verb::motion;
    error = pair(-kMaxMickeys, kMaxMickeys, -kMaxMickeys, kMaxMickeys, "motion DX DY (mickeys)", s.x, s.y);
    parsed.push_back(s);
  } else if (verb == "press" || verb == "release") {
    s.verb = verb == "press" ? Verb::press : Verb::release;
    error = button(verb == "press" ? kLeftButton : kAllButtons, s.buttons);
    parsed.push_back(s);
  } else if (verb == "key") {
    s.verb = Verb::key;
    error = expect_arguments(0, 0, "key");
    parsed.push_back(s);
  } else if (verb == "screen" || verb == "snap") {
    s.verb = verb == "screen" ? Verb::screen : Verb::snap;
    error = expect_arguments(1, 1, verb == "screen" ? "screen FILE" : "snap FILE");
    if (!error) s.path = std::string(words_[1]);
    parsed.push_back(s);
  } else {
    error = LineError{"unknown verb '" + std::string(verb) + "'"};
  }
  // A line adds its steps all together or not at all.
  if (!error) steps.insert(steps.end(), parsed.begin(), parsed.end());
  return error;
}

// Press ORs its bits into the current button word and release clears only its own, so "press left,
// press right, release left" leaves right held. Snapshots do nothing here; run_snapshot handles
// them.
void apply_input(platform::Machine& machine, const ScriptStep& step) {
  platform::MouseDriver& mouse = machine.mouse();
  switch (step.verb) {
    case Verb::move: mouse.host_move_to(step.x, step.y); break;
    case Verb::press: mouse.host_set_buttons(static_cast<uint16_t>(mouse.buttons() | step.buttons)); break;
    case Verb::release: mouse.host_set_buttons(static_cast<uint16_t>(mouse.buttons() & ~step.buttons)); break;
    case Verb::motion: mouse.host_add_motion(step.x, step.y); break;
    // Every key step sends the same Enter key word.
    case Verb::key: machine.keyboard().host_press(kKeyPressed); break;
    case Verb::screen:
    case Verb::snap: break;
  }
}

bool is_snapshot(const ScriptStep& step) { return step.verb == Verb::screen || step.verb == Verb::snap; }

}  // namespace

std::optional<Script> parse_script(std::string_view text, const std::string& name, std::string& error) {
  Script script;
  script.name = name;
  int line_number = 0;
  // Every line counts toward line_number, blank and comment-only lines included, so error numbers
  // match the file. A final newline adds no extra line.
  while (!text.empty()) {
    ++line_number;
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const std::vector<std::string_view> words = words_of(line);
    if (words.empty()) continue;
    if (auto line_error = LineParser(words, line_number).parse(script.steps)) {
      error = name + ":" + std::to_string(line_number) + ": " + line_error->message;
      return std::nullopt;
    }
  }
  return script;
}

std::optional<Script> load_script(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the script";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse_script(text.str(), path, error);
}

HeadlessHost::HeadlessHost(Script script, std::ostream& errors) : script_(std::move(script)), errors_(errors) {}

void HeadlessHost::on_input_request(platform::Machine& machine, platform::InputRequest what) {
  // A request for the motion counters follows a state poll, so it takes no step.
  if (what == platform::InputRequest::mouse_motion) return;
  while (next_ < script_.steps.size()) {
    // Snapshots run one after another until an input step appears. That step is applied and the
    // function returns, so this same request sees the new input.
    const ScriptStep& step = script_.steps[next_++];
    if (!is_snapshot(step)) {
      apply_input(machine, step);
      return;
    }
    if (!run_snapshot(machine, step)) {
      // Moving the cursor to the end drops the rest of the script.
      next_ = script_.steps.size();
      machine.halt(2);
    }
  }
  errors_ << "script ended while the program waits for input\n";
  machine.halt(3);
}

// This runs after the program has ended: input steps still reach the devices, and the first
// snapshot that fails stops the script.
bool HeadlessHost::finish(platform::Machine& machine) {
  while (next_ < script_.steps.size()) {
    const ScriptStep& step = script_.steps[next_++];
    if (!is_snapshot(step)) apply_input(machine, step);
    else if (!run_snapshot(machine, step)) return false;
  }
  return true;
}

bool HeadlessHost::run_snapshot(platform::Machine& machine, const ScriptStep& step) {
  std::string error;
  bool written = false;
  // A snap is a PNG of the scanout; a screen is the text memory written out as UTF-8.
  if (step.verb == Verb::snap) {
    written = write_png(step.path, machine.scanout(), error);
  } else {
    std::ofstream out(step.path, std::ios::binary);
    out << text_screen_utf8(machine.color_card().text_memory());
    // The stream is closed before its state is checked, so an error while flushing also counts as
    // a failed write.
    out.close();
    written = static_cast<bool>(out);
    if (!written) error = step.path + ": cannot write the screen dump";
  }
  if (!written) errors_ << script_.name << ":" << step.line << ": " << error << "\n";
  return written;
}

int run_headless(const HostOptions& options, const std::function<void()>& program) {
  Script script;
  // Without --script, the script is empty, so the first input request that needs a step halts the
  // run with status 3.
  if (!options.script.empty()) {
    std::string error;
    std::optional<Script> loaded = load_script(options.script, error);
    if (!loaded) {
      std::cerr << error << "\n";
      return 2;
    }
    script = std::move(*loaded);
  }
  platform::MachineConfig config = options.machine;
  // The program's standard output and error are copied to the host's streams.
  config.stdout_copy = &std::cout;
  config.stderr_copy = &std::cerr;
  platform::Machine machine(config);
  HeadlessHost host(std::move(script), std::cerr);
  machine.set_host(&host);
  const int status = platform::run_program(machine, program);
  std::cout.flush();
  // A snapshot that fails after the program has ended replaces its status with 2.
  if (!host.finish(machine)) return 2;
  return status;
}

}  // namespace host
