// The options screen through the real program, driven by scripts: layout,
// marks, misses, EXIT, SHOW without a file, a failed load, the file picker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/cli_run.h"
#include "support/test_support.h"

namespace {

using e2e::Dump;
using e2e::kScriptEnded;
using e2e::ScriptCase;

// The status line the program prints on standard output when SHOW is used with no model file.
constexpr char kFileNeeded[] = "Data file name needed. Press any key...\n";
// Written into the scratch directory as cube.3d for the cases that pick or keep that file.
constexpr char kCube[] = "1 0 0 0 1 1 1\n";

// After EXIT the text dump must be 25 rows of 80 spaces, each ending in a newline, so it is
// compared as exact text with no golden file.
std::string blank_screen() {
  std::string blank;
  for (int row = 0; row < 25; ++row) blank += std::string(80, ' ') + "\n";
  return blank;
}

// Each row gives, in order, the name, script, arguments, files to create, status, stdout, stderr
// and dumps. A dump with an empty golden name is compared with its text exactly.
std::vector<ScriptCase> options_cases() {
  return {
      {"first_screen_matches_the_layout", "options_first.txt", {}, {}, 3, "", kScriptEnded,
       {{"first.txt", "options_first.txt", ""}, {"first.png", "options_first.png", ""}}},
      {"first_screen_shows_the_model_named_and_ignores_later_arguments", "options_first.txt",
       {"cube.3d", "other.3d"}, {}, 3, "", kScriptEnded, {{"first.txt", "options_first_model.txt", ""}}},
      {"clicks_move_the_marks_within_their_groups", "options_marks.txt", {}, {}, 3, "", kScriptEnded,
       {{"marks.txt", "options_marks.txt", ""}}},
      {"clicks_on_labels_and_beside_marks_change_nothing", "options_misses.txt", {}, {}, 3, "", kScriptEnded,
       {{"misses.txt", "options_first.txt", ""}}},
      {"exit_clears_the_screen_and_ends_with_status_0", "options_exit.txt", {}, {}, 0, "", "",
       {{"after.txt", "", blank_screen()}}},
      {"show_without_a_file_asks_for_one_and_keeps_the_choices", "options_show_without_file.txt", {}, {}, 3,
       kFileNeeded, kScriptEnded,
       {{"message.txt", "options_file_needed.txt", ""}, {"again.txt", "options_marks.txt", ""}}},
      {"a_model_that_cannot_be_opened_is_forgotten", "options_load_fails.txt", {"missing.3d"}, {}, 3, kFileNeeded,
       std::string("File error: No such file or directory\n") + kScriptEnded,
       {{"forgotten.txt", "options_first.txt", ""}, {"asked.txt", "options_file_needed.txt", ""}}},
      // The 31 blanks written before a picked name reach the last character
      // of this 31-character name.
      {"a_picked_file_replaces_a_longer_name", "options_file_pick.txt", {"a_longer_name_than_the_picks.3d"},
       {{"cube.3d", kCube}}, 3, "", kScriptEnded, {{"picked.txt", "options_file_picked.txt", ""}}},
      {"a_dismissed_picker_keeps_the_name", "options_file_dismiss.txt", {"cube.3d"}, {{"cube.3d", kCube}}, 3, "",
       kScriptEnded, {{"kept.txt", "options_first_model.txt", ""}}},
  };
}

class OptionsScreen : public ::testing::TestWithParam<ScriptCase> {};

// Each case creates its own ScratchDir, so files written by one script never reach another.
TEST_P(OptionsScreen, script_ends_as_expected_and_leaves_its_dumps) {
  const ScriptCase& c = GetParam();
  e2e::ScratchDir dir;
  const testing_support::ProcessResult run = e2e::run_case(dir, c);
  e2e::expect_run(dir, c, run);
}

// e2e::test_name gives each instance the case's own name, so a failing case can be told from the
// others by name.
INSTANTIATE_TEST_SUITE_P(options_e2e, OptionsScreen, ::testing::ValuesIn(options_cases()), e2e::test_name);

}  // namespace
