// The korvantise command line through the real binary: help and version,
// a refused command line, the machine options and their fatal messages, scripts that
// cannot be used.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/cli_run.h"
#include "host/command_line.h"
#include "support/test_support.h"

namespace {

using e2e::run_script;
using e2e::ScratchDir;
using testing_support::ProcessResult;
using testing_support::run_korvantise;

TEST(cli, help_and_version_print_on_standard_output_and_exit_0) {
  ProcessResult help = run_korvantise({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with start position 0 only matches at the beginning, so this checks that the output
  // starts with the usage line.
  EXPECT_EQ(help.out.rfind("Usage: korvantise", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  ProcessResult version = run_korvantise({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version must be exactly this line, with nothing else on standard output.
  EXPECT_EQ(version.out, "korvantise 0.1.0\n");
}

// Each refusal and its message is the parser's, tested there; the program
// prints that refusal as it is and exits 2 without running.
TEST(cli, a_refused_command_line_prints_the_parsers_refusal_and_exits_2) {
  // The expected message comes from the parser itself, so changing its wording does not break this
  // test. The test only requires that the program passes the message on as it is.
  const std::vector<std::string> words = {"--headless", "--card=mda"};
  const host::ParseResult parsed = host::parse_command_line(words);
  // The line is first confirmed as refused, so the run below tests how a refusal is printed and
  // not whether one happens.
  ASSERT_EQ(parsed.exit_status, 2);
  ProcessResult run = run_korvantise(words);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, parsed.err);
}

TEST(cli, machine_options_reach_each_fatal_message_with_status_1) {
  struct Case {
    const char* option;
    const char* out;
  };
  for (Case c : {Case{"--no-mouse-driver", "MOUSE NOT FOUND\n"}, Case{"--no-mouse", "MOUSE NOT FOUND\n"},
                 Case{"--memory=9000", "MEMORY ALLOCATION FAILED\n"}, Case{"--memory=60000", "NOT ENOUGH MEMORY\n"}}) {
    // Each option must stop the program with its message on standard output and status 1, before
    // any screen or script runs.
    ProcessResult run = run_korvantise({"--headless", c.option});
    EXPECT_EQ(run.status, 1) << c.option;
    EXPECT_EQ(run.out, c.out) << c.option;
    EXPECT_EQ(run.err, "") << c.option;
  }
}

TEST(cli, detected_card_sets_the_first_adapter_choice) {
  struct Case {
    const char* option;
    int chosen_row;
  };
  // Only --card=hercules moves the first choice, to row 14. Every other detected card, none
  // included, starts on row 11.
  for (Case c : {Case{"--card=vga", 11}, Case{"--card=ega", 11}, Case{"--card=cga", 11}, Case{"--card=none", 11},
                 Case{"--card=hercules", 14}}) {
    ScratchDir dir;
    ProcessResult run = run_script(dir, "options_first.txt", {c.option});
    ASSERT_EQ(run.status, 3) << c.option << run.err;
    // The script dumps the first screen to first.txt, which must hold exactly 25 text lines, one
    // per screen row.
    std::istringstream screen(dir.read("first.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(screen, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 25u);
    // Only rows 11 to 14 are checked: the chosen row must show the filled mark and the other three
    // the empty one.
    for (int row = 11; row <= 14; ++row) {
      // Column 13 follows the frame's "│" (3 bytes of UTF-8) and 11 blanks.
      EXPECT_EQ(lines[static_cast<size_t>(row - 1)].substr(14, 3), row == c.chosen_row ? "■" : "○")
          << c.option << " row " << row;
    }
  }
}

TEST(cli, a_malformed_script_line_stops_before_the_program_starts) {
  ScratchDir dir;
  ProcessResult run = run_script(dir, "cli_bad_line.txt");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, e2e::script_path("cli_bad_line.txt") + ":3: unknown verb 'clik'\n");
  // never.txt is missing, so the whole script is checked before the program starts, and the lines
  // before the bad one run nothing.
  EXPECT_FALSE(std::filesystem::exists(dir.file("never.txt")));
}

TEST(cli, a_missing_script_exits_2) {
  // No ScratchDir is needed, since the program must stop before it writes anything.
  ProcessResult run = run_korvantise({"--headless", "--script=/nonexistent/script.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("/nonexistent/script.txt"), std::string::npos) << run.err;
}

TEST(cli, a_snapshot_that_cannot_be_written_exits_2) {
  ScratchDir dir;
  ProcessResult run = run_script(dir, "cli_snap_unwritable.txt");
  EXPECT_EQ(run.status, 2);
  // The snapshot's path names a directory that is not there. The run must fail with status 2 and
  // name that path.
  EXPECT_NE(run.err.find("no-such-directory/out.png"), std::string::npos) << run.err;
}

// A newcomer who tries --headless for a picture is told where to look.
TEST(cli, headless_without_a_script_ends_at_the_first_wait_for_input_and_points_to_render) {
  ProcessResult run = run_korvantise({"--headless"});
  EXPECT_EQ(run.status, 3);
  // The error output must start with the usual end-of-script line and then add hints naming the
  // --script and --render options.
  EXPECT_EQ(run.err.rfind(e2e::kScriptEnded, 0), 0u) << run.err;
  EXPECT_NE(run.err.find("--script FILE"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--render=OUT.png MODEL"), std::string::npos) << run.err;
}

}  // namespace
