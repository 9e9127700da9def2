// The headless host: script parsing, when steps apply, how a run ends, and
// the text of the `screen` dump.
#include "host/scripted/headless.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/scripted/screen_dump.h"
#include "platform/dos/conio.h"
#include "platform/dos/mouse.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"
#include "support/test_support.h"

namespace {

using host::Verb;

// Every script gets the name "t.txt", which the error tests expect at the start of messages. A
// failed parse records a test failure and returns an empty Script, so the caller carries on.
host::Script parsed(const std::string& text) {
  std::string error;
  std::optional<host::Script> script = host::parse_script(text, "t.txt", error);
  EXPECT_TRUE(script.has_value()) << error;
  return script.value_or(host::Script{});
}

TEST(script, verbs_become_steps) {
  host::Script script = parsed(
      "# a comment\n"
      "\n"
      "cell 2 3   # trailing comment\n"
      "pixel 639 199\n"
      "press\n"
      "press right\n"
      "release middle\n"
      "release\r\n"
      "\tmotion -5 7\n"
      "key\n"
      "screen out.txt\n"
      "snap out.png\n"
      "click 80 25");
  struct Expected {
    Verb verb;
    int x;
    int y;
    uint16_t buttons;
    const char* path;
    int line;
  };
  // Button masks: a bare press is 1 (left), right is 2, middle is 4, and a bare release is 7,
  // every button.
  const Expected expected[] = {
      {Verb::move, 8, 16, 0, "", 3},      {Verb::move, 639, 199, 0, "", 4}, {Verb::press, 0, 0, 1, "", 5},
      {Verb::press, 0, 0, 2, "", 6},      {Verb::release, 0, 0, 4, "", 7}, {Verb::release, 0, 0, 7, "", 8},
      {Verb::motion, -5, 7, 0, "", 9},    {Verb::key, 0, 0, 0, "", 10},     {Verb::screen, 0, 0, 0, "out.txt", 11},
      {Verb::snap, 0, 0, 0, "out.png", 12}, {Verb::move, 632, 192, 0, "", 13}, {Verb::press, 0, 0, 1, "", 13},
      {Verb::release, 0, 0, 1, "", 13},
  };
  ASSERT_EQ(script.steps.size(), std::size(expected));
  for (size_t i = 0; i < script.steps.size(); ++i) {
    const host::ScriptStep& s = script.steps[i];
    EXPECT_EQ(s.verb, expected[i].verb) << i;
    EXPECT_EQ(s.x, expected[i].x) << i;
    EXPECT_EQ(s.y, expected[i].y) << i;
    EXPECT_EQ(s.buttons, expected[i].buttons) << i;
    EXPECT_EQ(s.path, expected[i].path) << i;
    EXPECT_EQ(s.line, expected[i].line) << i;
  }
}

TEST(script, malformed_lines_name_the_file_and_line) {
  using namespace std::literals;
  struct Case {
    std::string_view text;
    const char* error;
  };
  // The ranges these cases probe: cell takes 1-80 and 1-25, pixel takes x 0-639 and y 0-199, and
  // wait takes a whole number from 0 to 600000.
  const Case cases[] = {
      {"jump 1 2", "t.txt:1: unknown verb 'jump'"},
      {"key\nCELL 1 1", "t.txt:2: unknown verb 'CELL'"},
      {"cell 0 1", "t.txt:1: usage: cell COLUMN ROW"},
      {"cell 81 1", "t.txt:1: usage: cell"},
      {"cell 1 26", "t.txt:1: usage: cell"},
      {"cell 1", "t.txt:1: usage: cell"},
      {"cell 1 2 3", "t.txt:1: usage: cell"},
      {"cell a b", "t.txt:1: usage: cell"},
      {"click 1 0", "t.txt:1: usage: click"},
      {"pixel 640 0", "t.txt:1: usage: pixel"},
      {"pixel 0 -1", "t.txt:1: usage: pixel"},
      {"pixel 1.5 0", "t.txt:1: usage: pixel"},
      {"motion 1", "t.txt:1: usage: motion"},
      {"motion 99999999999 0", "t.txt:1: usage: motion"},
      {"press both", "t.txt:1: usage: press|release"},
      {"release left right", "t.txt:1: usage: press|release"},
      {"key now", "t.txt:1: usage: key"},
      {"screen", "t.txt:1: usage: screen FILE"},
      {"snap a b", "t.txt:1: usage: snap FILE"},
      {"snap # no file", "t.txt:1: usage: snap FILE"},
      {"wait", "t.txt:1: usage: wait MS"},
      {"wait -1", "t.txt:1: usage: wait MS"},
      {"wait 600001", "t.txt:1: usage: wait MS"},
      {"wait 1.5", "t.txt:1: usage: wait MS"},
      {"wait 1 2", "t.txt:1: usage: wait MS"},
      {"key\nsnap important\0.png"sv, "t.txt:2: a NUL byte in the line: 'snap important\\x00.png'"},
      {"# a comment \0 too"sv, "t.txt:1: a NUL byte in the line"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(host::parse_script(c.text, "t.txt", error).has_value()) << c.text;
    // rfind(…, 0) == 0 checks only that the error begins with the expected text.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
  }
}

TEST(script, a_hash_inside_a_word_is_part_of_it_and_snap_takes_an_aspect) {
  // A '#' starts a comment only as the first character of a word, so "s#1.png" and "c#.txt#" stay
  // whole. A snap with no aspect is native.
  host::Script script = parsed(
      "snap s#1.png\n"
      "snap a.png 4:3 # at 4:3\n"
      "snap b.png native\t#native\n"
      "#snap never.png\n"
      "screen c#.txt#");
  ASSERT_EQ(script.steps.size(), 4u);
  EXPECT_EQ(script.steps[0].path, "s#1.png");
  EXPECT_EQ(script.steps[0].aspect, host::Aspect::native);
  EXPECT_EQ(script.steps[1].path, "a.png");
  EXPECT_EQ(script.steps[1].aspect, host::Aspect::four_by_three);
  EXPECT_EQ(script.steps[2].aspect, host::Aspect::native);
  EXPECT_EQ(script.steps[3].path, "c#.txt#");
}

TEST(script, errors_echo_at_most_40_bytes_of_the_line_with_control_bytes_escaped) {
  struct Case {
    std::string text;
    std::string error;
  };
  // A 60-byte verb is echoed as its first 40 bytes plus "...". "key " plus 50 x's is echoed as
  // "key " plus 36 x's, 40 bytes in all.
  const std::string long_verb(60, 'v');
  const Case cases[] = {
      {"cell 1#2 3", "t.txt:1: usage: cell COLUMN ROW (1-80, 1-25), not 'cell 1#2 3'"},
      {"snap a.png 16:9", "t.txt:1: usage: snap FILE [native|4:3], not 'snap a.png 16:9'"},
      {"ju\x1b[2Jmp", "t.txt:1: unknown verb 'ju\\x1b[2Jmp'"},
      {std::string("k\0y", 3), "t.txt:1: a NUL byte in the line: 'k\\x00y'"},
      {long_verb, "t.txt:1: unknown verb '" + std::string(40, 'v') + "...'"},
      {"key " + std::string(50, 'x'), "t.txt:1: usage: key, not 'key " + std::string(36, 'x') + "...'"},
      {"key\n" + std::string(4097, ' '), "t.txt:2: line longer than 4096 bytes"},
      {std::string(host::kMaxScriptBytes + 1, '\n'), "t.txt: script longer than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(host::parse_script(c.text, "t.txt", error).has_value()) << c.error;
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  // Exactly 4096 bytes is still accepted, one past the 4097 that was refused above.
  EXPECT_TRUE(host::parse_script("key\n" + std::string(4096, ' '), "t.txt", error).has_value()) << error;
}

TEST(script, directories_endless_files_and_standard_input) {
  std::string error;
  // A directory cannot be read as a script. /dev/zero never ends, so reading stops at the script
  // size limit.
  EXPECT_FALSE(host::load_script("/tmp", error).has_value());
  EXPECT_EQ(error, "/tmp: cannot read the script");
  EXPECT_FALSE(host::load_script("/dev/zero", error).has_value());
  EXPECT_EQ(error, "/dev/zero: script longer than 1048576 bytes");

  std::FILE* input = std::tmpfile();
  ASSERT_NE(input, nullptr);
  std::fputs("key\nclick 3 4\n", input);
  std::rewind(input);
  // Standard input is swapped for the temporary file and restored afterwards, so that "-" reads
  // the file and later tests see the real input again.
  const int saved = ::dup(STDIN_FILENO);
  ::dup2(::fileno(input), STDIN_FILENO);
  std::optional<host::Script> script = host::load_script("-", error);
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  std::fclose(input);
  ASSERT_TRUE(script.has_value()) << error;
  EXPECT_EQ(script->name, "stdin");
  // "key" gives one step and "click 3 4" gives three.
  EXPECT_EQ(script->steps.size(), 4u);
}

TEST(script, a_missing_file_is_an_error) {
  std::string error;
  EXPECT_FALSE(host::load_script("/nonexistent/script.txt", error).has_value());
  EXPECT_NE(error.find("/nonexistent/script.txt"), std::string::npos);
}

// A program that polls the mouse like the options screen and reads the motion
// counters after each state poll like the viewing loop.
struct Poll {
  // One record per loop pass: the button state and position from mouse_state, and the x motion
  // read right after it.
  uint16_t buttons = 0;
  int x = 0;
  int y = 0;
  int16_t dx = 0;
  friend bool operator==(const Poll&, const Poll&) = default;
};

struct HostRun {
  int status = -1;
  std::vector<Poll> polls;
  std::string errors;
};

// The program polls forever, so run_program returns only when the host ends the run. Its status
// and the host's error stream are kept for the checks.
HostRun run_polling(const std::string& script_text) {
  HostRun run;
  std::ostringstream errors;
  platform::Machine machine;
  host::HeadlessHost headless(parsed(script_text), errors);
  machine.set_host(&headless);
  run.status = platform::run_program(machine, [&] {
    for (;;) {
      platform::MouseState state = platform::mouse_state();
      platform::MouseMotion motion = platform::mouse_motion();
      run.polls.push_back({state.buttons, state.x, state.y, motion.dx});
    }
  });
  run.errors = errors.str();
  return run;
}

TEST(headless_host, each_input_step_is_seen_by_exactly_one_poll_in_order) {
  // Each step shows up in exactly one poll: press sets 1, the motion of 5 shows once, "press
  // right" adds 2 to make 3, "release left" leaves 2, and a bare release clears all. The position
  // stays at cell 2 3, pixel (8, 16).
  HostRun run = run_polling("cell 2 3\npress\nmotion 5 0\npress right\nrelease left\nrelease\n");
  const std::vector<Poll> expected = {
      {0, 8, 16, 0}, {1, 8, 16, 0}, {1, 8, 16, 5}, {3, 8, 16, 0}, {2, 8, 16, 0}, {0, 8, 16, 0},
  };
  EXPECT_EQ(run.polls, expected);
  // Status 3, with this message, is the end when the script is used up while the program still
  // asks for input.
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.errors, "script ended while the program waits for input\n");
}

// A wait lets the program settle, as a snapshot does, and is handed the
// settled machine with its milliseconds; without a pause it only settles.
TEST(headless_host, a_wait_settles_and_is_handed_its_milliseconds) {
  // The same script runs once with a pause hook and once without; the polls must match in both
  // runs.
  for (const bool paused : {true, false}) {
    std::ostringstream errors;
    platform::Machine machine;
    std::vector<std::pair<size_t, int>> pauses;  // polls before it, milliseconds
    std::vector<Poll> polls;
    host::HeadlessHost::Pause pause;
    if (paused) {
      // The hook records how many polls had happened when it was called, which places each wait
      // between two polls.
      pause = [&](platform::Machine&, int ms) {
        pauses.push_back({polls.size(), ms});
        return 0;
      };
    }
    host::HeadlessHost headless(parsed("press\nwait 250\nwait 0\nrelease\n"), errors, {}, pause);
    machine.set_host(&headless);
    const int status = platform::run_program(machine, [&] {
      for (;;) polls.push_back({platform::mouse_state().buttons, 0, 0, 0});
    });
    EXPECT_EQ(status, 3);
    // The press is polled, then a poll is given nothing; the waits come at
    // the next one, before the release.
    const std::vector<Poll> expected = {{1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}};
    EXPECT_EQ(polls, expected) << paused;
    using Pauses = std::vector<std::pair<size_t, int>>;
    // Both waits are handed over after two polls and before the third, which sees the release.
    const Pauses expected_pauses = paused ? Pauses{{2, 250}, {2, 0}} : Pauses{};
    EXPECT_EQ(pauses, expected_pauses);
  }
}

TEST(headless_host, an_empty_script_ends_at_the_first_request) {
  HostRun run = run_polling("");
  // The very first request ends the run, before anything is recorded.
  EXPECT_TRUE(run.polls.empty());
  EXPECT_EQ(run.status, 3);
}

TEST(headless_host, key_steps_feed_a_waiting_read) {
  std::ostringstream errors;
  platform::Machine machine;
  host::HeadlessHost headless(parsed("cell 5 5\nkey\nkey\n"), errors);
  machine.set_host(&headless);
  int keys = 0;
  int status = platform::run_program(machine, [&] {
    for (;;) {
      platform::getch();
      ++keys;
    }
  });
  EXPECT_EQ(keys, 2);
  EXPECT_EQ(status, 3);
  // "cell 5 5" put the mouse at x (5 - 1) * 8 = 32.
  EXPECT_EQ(machine.mouse().x(), 32);
}

struct TempDir {
  // The seed and test name keep runs and tests from sharing a directory, and the destructor
  // removes it.
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("korv-headless-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDir() { std::filesystem::create_directories(path); }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string file(const char* name) const { return (path / name).string(); }
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(headless_host, snapshots_run_before_the_next_input_step_and_after_the_program_ends) {
  TempDir dir;
  const std::string script = "screen " + dir.file("a.txt") + "\nkey\nscreen " + dir.file("b.txt") + "\nkey\nsnap " +
                             dir.file("b.png") + "\n";
  std::ostringstream errors;
  platform::Machine machine;
  host::HeadlessHost headless(parsed(script), errors);
  machine.set_host(&headless);
  // The program reads one key, writes "X" and returns 0, so the second key step is never asked
  // for.
  int status = platform::run_program(machine, [] {
    platform::getch();
    platform::cputs("X");
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.file("a.txt")));
  // b.txt waits for a later request, and none comes before the program ends. It is written only by
  // finish(), so it shows the "X" that a.txt, taken before the key, lacks.
  EXPECT_FALSE(std::filesystem::exists(dir.file("b.txt")));
  EXPECT_EQ(headless.finish(machine), 0);
  const std::string after = read_file(dir.file("b.txt"));
  ASSERT_FALSE(after.empty());
  EXPECT_NE(after, read_file(dir.file("a.txt")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("b.png")));
  EXPECT_EQ(errors.str(), "");
}

TEST(headless_host, a_snapshot_that_cannot_be_written_ends_the_run_with_2) {
  for (const char* verb : {"screen", "snap"}) {
    // The missing directory makes both dump kinds fail to write. The error starts with the script
    // name and line, and the run ends with status 2.
    const std::string script = std::string(verb) + " /nonexistent/dir/out\nkey\n";
    HostRun run = run_polling(script);
    EXPECT_EQ(run.status, 2) << verb;
    EXPECT_EQ(run.polls.size(), 1u) << verb;  // the poll at which it waited to settle
    EXPECT_EQ(run.errors.rfind("t.txt:1: /nonexistent/dir/out", 0), 0u) << run.errors;
  }
}

// The program writes its poll count on the screen before each poll, so a
// dump shows at which poll it was taken.
TEST(headless_host, a_snapshot_waits_for_a_poll_given_nothing_then_runs_at_the_next) {
  TempDir dir;
  const std::string script = "press\nscreen " + dir.file("a.txt") + "\nrelease\nmotion 1 0\nscreen " +
                             dir.file("b.txt") + "\nscreen " + dir.file("c.txt") + "\nkey\n";
  std::ostringstream errors;
  platform::Machine machine;
  host::HeadlessHost headless(parsed(script), errors);
  machine.set_host(&headless);
  int status = platform::run_program(machine, [] {
    // The poll number is written at the top-left before each request. The seventh request reads a
    // key instead of the mouse.
    for (int poll = 1;; ++poll) {
      platform::gotoxy(1, 1);
      platform::cputs(std::to_string(poll).c_str());
      if (poll == 7) platform::getch();
      else platform::mouse_state();
    }
  });
  EXPECT_EQ(status, 3);
  // Polls: 1 press; 2 nothing; 3 a.txt, then release; 4 motion; 5 nothing;
  // 6 b.txt and c.txt, then the key; 7 reads it; 8 finds the script used up.
  EXPECT_EQ(read_file(dir.file("a.txt")).substr(0, 2), "3 ");
  EXPECT_EQ(read_file(dir.file("b.txt")).substr(0, 2), "6 ");
  EXPECT_EQ(read_file(dir.file("c.txt")).substr(0, 2), "6 ");
}

TEST(screen_dump, is_25_lines_of_80_characters_in_unicode) {
  std::vector<uint8_t> text(80 * 25 * 2, 0);
  const std::pair<int, uint8_t> cells[] = {{0, 'A'}, {1, 9}, {2, 254}, {3, 0xC9}, {79, 'Z'}, {80, 0}, {1999, 0xDA}};
  for (const auto& [cell, code] : cells) {
    text[static_cast<size_t>(cell) * 2] = code;
    text[static_cast<size_t>(cell) * 2 + 1] = 0x4F;  // attributes never show
  }
  const std::string dump = host::text_screen_utf8(text.data());
  std::vector<std::string> lines;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(dump.back(), '\n');
  // Codes are shown in the code page 437 forms: 9 as ○, 254 as ■, 0xC9 as ╔. The zero byte in cell
  // 80 shows as a space.
  EXPECT_EQ(lines[0], "A○■╔" + std::string(75, ' ') + "Z");
  EXPECT_EQ(lines[1], std::string(80, ' '));
  EXPECT_EQ(lines[24], std::string(79, ' ') + "┌");
}

}  // namespace
