// The file picker through the real program: directories of 0, 20, 21 and 45
// model files beside entries that must not be listed, paging with
// "  more...", picks, presses outside, and a long Linux name picked through
// its 8.3 alias and shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/cli_run.h"
#include "support/test_support.h"

namespace {

using e2e::Dump;
using e2e::ScratchDir;
using e2e::ScriptCase;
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

// A picker run: the models in its directory, the script's run, and the
// picker frames its dumps show.
struct Frame {
  std::string file;
  int top;
  int bottom;
};

struct PickerCase {
  int models;  // m01.3d to mNN.3d beside the entries that must not be listed
  e2e::ScriptCase run;
  std::vector<Frame> frames;
};

void PrintTo(const PickerCase& c, std::ostream* out) { e2e::PrintTo(c.run, out); }

const std::vector<Dump> kAliasDumps = {
    {"list.txt", "picker_alias.txt", ""},
    {"picked.txt", "picker_alias_picked.txt", ""},
    {"shown.png", "picker_alias_shown.png", ""},
};

// Every run ends with the script used up on the options screen.
ScriptCase run_of(const char* name, const char* script, std::vector<Dump> dumps,
                  std::vector<std::string> args = {}, std::vector<std::pair<std::string, std::string>> files = {}) {
  return ScriptCase{name, script, std::move(args), std::move(files), 3, "", e2e::kScriptEnded, std::move(dumps)};
}

std::vector<PickerCase> picker_cases() {
  return {
      // The pointer goes back onto FILE, so the press where it stands opens
      // the same empty frame again.
      {0,
       run_of("no_model_file_gives_an_empty_frame_and_a_press_outside_keeps_the_box_empty", "picker_dismiss.txt",
              {{"list.txt", "picker_empty.txt", ""},
               {"after.txt", "picker_empty_dismissed.txt", ""},
               {"again.txt", "picker_empty.txt", ""}}),
       {{"list.txt", 12, 13}}},
      {20,
       run_of("twenty_files_fill_one_page_without_more", "picker_pick_last_of_twenty.txt",
              {{"list.txt", "picker_twenty.txt", ""}, {"picked.txt", "picker_twenty_picked.txt", ""}}),
       {{"list.txt", 2, 23}}},
      {21,
       run_of("twenty_one_files_turn_to_a_page_with_the_last_alone", "picker_more_then_outside.txt",
              {{"page1.txt", "picker_21_page1.txt", ""},
               {"page2.txt", "picker_21_page2.txt", ""},
               {"after.txt", "picker_empty_dismissed.txt", ""}}),
       {{"page1.txt", 2, 24}, {"page2.txt", 12, 14}}},
      // The first page is the same as with twenty-one files.
      {45,
       run_of("forty_five_files_pick_the_third_name_of_the_second_page", "picker_second_page_third_name.txt",
              {{"page1.txt", "picker_21_page1.txt", ""},
               {"page2.txt", "picker_45_page2.txt", ""},
               {"picked.txt", "picker_45_picked.txt", ""}}),
       {{"page2.txt", 2, 24}}},
      {45,
       run_of("forty_five_files_end_with_a_page_of_five_and_a_press_outside", "picker_last_page_outside.txt",
              {{"page3.txt", "picker_45_page3.txt", ""}, {"after.txt", "picker_empty_dismissed.txt", ""}}),
       {{"page3.txt", 10, 16}}},
      {0,
       run_of("a_long_linux_name_is_picked_by_its_alias_and_shown", "picker_alias_show.txt", kAliasDumps,
              {"an_earlier_longer_name.3d"}, {{"my pyramid model.3d", kPyramid}}),
       {{"list.txt", 12, 14}}},
      // The same pick with the models in a subdirectory that is the drive,
      // named by --drive or by the directory of the model on the command
      // line: FILE lists the drive, not the current directory, and the
      // program gets the bare name.
      {3,
       run_of("the_drive_named_by_its_option_is_listed_and_read_instead_of_the_current_directory",
              "picker_alias_show.txt", kAliasDumps, {"--drive=models", "an_earlier_longer_name.3d"},
              {{"models/my pyramid model.3d", kPyramid}}),
       {}},
      {3,
       run_of("the_drive_named_by_the_models_directory_is_listed_and_read_instead_of_the_current_directory",
              "picker_alias_show.txt", kAliasDumps, {"models/an_earlier_longer_name.3d"},
              {{"models/my pyramid model.3d", kPyramid}}),
       {}},
  };
}

class Picker : public ::testing::TestWithParam<PickerCase> {};

TEST_P(Picker, script_ends_as_expected_and_leaves_its_dumps_and_frames) {
  const PickerCase& c = GetParam();
  ScratchDir dir;
  fill_directory(dir, c.models);
  const ProcessResult run = e2e::run_case(dir, c.run);
  e2e::expect_run(dir, c.run, run);
  for (const Frame& frame : c.frames) {
    EXPECT_TRUE(frame_rows(dir.read(frame.file), frame.top, frame.bottom)) << frame.file;
  }
}

INSTANTIATE_TEST_SUITE_P(picker_e2e, Picker, ::testing::ValuesIn(picker_cases()),
                         [](const ::testing::TestParamInfo<PickerCase>& run_info) { return run_info.param.run.name; });

}  // namespace
