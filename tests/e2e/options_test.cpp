// The options screen through the real program, driven by scripts: layout,
// marks, misses, EXIT, SHOW without a file, a failed load, the file picker.
#include <gtest/gtest.h>

#include <string>

#include "e2e/cli_run.h"
#include "host/png.h"
#include "support/test_support.h"

namespace {

using e2e::golden_path;
using e2e::run_script;
using e2e::ScratchDir;
using testing_support::matches_golden_png;
using testing_support::matches_golden_text;

TEST(options_e2e, first_screen_matches_the_layout) {
  ScratchDir dir;
  testing_support::ProcessResult run = run_script(dir, "options_first.txt");
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.err, e2e::kScriptEnded);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(matches_golden_text(golden_path("options_first.txt"), dir.read("first.txt")));
  platform::Image picture;
  std::string error;
  ASSERT_TRUE(host::read_png(dir.file("first.png"), picture, error)) << error;
  EXPECT_TRUE(matches_golden_png(golden_path("options_first.png"), picture));
}

TEST(options_e2e, first_screen_shows_the_model_named_and_ignores_later_arguments) {
  ScratchDir dir;
  testing_support::ProcessResult run = run_script(dir, "options_first.txt", {"cube.3d", "other.3d"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(matches_golden_text(golden_path("options_first_model.txt"), dir.read("first.txt")));
}

TEST(options_e2e, clicks_move_the_marks_within_their_groups) {
  ScratchDir dir;
  testing_support::ProcessResult run = run_script(dir, "options_marks.txt");
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(matches_golden_text(golden_path("options_marks.txt"), dir.read("marks.txt")));
}

TEST(options_e2e, clicks_on_labels_and_beside_marks_change_nothing) {
  ScratchDir dir;
  testing_support::ProcessResult run = run_script(dir, "options_misses.txt");
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(matches_golden_text(golden_path("options_first.txt"), dir.read("misses.txt")));
}

TEST(options_e2e, exit_clears_the_screen_and_ends_with_status_0) {
  ScratchDir dir;
  testing_support::ProcessResult run = run_script(dir, "options_exit.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  std::string blank;
  for (int row = 0; row < 25; ++row) blank += std::string(80, ' ') + "\n";
  EXPECT_EQ(dir.read("after.txt"), blank);
}

TEST(options_e2e, show_without_a_file_asks_for_one_and_keeps_the_choices) {
  ScratchDir dir;
  testing_support::ProcessResult run = run_script(dir, "options_show_without_file.txt");
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.out, "Data file name needed. Press any key...\n");
  EXPECT_TRUE(matches_golden_text(golden_path("options_file_needed.txt"), dir.read("message.txt")));
  EXPECT_TRUE(matches_golden_text(golden_path("options_marks.txt"), dir.read("again.txt")));
}

TEST(options_e2e, a_model_that_cannot_be_opened_is_forgotten) {
  ScratchDir dir;
  testing_support::ProcessResult run = run_script(dir, "options_load_fails.txt", {"missing.3d"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(matches_golden_text(golden_path("options_first.txt"), dir.read("forgotten.txt")));
  EXPECT_TRUE(matches_golden_text(golden_path("options_file_needed.txt"), dir.read("asked.txt")));
}

// The 31 blanks written before a picked name reach the last character of this
// 31-character name.
TEST(options_e2e, a_picked_file_replaces_a_longer_name) {
  ScratchDir dir;
  dir.write("cube.3d", "1 0 0 0 1 1 1\n");
  testing_support::ProcessResult run =
      run_script(dir, "options_file_pick.txt", {"a_longer_name_than_the_picks.3d"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(matches_golden_text(golden_path("options_file_picked.txt"), dir.read("picked.txt")));
}

TEST(options_e2e, a_dismissed_picker_keeps_the_name) {
  ScratchDir dir;
  dir.write("cube.3d", "1 0 0 0 1 1 1\n");
  testing_support::ProcessResult run = run_script(dir, "options_file_dismiss.txt", {"cube.3d"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(matches_golden_text(golden_path("options_first_model.txt"), dir.read("kept.txt")));
}

}  // namespace
