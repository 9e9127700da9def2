// The file picker through the real program: directories of 0, 20, 21 and 45
// model files beside entries that must not be listed, paging with
// "  more...", picks, presses outside, and a long Linux name picked through
// its 8.3 alias and shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/cli_run.h"
#include "host/png.h"
#include "support/test_support.h"

namespace {

using e2e::golden_path;
using e2e::run_script;
using e2e::ScratchDir;
using testing_support::matches_golden_png;
using testing_support::matches_golden_text;
using testing_support::ProcessResult;

constexpr char kModel[] = "4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n5\n1 0\n2 1\n3 1\n4 1\n1 1\n";

// A square pyramid, its base in colour 1 and its edges up in colour 2.
constexpr char kPyramid[] =
    "5\n-1 -1 0\n1 -1 0\n1 1 0\n-1 1 0\n0 0.5 1.5\n"
    "10\n1 0\n2 1\n3 1\n4 1\n1 1\n5 2\n2 2\n3 0\n5 2\n4 2\n";

// m01.3d to mNN.3d, and entries that match "*.3*" or sit beside them but
// must not be listed: a directory, a hidden file, other extensions.
void fill_directory(const ScratchDir& dir, int models) {
  for (int i = 1; i <= models; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%02d.3d", i);
    dir.write(name, kModel);
  }
  std::filesystem::create_directory(dir.path / "X.3D");
  for (const char* name : {".hidden.3d", "a.txt", "b.43"}) dir.write(name, kModel);
}

// A screen dump as rows of characters, row 1 first.
std::vector<std::u32string> screen_rows(const std::string& dump) {
  std::vector<std::u32string> rows(1);
  for (size_t i = 0; i < dump.size();) {
    auto byte = static_cast<unsigned char>(dump[i]);
    int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? byte : byte & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + static_cast<size_t>(k) < dump.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(dump[i + static_cast<size_t>(k)]) & 0x3F);
    }
    i += static_cast<size_t>(length);
    if (code == U'\n') rows.emplace_back();
    else rows.back() += code;
  }
  return rows;
}

char32_t at(const std::vector<std::u32string>& rows, int column, int row) {
  size_t r = static_cast<size_t>(row - 1);
  size_t c = static_cast<size_t>(column - 1);
  return r < rows.size() && c < rows[r].size() ? rows[r][c] : U'?';
}

// The picker's frame takes columns 27 to 40 and rows top to bottom.
::testing::AssertionResult frame_rows(const std::string& dump, int top, int bottom) {
  std::vector<std::u32string> rows = screen_rows(dump);
  if (at(rows, 27, top) != U'┌' || at(rows, 40, top) != U'┐') {
    return ::testing::AssertionFailure() << "no top edge on row " << top;
  }
  if (at(rows, 27, bottom) != U'└' || at(rows, 40, bottom) != U'┘') {
    return ::testing::AssertionFailure() << "no bottom edge on row " << bottom;
  }
  for (int row = top + 1; row < bottom; ++row) {
    if (at(rows, 27, row) != U'│' || at(rows, 40, row) != U'│') {
      return ::testing::AssertionFailure() << "no side edges on row " << row;
    }
  }
  if (at(rows, 27, top - 1) == U'┌' || at(rows, 27, bottom + 1) == U'└') {
    return ::testing::AssertionFailure() << "frame reaches beyond rows " << top << " to " << bottom;
  }
  return ::testing::AssertionSuccess();
}

void expect_script_ended(const ProcessResult& run) {
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.err, e2e::kScriptEnded);
  EXPECT_EQ(run.out, "");
}

TEST(picker_e2e, no_model_file_gives_an_empty_frame_and_a_press_outside_keeps_the_box_empty) {
  ScratchDir dir;
  fill_directory(dir, 0);
  ProcessResult run = run_script(dir, "picker_dismiss.txt");
  expect_script_ended(run);
  EXPECT_TRUE(frame_rows(dir.read("list.txt"), 12, 13));
  EXPECT_TRUE(matches_golden_text(golden_path("picker_empty.txt"), dir.read("list.txt")));
  EXPECT_TRUE(matches_golden_text(golden_path("picker_empty_dismissed.txt"), dir.read("after.txt")));
  EXPECT_EQ(dir.read("again.txt"), dir.read("list.txt"));  // the pointer went back onto FILE
}

TEST(picker_e2e, twenty_files_fill_one_page_without_more) {
  ScratchDir dir;
  fill_directory(dir, 20);
  ProcessResult run = run_script(dir, "picker_pick_last_of_twenty.txt");
  expect_script_ended(run);
  EXPECT_TRUE(frame_rows(dir.read("list.txt"), 2, 23));
  EXPECT_TRUE(matches_golden_text(golden_path("picker_twenty.txt"), dir.read("list.txt")));
  EXPECT_TRUE(matches_golden_text(golden_path("picker_twenty_picked.txt"), dir.read("picked.txt")));
}

TEST(picker_e2e, twenty_one_files_turn_to_a_page_with_the_last_alone) {
  ScratchDir dir;
  fill_directory(dir, 21);
  ProcessResult run = run_script(dir, "picker_more_then_outside.txt");
  expect_script_ended(run);
  EXPECT_TRUE(frame_rows(dir.read("page1.txt"), 2, 24));
  EXPECT_TRUE(frame_rows(dir.read("page2.txt"), 12, 14));
  EXPECT_TRUE(matches_golden_text(golden_path("picker_21_page1.txt"), dir.read("page1.txt")));
  EXPECT_TRUE(matches_golden_text(golden_path("picker_21_page2.txt"), dir.read("page2.txt")));
  EXPECT_TRUE(matches_golden_text(golden_path("picker_empty_dismissed.txt"), dir.read("after.txt")));
}

TEST(picker_e2e, forty_five_files_pick_the_third_name_of_the_second_page) {
  ScratchDir dir;
  fill_directory(dir, 45);
  ProcessResult run = run_script(dir, "picker_second_page_third_name.txt");
  expect_script_ended(run);
  // The first page is the same as with twenty-one files.
  EXPECT_TRUE(matches_golden_text(golden_path("picker_21_page1.txt"), dir.read("page1.txt")));
  EXPECT_TRUE(frame_rows(dir.read("page2.txt"), 2, 24));
  EXPECT_TRUE(matches_golden_text(golden_path("picker_45_page2.txt"), dir.read("page2.txt")));
  EXPECT_TRUE(matches_golden_text(golden_path("picker_45_picked.txt"), dir.read("picked.txt")));
}

TEST(picker_e2e, forty_five_files_end_with_a_page_of_five_and_a_press_outside) {
  ScratchDir dir;
  fill_directory(dir, 45);
  ProcessResult run = run_script(dir, "picker_last_page_outside.txt");
  expect_script_ended(run);
  EXPECT_TRUE(frame_rows(dir.read("page3.txt"), 10, 16));
  EXPECT_TRUE(matches_golden_text(golden_path("picker_45_page3.txt"), dir.read("page3.txt")));
  EXPECT_TRUE(matches_golden_text(golden_path("picker_empty_dismissed.txt"), dir.read("after.txt")));
}

TEST(picker_e2e, a_long_linux_name_is_picked_by_its_alias_and_shown) {
  ScratchDir dir;
  fill_directory(dir, 0);
  dir.write("my pyramid model.3d", kPyramid);
  ProcessResult run = run_script(dir, "picker_alias_show.txt", {"an_earlier_longer_name.3d"});
  expect_script_ended(run);
  EXPECT_TRUE(frame_rows(dir.read("list.txt"), 12, 14));
  EXPECT_TRUE(matches_golden_text(golden_path("picker_alias.txt"), dir.read("list.txt")));
  EXPECT_TRUE(matches_golden_text(golden_path("picker_alias_picked.txt"), dir.read("picked.txt")));
  platform::Image picture;
  std::string error;
  ASSERT_TRUE(host::read_png(dir.file("shown.png"), picture, error)) << error;
  EXPECT_TRUE(matches_golden_png(golden_path("picker_alias_shown.png"), picture));
}

// The same pick with the models in a subdirectory that is the drive, named
// by --drive or by the directory of the model on the command line: FILE lists
// the drive, not the current directory, and the program gets the bare name.
TEST(picker_e2e, the_drive_is_listed_and_read_instead_of_the_current_directory) {
  const std::vector<std::vector<std::string>> command_lines = {
      {"--drive=models", "an_earlier_longer_name.3d"}, {"models/an_earlier_longer_name.3d"}};
  for (const auto& args : command_lines) {
    ScratchDir dir;
    fill_directory(dir, 3);
    std::filesystem::create_directory(dir.path / "models");
    dir.write("models/my pyramid model.3d", kPyramid);
    ProcessResult run = run_script(dir, "picker_alias_show.txt", args);
    expect_script_ended(run);
    EXPECT_TRUE(matches_golden_text(golden_path("picker_alias.txt"), dir.read("list.txt"))) << args.front();
    EXPECT_TRUE(matches_golden_text(golden_path("picker_alias_picked.txt"), dir.read("picked.txt"))) << args.front();
    platform::Image picture;
    std::string error;
    ASSERT_TRUE(host::read_png(dir.file("shown.png"), picture, error)) << error;
    EXPECT_TRUE(matches_golden_png(golden_path("picker_alias_shown.png"), picture)) << args.front();
  }
}

}  // namespace
