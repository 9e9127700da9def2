/*
 * Tests menu and attribute on the emulated text screen. MenuRun sets up a patterned screen, an
 * attribute, a cursor position, a shown pointer and a scratch stack, then records the screen. It
 * puts the entries in near memory as a pointer table plus zero-terminated texts and calls menu
 * under run_program, so each test can check that everything is put back. Queued QueueHost steps
 * stand for mouse readings, and check_then runs an assertion while the menu is showing before
 * handing back its reading. The failure test sets the scratch room to exact byte counts around
 * each allocation.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/dos/conio.h"
#include "platform/dos/mouse.h"
#include "platform/dos/pc.h"
#include "ui/menu.h"
#include "ui/ui_support.h"

namespace {

using korvantise::program;
using testing_support::QueueHost;
using ui_testing::attr_at;
using ui_testing::char_at;
using ui_testing::check_then;
using ui_testing::mouse_at;
using ui_testing::row_text;

// The pointer table and texts lie below kScratchFloor, so the menu's scratch allocations cannot
// overwrite them.
constexpr uint16_t kScratchFloor = 0x4000;
constexpr uint16_t kScratchTop = 0xF000;
constexpr uint16_t kEntryPointers = 0x3000;
constexpr uint16_t kEntryTexts = 0x3100;

// The menu of most tests: frame columns 27 to 40, rows 5 to 10, entries on
// rows 6 to 9, bars in columns 28 to 39.
constexpr int16_t kLeft = 27;
constexpr int16_t kTop = 5;
constexpr int16_t kWidth = 12;
const std::vector<std::string> kEntries = {"ALPHA.3D", "EXACTLY12CHR", "MUCH LONGER THAN TWELVE", "D"};

// A patterned screen, attribute 1Eh, cursor at (5, 3), pointer shown, and a
// scratch stack with room to spare.
struct MenuRun {
  // The host, screen, attribute, cursor and pointer are all set before before_ is taken, so
  // expect_all_restored compares against exactly this state.
  explicit MenuRun(platform::MachineConfig config = {}) : pc_(config) {
    pc_.machine.set_host(&host_);
    ui_testing::set_scratch(kScratchFloor, kScratchTop);
    ui_testing::fill_screen_with_pattern();
    platform::textattr(0x1E);
    platform::gotoxy(5, 3);
    platform::mouse_show();
    before_ = ui_testing::screen_bytes();
  }

  // Entry i's pointer goes at kEntryPointers + 2*i and points at its zero-terminated text; e.g.
  // ALPHA.3D lies at 3100h and EXACTLY12CHR at 3109h.
  int16_t run_menu(const std::vector<std::string>& texts, int16_t top = kTop) {
    uint16_t at = kEntryTexts;
    for (size_t i = 0; i < texts.size(); ++i) {
      platform::near_write16(static_cast<uint16_t>(kEntryPointers + 2 * i), static_cast<int16_t>(at));
      for (char c : texts[i]) platform::near_write8(at++, static_cast<uint8_t>(c));
      platform::near_write8(at++, 0);
    }
    // The 99 stays if menu never returns, since the menu gives -1 to 3 here.
    int16_t result = 99;
    status_ = platform::run_program(pc_.machine, [&] {
      result = korvantise::menu(kLeft, top, kWidth, static_cast<int16_t>(texts.size()), kEntryPointers,
                                korvantise::single_box, 0x70, 0x07);
    });
    return result;
  }

  // What every call must leave behind.
  void expect_all_restored() {
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(ui_testing::screen_bytes(), before_);
    platform::TextInfo info = platform::gettextinfo();
    EXPECT_EQ(info.attribute, 0x1E);
    EXPECT_EQ(info.column, 5);
    EXPECT_EQ(info.row, 3);
    EXPECT_EQ(program.memory.scratch_top, kScratchTop);
  }

  int visibility() const { return pc_.machine.mouse().visibility(); }

  testing_support::FreshPc pc_;
  QueueHost host_;
  std::vector<uint8_t> before_;
  int status_ = -1;
};

// A frame edge is kWidth + 2 = 14 characters: a corner, twelve fill characters and a corner.
std::string edge(char first, char middle, char last) { return first + std::string(kWidth, middle) + last; }

// Frame columns keep 70h on every entry row. Inside, only highlighted_row gets 07h, and 0 matches
// no row, so every bar stays at 70h.
void expect_bars(int highlighted_row) {
  for (int row = kTop + 1; row <= kTop + 4; ++row) {
    EXPECT_EQ(attr_at(kLeft, row), 0x70) << row;
    EXPECT_EQ(attr_at(kLeft + kWidth + 1, row), 0x70) << row;
    for (int column = kLeft + 1; column <= kLeft + kWidth; ++column) {
      EXPECT_EQ(attr_at(column, row), row == highlighted_row ? 0x07 : 0x70) << column << "," << row;
    }
  }
}

TEST(menu, draws_frame_and_entries_cut_or_padded_to_width) {
  MenuRun run;
  run.host_.push(mouse_at(1, 1));
  run.host_.push(check_then(
      [](platform::Machine&) {
        EXPECT_EQ(row_text(5, 27, 40), edge('\xDA', '\xC4', '\xBF'));
        EXPECT_EQ(row_text(6, 27, 40), "\xB3" "ALPHA.3D    " "\xB3");
        EXPECT_EQ(row_text(7, 27, 40), "\xB3" "EXACTLY12CHR" "\xB3");
        EXPECT_EQ(row_text(8, 27, 40), "\xB3" "MUCH LONGER " "\xB3");
        EXPECT_EQ(row_text(9, 27, 40), "\xB3" "D           " "\xB3");
        EXPECT_EQ(row_text(10, 27, 40), edge('\xC0', '\xC4', '\xD9'));
        for (int row = 5; row <= 10; ++row) {
          for (int column = 27; column <= 40; ++column) EXPECT_EQ(attr_at(column, row), 0x70);
        }
        EXPECT_EQ(platform::wherex(), 80);
        EXPECT_EQ(platform::wherey(), 25);
      },
      mouse_at(1, 1, 1)));
  run.host_.push(mouse_at(1, 1));
  // The first reading starts the menu, the checked one presses at (1, 1), off the menu, and the
  // last releases, so nothing is picked.
  EXPECT_EQ(run.run_menu(kEntries), -1);
  run.expect_all_restored();
  EXPECT_EQ(run.visibility(), 0);
}

TEST(menu, press_on_an_entry_picks_it_and_on_the_frame_or_outside_does_not) {
  struct Case {
    int column;
    int row;
    int16_t result;
  };
  // Columns 28 to 39 on rows 6 to 9 pick; frame columns 27 and 40 and frame rows 5 and 10 count as
  // outside.
  const Case cases[] = {
      {28, 6, 0},   {39, 9, 3},   {33, 8, 2},   // entries, bar ends included
      {27, 7, -1},  {40, 7, -1},  {30, 5, -1},  {30, 10, -1},  // the four frame sides
      {26, 7, -1},  {41, 7, -1},  {1, 1, -1},   {80, 25, -1},  // outside
  };
  for (const Case& c : cases) {
    MenuRun run;
    run.host_.push(mouse_at(1, 1));
    // The press here uses button value 2, which picks just as value 1 does in the other tests.
    run.host_.push(mouse_at(c.column, c.row, 2));
    run.host_.push(mouse_at(c.column, c.row));
    EXPECT_EQ(run.run_menu(kEntries), c.result) << c.column << "," << c.row;
    run.expect_all_restored();
    // A pick leaves the one hide of the menu in force; anything else is balanced.
    EXPECT_EQ(run.visibility(), c.result >= 0 ? -1 : 0) << c.column << "," << c.row;
  }
}

TEST(menu, zero_entries_is_the_two_frame_lines_and_never_picks) {
  // With no entries the frame is rows 12 and 13 only, so a press on either line gives -1, and rows
  // 11 and 14 must keep their pattern.
  for (int press_row : {12, 13}) {
    MenuRun run;
    run.host_.push(mouse_at(1, 1));
    run.host_.push(check_then(
        [&](platform::Machine&) {
          EXPECT_EQ(row_text(12, 27, 40), edge('\xDA', '\xC4', '\xBF'));
          EXPECT_EQ(row_text(13, 27, 40), edge('\xC0', '\xC4', '\xD9'));
          EXPECT_EQ(char_at(27, 14), run.before_[static_cast<size_t>(platform::text_cell_offset(27, 14))]);
          EXPECT_EQ(char_at(27, 11), run.before_[static_cast<size_t>(platform::text_cell_offset(27, 11))]);
        },
        mouse_at(30, press_row, 1)));
    run.host_.push(mouse_at(30, press_row));
    EXPECT_EQ(run.run_menu({}, 12), -1);
    run.expect_all_restored();
  }
}

// The button is already down when the menu starts, so nothing is drawn until a release. A new
// press on row 7 picks entry 1, and the menu waits while it is held; moving on to row 8 does not
// change the pick. Six readings in all.
TEST(menu, held_button_is_waited_out_before_drawing_and_before_restoring) {
  MenuRun run;
  auto untouched = [&run](platform::Machine&) { EXPECT_EQ(ui_testing::screen_bytes(), run.before_); };
  auto drawn = [](platform::Machine&) { EXPECT_EQ(char_at(27, 5), 0xDA); };
  run.host_.push(mouse_at(28, 6, 1));
  run.host_.push(check_then(untouched, mouse_at(28, 6, 1)));
  run.host_.push(check_then(untouched, mouse_at(28, 6)));
  run.host_.push(check_then(drawn, mouse_at(28, 7, 1)));  // the press that picks entry 1
  run.host_.push(check_then(drawn, mouse_at(28, 8, 1)));  // held, and moved on: no longer counts
  run.host_.push(check_then(drawn, mouse_at(50, 20)));
  EXPECT_EQ(run.run_menu(kEntries), 1);
  EXPECT_EQ(run.host_.requests(), 6);
  run.expect_all_restored();
}

// The pointer is hidden once when a bar first appears and shown again only when it leaves every
// entry.
TEST(menu, moving_between_entries_moves_the_bar_and_leaving_shows_the_pointer) {
  MenuRun run;
  run.host_.push(mouse_at(1, 1));
  run.host_.push(check_then([](platform::Machine&) { expect_bars(0); }, mouse_at(28, 8)));  // entry 2
  run.host_.push(check_then(
      [&run](platform::Machine&) {
        expect_bars(8);
        EXPECT_EQ(run.visibility(), -1);
      },
      mouse_at(35, 9)));  // straight on to entry 3
  run.host_.push(check_then(
      [&run](platform::Machine&) {
        expect_bars(9);
        EXPECT_EQ(run.visibility(), -1);  // hidden once, not twice, and not shown between
      },
      mouse_at(60, 20)));  // off the menu
  run.host_.push(check_then(
      [&run](platform::Machine&) {
        expect_bars(0);
        EXPECT_EQ(run.visibility(), 0);
      },
      mouse_at(60, 20, 1)));
  run.host_.push(mouse_at(60, 20));
  EXPECT_EQ(run.run_menu(kEntries), -1);
  run.expect_all_restored();
}

// From row 7, a press off the menu gives -1; from row 6, a press on row 9 gives entry 3, not the
// earlier highlight; with row 8 highlighted, a press on frame column 27 gives -1.
TEST(menu, result_comes_from_the_reading_that_saw_the_press) {
  struct Case {
    int first_row;  // highlighted before the press
    int press_column;
    int press_row;
    int16_t result;
  };
  for (Case c : {Case{7, 60, 20, -1}, Case{6, 30, 9, 3}, Case{8, 27, 8, -1}}) {
    MenuRun run;
    run.host_.push(mouse_at(1, 1));
    run.host_.push(mouse_at(30, c.first_row));
    run.host_.push(mouse_at(c.press_column, c.press_row, 1));
    run.host_.push(mouse_at(c.press_column, c.press_row));
    EXPECT_EQ(run.run_menu(kEntries), c.result) << c.first_row << " " << c.press_row;
    run.expect_all_restored();
  }
}

// Columns 3 to 5 by rows 2 to 4, inclusive, are 9 cells; every character byte must stay as it was,
// and scratch_top must be back where it started.
TEST(menu, attribute_recolours_a_rectangle_and_keeps_its_characters) {
  MenuRun run;
  korvantise::attribute(3, 2, 5, 4, 0x1C7);  // only the low byte counts
  std::vector<uint8_t> after = ui_testing::screen_bytes();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      size_t at = static_cast<size_t>(platform::text_cell_offset(column, row));
      bool inside = column >= 3 && column <= 5 && row >= 2 && row <= 4;
      EXPECT_EQ(after[at], run.before_[at]);
      EXPECT_EQ(after[at + 1], inside ? 0xC7 : run.before_[at + 1]) << column << "," << row;
    }
  }
  EXPECT_EQ(program.memory.scratch_top, kScratchTop);
}

// Each case: the room on the scratch stack, whether the pointer goes onto an
// entry, and the message.  The menu takes 14 bytes for the console state and
// 14 x 2 x 6 = 168 for the screen; a bar of 12 cells needs 26.
TEST(menu, no_room_on_the_scratch_stack_is_fatal_with_the_callers_message) {
  struct Case {
    uint16_t room;
    bool onto_entry;
    bool attribute_only;
    const char* message;
  };
  // Room 183 is one byte short of what menu takes before drawing. Room 184 lets it draw, and the
  // 26-byte bar then fails inside attribute, whose message is the one printed.
  const Case cases[] = {
      {0, false, true, " attribute: out of memory \n"},
      {0, false, false, " menu: out of memory \n"},
      {14, false, false, " menu: out of memory \n"},
      {14 + 170 - 1, false, false, " menu: out of memory \n"},
      {14 + 170, true, false, " attribute: out of memory \n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    platform::MachineConfig config;
    config.stdout_copy = &out;
    MenuRun run(config);
    ui_testing::set_scratch(kScratchFloor, static_cast<uint16_t>(kScratchFloor + c.room));
    int status = 0;
    if (c.attribute_only) {
      status = platform::run_program(run.pc_.machine, [] { korvantise::attribute(1, 1, 1, 1, 0x70); });
    } else {
      run.host_.push(mouse_at(1, 1));
      // A press at (1, 1) ends the menu without drawing any bar, while moving onto row 6 needs a
      // bar for entry 0.
      run.host_.push(c.onto_entry ? mouse_at(28, 6) : mouse_at(1, 1, 1));
      run.host_.push(mouse_at(1, 1));
      run.run_menu(kEntries);
      status = run.status_;
    }
    EXPECT_EQ(status, 1) << c.room;
    EXPECT_EQ(out.str(), c.message) << c.room;
  }
}

}  // namespace
