// The options screen's routines on a fresh machine: layout cells, defaults
// from adapter detection, and the hit test of pick_option.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/machine/color_card.h"
#include "platform/dos/conio.h"
#include "platform/dos/mouse.h"
#include "platform/machine/mouse_driver.h"
#include "platform/shared/text_screen.h"
#include "support/test_support.h"
#include "ui/options.h"

namespace {

using korvantise::FileField;
using korvantise::Options;
using korvantise::SpotTable;
using testing_support::FreshPc;

// Mark characters as the options screen draws them.
constexpr uint8_t kChosen = 254;
constexpr uint8_t kOpen = 9;

uint8_t code_at(FreshPc& pc, int column, int row) {
  return pc.machine.color_card().text_memory()[platform::text_cell_offset(column, row)];
}

std::string text_at(FreshPc& pc, int column, int row, size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) text += static_cast<char>(code_at(pc, column + static_cast<int>(i), row));
  return text;
}

// The field as options_screen reads it: capacity in byte 0, name length in byte 1, then the name
// with its terminator.
FileField field_named(const char* name) {
  FileField field;
  field.bytes[0] = FileField::kCapacity;
  field.bytes[1] = static_cast<uint8_t>(std::strlen(name));
  std::strcpy(field.name(), name);
  return field;
}

struct Drawn {
  Options options{};
  SpotTable spots{};
  FileField field{};
};

// Draws the screen from default options and fills d.spots, which the pick tests use for hit
// testing.
Drawn draw(const char* file_name = "") {
  Drawn d;
  korvantise::default_options(d.options);
  d.field = field_named(file_name);
  korvantise::options_screen(d.options, d.spots, d.field);
  return d;
}

// Corners 218, 191 and 192, rules of 196 across and 179 down; the cell at column 80, row 25 stays
// a space.
TEST(options_screen, outer_frame_leaves_the_bottom_right_cell_blank) {
  FreshPc pc;
  draw();
  EXPECT_EQ(code_at(pc, 1, 1), 218);
  EXPECT_EQ(code_at(pc, 80, 1), 191);
  EXPECT_EQ(code_at(pc, 1, 25), 192);
  EXPECT_EQ(code_at(pc, 80, 25), ' ');
  for (int column = 2; column <= 79; ++column) {
    EXPECT_EQ(code_at(pc, column, 1), 196) << column;
    EXPECT_EQ(code_at(pc, column, 25), 196) << column;
  }
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(code_at(pc, 1, row), 179) << row;
    EXPECT_EQ(code_at(pc, 80, row), 179) << row;
  }
}

TEST(options_screen, strings_start_in_their_columns) {
  FreshPc pc;
  draw();
  struct Case {
    int column;
    int row;
    std::string text;
  };
  // Twelve double rules, the width of the title between the box's sides.
  const std::string rule(12, '\xCD');
  const Case cases[] = {
      {33, 3, "\xC9" + rule + "\xBB"},
      {33, 4, "\xBA KORVANTISE \xBA"},
      {33, 5, "\xC8" + rule + "\xBC"},
      {13, 7, "korvantise 0.1.0"},
      {13, 10, "GRAPHICS MODE "},
      {55, 10, "PROJECTION "},
      {14, 11, " EGA/VGA "},
      {14, 12, " CGA high resolution "},
      {14, 13, " CGA low resolution "},
      {14, 14, " Hercules "},
      {56, 11, " Perspective "},
      {56, 12, " Orthogonal "},
      {17, 16, "  \xDA\xC4"},
      {64, 16, "\xC4\xBF "},
      {18, 17, " \xB3 FILE: "},
      {64, 17, " \xB3 "},
      {17, 18, "  \xC0\xC4"},
      {64, 18, "\xC4\xD9 "},
      {23, 21, " SHOW "},
      {44, 21, " EXIT "},
      {17, 24, " Select options by clicking mouse button "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_at(pc, c.column, c.row, c.text.size()), c.text) << "column " << c.column << ", row " << c.row;
  }
  // The file box: 45 rules between its corners, blanks inside.
  EXPECT_EQ(text_at(pc, 20, 16, 45), std::string(45, '\xC4'));
  EXPECT_EQ(text_at(pc, 20, 18, 45), std::string(45, '\xC4'));
  // The box's inside from column 26 is blank when no name is given.
  EXPECT_EQ(text_at(pc, 26, 17, 39), std::string(39, ' '));
}

// Defaults mark spot 1 (EGA/VGA) and spot 5 (Perspective); drawing again with {0, 4, 6, 7, 9, 0}
// must mark spots 4, 6, 7 and 9 and clear the rest.
TEST(options_screen, marks_show_the_chosen_spot_of_each_group) {
  FreshPc pc;
  Drawn d = draw();
  const uint8_t defaults[10] = {0, kChosen, kOpen, kOpen, kOpen, kChosen, kOpen, kOpen, kOpen, kOpen};
  for (size_t spot = 1; spot <= 9; ++spot) {
    EXPECT_EQ(code_at(pc, d.spots[spot].column, d.spots[spot].row), defaults[spot]) << "spot " << spot;
  }
  Options chosen = {0, 4, 6, 7, 9, 0};
  korvantise::options_screen(chosen, d.spots, d.field);
  const uint8_t marks[10] = {0, kOpen, kOpen, kOpen, kChosen, kOpen, kChosen, kChosen, kOpen, kChosen};
  for (size_t spot = 1; spot <= 9; ++spot) {
    EXPECT_EQ(code_at(pc, d.spots[spot].column, d.spots[spot].row), marks[spot]) << "spot " << spot;
  }
}

// Entry 0 is all zeros; each other entry is the mark's column, row and group: 1 adapters, 2
// projections, 3 the file spot, 4 SHOW and EXIT.
TEST(options_screen, fills_the_spot_table) {
  FreshPc pc;
  Drawn d = draw();
  const int16_t expected[10][3] = {{0, 0, 0},   {13, 11, 1}, {13, 12, 1}, {13, 13, 1}, {13, 14, 1},
                                   {55, 11, 2}, {55, 12, 2}, {17, 17, 3}, {22, 21, 4}, {43, 21, 4}};
  for (size_t spot = 0; spot <= 9; ++spot) {
    EXPECT_EQ(d.spots[spot].column, expected[spot][0]) << spot;
    EXPECT_EQ(d.spots[spot].row, expected[spot][1]) << spot;
    EXPECT_EQ(d.spots[spot].group, expected[spot][2]) << spot;
  }
}

// The cursor ends just after the name: 27 plus the 7 letters of CUBE.3D gives 34. With no name the
// pointer is at (128, 128), the file spot's cell at column 17, row 17; with a name it is at SHOW's
// cell.
TEST(options_screen, file_name_cursor_and_pointer_depend_on_the_field) {
  struct Case {
    const char* name;
    int cursor_column;
    int pointer_x;
    int pointer_y;
  };
  for (Case c : {Case{"", 27, 128, 128}, Case{"CUBE.3D", 34, 168, 160}}) {
    FreshPc pc;
    draw(c.name);
    EXPECT_EQ(text_at(pc, 27, 17, std::strlen(c.name) + 1), std::string(c.name) + " ");
    EXPECT_EQ(platform::wherex(), c.cursor_column);
    EXPECT_EQ(platform::wherey(), 17);
    EXPECT_EQ(pc.machine.mouse().x(), c.pointer_x);
    EXPECT_EQ(pc.machine.mouse().y(), c.pointer_y);
    EXPECT_FALSE(pc.machine.mouse().pointer_shown()) << "the caller shows the pointer";
  }
}

TEST(options_screen, a_name_in_the_field_with_length_zero_is_not_shown) {
  FreshPc pc;
  Drawn d;
  korvantise::default_options(d.options);
  d.field = field_named("GONE.3D");
  // A length byte of 0 hides the name bytes and leaves the pointer at the file spot's row, as for
  // an empty name.
  d.field.bytes[1] = 0;
  korvantise::options_screen(d.options, d.spots, d.field);
  EXPECT_EQ(text_at(pc, 27, 17, 7), std::string(7, ' '));
  EXPECT_EQ(pc.machine.mouse().y(), 128);
}

// Only a Hercules card gives adapter spot 4; every other card, and no card, gives spot 1. The fill
// with -1 shows each element is written.
TEST(default_options, adapter_comes_from_detection) {
  struct Case {
    platform::Card card;
    int16_t adapter;
  };
  for (Case c : {Case{platform::Card::vga, 1}, Case{platform::Card::ega, 1}, Case{platform::Card::cga, 1},
                 Case{platform::Card::hercules, 4}, Case{platform::Card::none, 1}}) {
    platform::MachineConfig config;
    config.card = c.card;
    FreshPc pc(config);
    Options options;
    options.fill(-1);
    korvantise::default_options(options);
    EXPECT_EQ(options, (Options{0, c.adapter, 5, 0, 0, 0})) << static_cast<int>(c.card);
  }
}

// A drawn screen with the pointer shown, as the main cycle leaves it.
struct pick_option : ::testing::Test {
  // The fixture draws the screen, shows the pointer and parks the cursor at the file field, as the
  // main cycle does.
  FreshPc pc;
  Drawn d = draw();
  void SetUp() override {
    platform::mouse_show();
    platform::gotoxy(27, 17);
  }
  // Pixels are cell pixels: column c starts at pixel (c − 1) × 8.
  int16_t pick_at(int x, int y, uint16_t buttons = 1) {
    pc.machine.mouse().host_move_to(x, y);
    pc.machine.mouse().host_set_buttons(buttons);
    return korvantise::pick_option(d.spots, d.options);
  }
};

// With no button down no spot is picked and the options keep their defaults.
TEST_F(pick_option, no_button_picks_nothing_anywhere) {
  for (size_t spot = 1; spot <= 9; ++spot) {
    EXPECT_EQ(pick_at((d.spots[spot].column - 1) * 8, (d.spots[spot].row - 1) * 8, 0), 0);
  }
  EXPECT_EQ(d.options, (Options{0, 1, 5, 0, 0, 0}));
}

// None of these cells is a mark cell, so each gives 0 and neither options nor marks change.
TEST_F(pick_option, only_the_mark_cell_counts) {
  // Label text, one cell either side of a mark, the frame, the title.
  const int cells[][2] = {{15, 11}, {14, 11}, {12, 11}, {13, 10}, {13, 15}, {56, 12}, {18, 17},
                          {27, 17}, {23, 21}, {42, 21}, {44, 21}, {1, 1},   {80, 25}, {40, 4}};
  for (const auto& cell : cells) {
    EXPECT_EQ(pick_at((cell[0] - 1) * 8, (cell[1] - 1) * 8), 0) << cell[0] << "," << cell[1];
  }
  EXPECT_EQ(d.options, (Options{0, 1, 5, 0, 0, 0}));
  EXPECT_EQ(code_at(pc, 13, 11), kChosen);
  EXPECT_EQ(code_at(pc, 13, 12), kOpen);
}

// Pixel 12 × 8 + 7 = 103 is the last pixel of column 13 and 11 × 8 + 7 = 95 the last of row 12,
// which is spot 2; buttons 2 and 4 hit as button 1 does.
TEST_F(pick_option, any_pixel_of_the_cell_and_any_button_hit) {
  EXPECT_EQ(pick_at(12 * 8 + 7, 11 * 8 + 7, 2), 2);
  EXPECT_EQ(pick_at(12 * 8, 12 * 8, 4), 3);
}

// Picking spot 2 moves the adapter mark from spot 1 and leaves the projection mark on spot 5; spot
// 6 then moves only the projection mark.
TEST_F(pick_option, a_choice_moves_the_mark_within_its_group_only) {
  EXPECT_EQ(pick_at(12 * 8, 11 * 8), 2);
  EXPECT_EQ(d.options, (Options{0, 2, 5, 0, 0, 0}));
  EXPECT_EQ(code_at(pc, 13, 11), kOpen);
  EXPECT_EQ(code_at(pc, 13, 12), kChosen);
  EXPECT_EQ(code_at(pc, 55, 11), kChosen);
  EXPECT_EQ(code_at(pc, 55, 12), kOpen);
  EXPECT_EQ(pick_at(54 * 8, 11 * 8), 6);
  EXPECT_EQ(d.options, (Options{0, 2, 6, 0, 0, 0}));
  EXPECT_EQ(code_at(pc, 55, 11), kOpen);
  EXPECT_EQ(code_at(pc, 55, 12), kChosen);
  EXPECT_EQ(code_at(pc, 13, 12), kChosen);
}

// Pixel (96, 80) is spot 1's cell; each poll with the button held returns 1 again and the mark
// stays.
TEST_F(pick_option, the_chosen_spot_stays_chosen_and_a_held_button_repeats) {
  for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(pick_at(12 * 8, 10 * 8), 1);
  EXPECT_EQ(d.options[1], 1);
  EXPECT_EQ(code_at(pc, 13, 11), kChosen);
}

// SHOW and EXIT go in options[4] and the file spot in options[3]; after each pick the cursor is
// back at column 27, row 17 and the pointer shown with visibility 0.
TEST_F(pick_option, actions_are_recorded_and_the_cursor_and_pointer_restored) {
  EXPECT_EQ(pick_at(42 * 8, 20 * 8), 9);
  EXPECT_EQ(d.options[4], 9);
  EXPECT_EQ(code_at(pc, 43, 21), kChosen);
  EXPECT_EQ(pick_at(21 * 8, 20 * 8), 8);
  EXPECT_EQ(d.options[4], 8);
  EXPECT_EQ(code_at(pc, 43, 21), kOpen);
  EXPECT_EQ(code_at(pc, 22, 21), kChosen);
  EXPECT_EQ(pick_at(16 * 8, 16 * 8), 7);
  EXPECT_EQ(d.options[3], 7);
  EXPECT_EQ(platform::wherex(), 27);
  EXPECT_EQ(platform::wherey(), 17);
  EXPECT_TRUE(pc.machine.mouse().pointer_shown());
  EXPECT_EQ(pc.machine.mouse().visibility(), 0);
}

}  // namespace
