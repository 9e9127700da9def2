/*
 * Tests the console: text written through putch, cputs, cprintf and the standard-stream calls into
 * the 80×25 text segment, a cursor kept both by the console and in the BIOS word at 0040:0050,
 * rectangle copies between the screen and near memory, and key reads through a host. The helpers
 * read cells straight from display memory into a Screen array, build the expected screen by
 * changing a snapshot, and compare whole screens, so a stray write anywhere fails the test.
 * fill_rows writes each row in attribute 07h starting with its own letter, then switches to
 * attribute 1Eh, so newly drawn cells can be told apart.
 */
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/conio.h"
#include "platform/machine/console.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/machine.h"
#include "platform/dos/pc.h"
#include "platform/shared/text_screen.h"
#include "platform/shared/video_modes.h"
#include "support/test_support.h"

namespace {

using platform::Console;
using testing_support::FreshPc;

// The segment comes from the mode table, so these helpers read where the console writes.
constexpr uint16_t kTextSegment = platform::known_mode(platform::kTextMode80x25).segment;
constexpr uint8_t kAttribute = 0x1E;

struct Cell {
  uint8_t code = 0;
  uint8_t attribute = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

using Screen = std::array<Cell, platform::kTextColumns * platform::kTextRows>;

// Columns and rows are 1-based, and a cell is its code byte followed by its attribute byte.
Cell cell_at(int column, int row) {
  auto offset = static_cast<uint16_t>(platform::text_cell_offset(column, row));
  return {platform::peekb(kTextSegment, offset), platform::peekb(kTextSegment, static_cast<uint16_t>(offset + 1))};
}

// The index is the byte offset divided by the cell size, so Screen keeps display memory's
// row-major order.
Cell& at(Screen& screen, int column, int row) {
  return screen[static_cast<size_t>(platform::text_cell_offset(column, row) / platform::kTextCellBytes)];
}

// Rows and columns run from 1 to match the console's coordinates.
Screen snapshot() {
  Screen screen;
  for (int row = 1; row <= platform::kTextRows; ++row)
    for (int column = 1; column <= platform::kTextColumns; ++column) at(screen, column, row) = cell_at(column, row);
  return screen;
}

// Every row starts with its own letter, so a scroll shows.
void fill_rows() {
  platform::textattr(0x07);
  for (int row = 1; row <= 25; ++row) {
    platform::gotoxy(1, row);
    // Each line is short, so row 25 never reaches column 80 and the fill never scrolls.
    platform::cprintf("%c row %d", 'a' + row - 1, row);
  }
  platform::textattr(kAttribute);
}

// Reads count character codes from one row, starting at column from; attributes are ignored.
std::string row_text(int row, int from, int count) {
  std::string text;
  for (int column = from; column < from + count; ++column) text += static_cast<char>(cell_at(column, row).code);
  return text;
}

// The BIOS keeps the cursor with the row in the high byte and the column in the low byte, both
// counted from 0.
uint16_t bios_cursor_word() { return platform::peekw(0x0040, 0x0050); }

TEST(console, put_char_control_codes_wrap_and_scroll) {
  struct Case {
    const char* name;
    int column, row;
    uint8_t code;
    int end_column, end_row;
    bool drawn;
    bool scrolled;
  };
  // Bell, backspace, line feed and carriage return act as controls and draw nothing. Tab, 254, 0
  // and 27 are drawn like any glyph and move the cursor one column. Only a line feed on row 25, or
  // a glyph in the last cell, scrolls.
  const Case cases[] = {
      {"letter", 5, 3, 'A', 6, 3, true, false},
      {"bell draws nothing", 5, 3, 7, 5, 3, false, false},
      {"backspace", 5, 3, 8, 4, 3, false, false},
      {"backspace stops at column 1", 1, 3, 8, 1, 3, false, false},
      {"line feed keeps the column", 5, 3, 10, 5, 4, false, false},
      {"carriage return", 5, 3, 13, 1, 3, false, false},
      {"tab is the circle glyph", 5, 3, 9, 6, 3, true, false},
      {"254 is the square glyph", 5, 3, 254, 6, 3, true, false},
      {"code 0 is a glyph", 5, 3, 0, 6, 3, true, false},
      {"code 27 is a glyph", 5, 3, 27, 6, 3, true, false},
      {"wrap past column 80", 80, 3, 'W', 1, 4, true, false},
      {"last cell scrolls", 80, 25, 'Z', 1, 25, true, true},
      {"line feed on row 25 scrolls", 7, 25, 10, 7, 25, false, true},
      {"carriage return on row 25 does not", 7, 25, 13, 1, 25, false, false},
      {"letter on row 25 before the end", 79, 25, 'Y', 80, 25, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshPc pc;
    fill_rows();
    platform::gotoxy(c.column, c.row);
    Screen expected = snapshot();
    platform::putch(c.code);

    int drawn_row = c.row;
    // A scroll moves every row up one and blanks row 25 in the current attribute, so a glyph drawn
    // before the scroll now lies one row higher.
    if (c.scrolled) {
      for (int row = 1; row < 25; ++row)
        for (int column = 1; column <= 80; ++column) at(expected, column, row) = at(expected, column, row + 1);
      for (int column = 1; column <= 80; ++column) at(expected, column, 25) = {0x20, kAttribute};
      drawn_row = c.row - 1;
    }
    // The drawn cell is set after the scroll is applied, at its moved row.
    if (c.drawn) at(expected, c.column, drawn_row) = {c.code, kAttribute};

    EXPECT_TRUE(snapshot() == expected);
    EXPECT_EQ(platform::wherex(), c.end_column);
    EXPECT_EQ(platform::wherey(), c.end_row);
    // For example, ending at column 6, row 3 gives (2 << 8) | 5 = 0x0205.
    EXPECT_EQ(bios_cursor_word(), ((c.end_row - 1) << 8) | (c.end_column - 1));
  }
}

TEST(console, put_string_continues_on_the_next_row_and_scrolls_at_the_bottom) {
  FreshPc pc;
  fill_rows();
  platform::gotoxy(76, 24);
  // 5 characters end row 24, 80 fill row 25, and the last of them scrolls
  // both rows up one.
  std::string text = "01234" "5678" + std::string(72, '-') + "ABCD";
  // After the one scroll every row has moved up: the row-24 text is found on row 23, and row 1 now
  // begins with row 2's letter.
  platform::cputs(text.c_str());
  EXPECT_EQ(row_text(23, 76, 5), "01234");
  EXPECT_EQ(row_text(24, 1, 4), "5678");
  EXPECT_EQ(row_text(24, 77, 4), "ABCD");
  EXPECT_EQ(row_text(25, 1, 80), std::string(80, ' '));
  EXPECT_EQ(row_text(1, 1, 5), "b row");
  EXPECT_EQ(platform::wherex(), 1);
  EXPECT_EQ(platform::wherey(), 25);
}

TEST(console, clear_screen_blanks_in_the_current_attribute_and_homes_the_cursor) {
  FreshPc pc;
  fill_rows();
  platform::textattr(0x4F);
  platform::gotoxy(30, 12);
  platform::clrscr();
  Screen expected;
  // Every cell is a space in attribute 4Fh, the one set just before clrscr.
  expected.fill({0x20, 0x4F});
  EXPECT_TRUE(snapshot() == expected);
  EXPECT_EQ(platform::wherex(), 1);
  EXPECT_EQ(platform::wherey(), 1);
  EXPECT_EQ(bios_cursor_word(), 0);
}

TEST(console, place_cursor_off_the_screen_is_ignored) {
  // Each pair has at least one coordinate off the 80×25 screen, including (80, 26) with a valid
  // column. None of them may move the cursor away from 80, 25.
  const std::array<std::array<int, 2>, 6> off_screen = {{{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, -3}, {80, 26}}};
  for (auto [column, row] : off_screen) {
    FreshPc pc;
    platform::gotoxy(80, 25);
    platform::gotoxy(column, row);
    EXPECT_EQ(platform::wherex(), 80) << column << "," << row;
    EXPECT_EQ(platform::wherey(), 25) << column << "," << row;
  }
}

TEST(console, start_up_takes_the_attribute_under_the_bios_cursor_without_blink) {
  struct Case {
    uint8_t column, row;  // 0-based, as the BIOS keeps them
    uint8_t attribute;
    uint8_t expected;
  };
  // Bit 7 is dropped from the attribute taken: 9Eh becomes 1Eh and F0h becomes 70h.
  const Case cases[] = {
      {0, 0, 0x07, 0x07},
      {9, 4, 0x1E, 0x1E},
      {79, 24, 0x9E, 0x1E},
      {40, 12, 0xF0, 0x70},
  };
  for (const Case& c : cases) {
    FreshPc pc;
    // pack puts the row in the high byte, the same layout bios_cursor_word reads.
    platform::pokew(0x0040, 0x0050, platform::Regs::pack(c.row, c.column));
    // BIOS coordinates count from 0 and text_cell_offset's from 1, hence the + 1 on each; the
    // final + 1 picks the attribute byte.
    auto offset = static_cast<uint16_t>(platform::text_cell_offset(c.column + 1, c.row + 1) + 1);
    platform::pokeb(kTextSegment, offset, c.attribute);
    // The console is built after memory is set up, so its start-up reads the cursor and attribute
    // placed here.
    Console console(pc.machine.memory(), pc.machine.keyboard(), {});
    EXPECT_EQ(console.attribute(), c.expected);
    EXPECT_EQ(console.cursor_column(), c.column + 1);
    EXPECT_EQ(console.cursor_row(), c.row + 1);
  }
}

TEST(console, boot_screen_gives_light_grey_at_the_top_left) {
  FreshPc pc;
  EXPECT_EQ(pc.machine.console().attribute(), 0x07);
  EXPECT_EQ(platform::wherex(), 1);
  EXPECT_EQ(platform::wherey(), 1);
  platform::putch('A');
  EXPECT_EQ(cell_at(1, 1), (Cell{'A', 0x07}));
}

TEST(console, text_info_reports_what_a_caller_restores) {
  FreshPc pc;
  platform::textattr(0x2A);
  platform::gotoxy(17, 9);
  platform::TextInfo info = platform::gettextinfo();
  EXPECT_EQ(info.attribute, 0x2A);
  EXPECT_EQ(info.column, 17);
  EXPECT_EQ(info.row, 9);
}

TEST(console, save_and_restore_rectangle_round_trip) {
  struct Case {
    int left, top, right, bottom;
    uint16_t buffer;
  };
  const Case cases[] = {
      {3, 2, 10, 5, 0x4000},
      {1, 1, 80, 25, 0x2000},
      {80, 25, 80, 25, 0x1234},
      {27, 17, 66, 24, 0xFFF0},  // the buffer wraps inside the data segment
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buffer);
    FreshPc pc;
    fill_rows();
    platform::textattr(0x5B);
    platform::gotoxy(c.left, c.top);
    // Writing XY in attribute 5Bh puts two cells of another colour in the rectangle's corner, so
    // the copy must carry attributes too.
    platform::cputs("XY");
    Screen before = snapshot();
    ASSERT_EQ(platform::gettext(c.left, c.top, c.right, c.bottom, c.buffer), 1);

    // The buffer holds a code byte and then an attribute byte for each cell, row by row. The
    // uint16_t offset wraps at 0xFFFF just as the 0xFFF0 case's 640 bytes (40 × 8 cells) do in the
    // data segment.
    uint16_t offset = c.buffer;
    for (int row = c.top; row <= c.bottom; ++row) {
      for (int column = c.left; column <= c.right; ++column) {
        EXPECT_EQ(platform::near_read8(offset++), at(before, column, row).code);
        EXPECT_EQ(platform::near_read8(offset++), at(before, column, row).attribute);
      }
    }

    // clrscr blanks in attribute 5Bh, so every cell outside the rectangle must come back as a
    // space in 5Bh.
    platform::clrscr();
    ASSERT_EQ(platform::puttext(c.left, c.top, c.right, c.bottom, c.buffer), 1);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        bool inside = column >= c.left && column <= c.right && row >= c.top && row <= c.bottom;
        Cell expected = inside ? at(before, column, row) : Cell{0x20, 0x5B};
        ASSERT_EQ(cell_at(column, row), expected) << column << "," << row;
      }
    }
  }
}

TEST(console, rectangles_off_the_screen_copy_nothing) {
  // The cases are: column 0, column 81, row 26, left past right, and top past bottom. Both calls
  // return 0, and neither the buffer byte nor the screen changes.
  const std::array<std::array<int, 4>, 5> rects = {{{0, 1, 5, 5}, {1, 1, 81, 5}, {1, 1, 5, 26}, {6, 1, 5, 5}, {1, 6, 5, 5}}};
  for (auto [left, top, right, bottom] : rects) {
    FreshPc pc;
    fill_rows();
    platform::near_write8(0x3000, 0xAA);
    Screen before = snapshot();
    EXPECT_EQ(platform::gettext(left, top, right, bottom, 0x3000), 0);
    EXPECT_EQ(platform::near_read8(0x3000), 0xAA);
    EXPECT_EQ(platform::puttext(left, top, right, bottom, 0x3000), 0);
    EXPECT_TRUE(snapshot() == before);
  }
}

TEST(console, formatted_put_cuts_and_pads_a_field) {
  struct Case {
    int width;
    const char* text;
    const char* shown;
  };
  // Width and precision are both c.width, so short text is padded with spaces on the right, long
  // text is cut, and width 0 leaves the two border bytes side by side.
  const Case cases[] = {
      {8, "abc", "\xB3" "abc     " "\xB3"},
      {8, "abcdefgh", "\xB3" "abcdefgh" "\xB3"},
      {8, "abcdefghijkl", "\xB3" "abcdefgh" "\xB3"},
      {3, "", "\xB3" "   " "\xB3"},
      {0, "abc", "\xB3\xB3"},
  };
  for (const Case& c : cases) {
    FreshPc pc;
    platform::gotoxy(10, 4);
    // n is the number of characters written, and the cursor ends n columns right of where it
    // began.
    int n = platform::cprintf("%c%-*.*s%c", 0xB3, c.width, c.width, c.text, 0xB3);
    std::string shown = c.shown;
    EXPECT_EQ(n, static_cast<int>(shown.size()));
    EXPECT_EQ(row_text(4, 10, n), shown);
    EXPECT_EQ(platform::wherex(), 10 + n);
  }
}

TEST(console, formatted_put_of_any_length_is_written_whole) {
  FreshPc pc;
  platform::clrscr();
  std::string long_text(3000, 'x');
  long_text.back() = 'E';
  // The return value counts all 3,000 characters.
  EXPECT_EQ(platform::cprintf("%s", long_text.c_str()), 3000);
  // 3,000 characters fill 37 rows and half of the 38th: the screen scrolled
  // 13 times and the last one is in column 40 of row 25.
  EXPECT_EQ(cell_at(40, 25).code, 'E');
  EXPECT_EQ(cell_at(39, 25).code, 'x');
  EXPECT_EQ(cell_at(41, 25).code, ' ');
  // The cursor rests just after the E, in column 41 of the bottom row.
  EXPECT_EQ(platform::wherex(), 41);
  EXPECT_EQ(platform::wherey(), 25);
}

TEST(console, standard_output_and_error_show_on_screen_and_copy_as_utf8) {
  struct Case {
    const char* name;
    bool error;
    const char* text;
    const char* copy;
    const char* screen;  // what row 3 shows from column 1
  };
  // The copy streams get the text with a trailing new line. std_perror adds ": " and the last DOS
  // error. The copy holds the text as UTF-8, while the screen keeps the raw code page 437 bytes.
  const Case cases[] = {
      {"line on standard output", false, "Data file name needed. Press any key...",
       "Data file name needed. Press any key...\n", "Data file name needed. Press any key..."},
      {"error line", true, "File error", "File error: No such file or directory\n",
       "File error: No such file or directory"},
      {"code page 437 to UTF-8", false, "\xC9\xCD\xBB \xFE \x09 \xF8", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xE2\x96\xA0 "
       "\xE2\x97\x8B \xC2\xB0\n", "\xC9\xCD\xBB \xFE \x09 \xF8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out, err;
    platform::MachineConfig config;
    config.stdout_copy = &out;
    config.stderr_copy = &err;
    FreshPc pc(config);
    pc.machine.dos().set_last_error("No such file or directory");
    fill_rows();
    platform::gotoxy(1, 3);
    Screen before = snapshot();
    if (c.error) platform::std_perror(c.text);
    else platform::std_puts(c.text);

    EXPECT_EQ((c.error ? err : out).str(), c.copy);
    // Each call writes to one copy stream only.
    EXPECT_EQ((c.error ? out : err).str(), "");
    std::string screen = c.screen;
    EXPECT_EQ(row_text(3, 1, static_cast<int>(screen.size())), screen);
    // Cells right of the text keep what they held, so the new line does not clear the rest of the
    // row.
    for (auto column = static_cast<int>(screen.size()) + 1; column <= 80; ++column)
      EXPECT_EQ(cell_at(column, 3), at(before, column, 3));
    EXPECT_EQ(platform::wherex(), 1);  // the new line is CR LF on screen
    EXPECT_EQ(platform::wherey(), 4);
  }
}

TEST(console, standard_output_without_new_line_reaches_the_copy_before_a_halt) {
  std::ostringstream out;
  platform::MachineConfig config;
  config.stdout_copy = &out;
  platform::Machine machine(config);
  // run_program runs the body and returns the status that dos_exit halts with. The text without a
  // new line must already be in the copy at that point.
  int status = platform::run_program(machine, [&] {
    machine.console().write_stdout("half a line");
    platform::dos_exit(1);
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out.str(), "half a line");
}

TEST(console, standard_output_scrolls_at_the_bottom_and_works_without_copies) {
  FreshPc pc;
  fill_rows();
  platform::gotoxy(9, 25);
  // The text follows the "y row 25" already on row 25, and its new line scrolls the screen.
  // FreshPc's default config has no copy streams, so only the screen gets the text.
  platform::std_puts("MOUSE NOT FOUND");
  EXPECT_EQ(row_text(24, 1, 23), "y row 25MOUSE NOT FOUND");
  EXPECT_EQ(row_text(25, 1, 80), std::string(80, ' '));
  EXPECT_EQ(row_text(1, 1, 5), "b row");
  EXPECT_EQ(platform::wherex(), 1);
  EXPECT_EQ(platform::wherey(), 25);
}

TEST(console, read_key_waits_for_the_host_and_splits_extended_keys) {
  FreshPc pc;
  testing_support::QueueHost host;
  pc.machine.set_host(&host);
  // host_press takes the scan code in the high byte and the character in the low byte.
  host.push([](platform::Machine& m) { m.keyboard().host_press(0x1C0D); });  // Enter
  host.push([](platform::Machine& m) { m.keyboard().host_press(0x4800); });  // cursor up
  platform::gotoxy(5, 5);
  Screen before = snapshot();
  EXPECT_EQ(platform::getch(), 0x0D);
  EXPECT_EQ(platform::getch(), 0x00);
  EXPECT_EQ(platform::getch(), 0x48);
  // Three getch calls cost only two host requests: an extended key returns 0, and its scan code is
  // handed out by the next call without another request.
  EXPECT_EQ(host.requests(), 2);
  EXPECT_TRUE(snapshot() == before);  // no echo
  EXPECT_EQ(platform::wherex(), 5);
}

// A translator's message that a program prints after words of its own is
// broken between words on the screen, the rest from column 1; the line
// on the terminal is as the program wrote it.  The program's own messages
// are left to the teletype.
TEST(console, a_translators_message_breaks_between_words_on_the_screen) {
  struct Case {
    const char* name;
    int column;  // where the line starts
    bool translation;
    std::string message;
    std::vector<std::string> rows;  // rows 3 on, trailing blanks dropped
  };
  const std::string words = "refers to a file that is missing: parts/buffer.bin";
  // From column 37, "File error: refers to a file that is" ends in column 72, and "missing:" would
  // run past 80, so it starts row 4. At column 65 the first line ends exactly in column 80 and the
  // next word follows on the very next row. A word longer than a line is cut at the screen edge.
  // The program's own message wraps wherever column 80 falls.
  const Case cases[] = {
      {"breaks before the word that would not fit", 37, true, words,
       {std::string(36, ' ') + "File error: refers to a file that is", "missing: parts/buffer.bin"}},
      {"fits whole", 1, true, words, {"File error: " + words}},
      {"a word that ends the line exactly", 65, true, "abcd efgh",
       {std::string(64, ' ') + "File error: abcd", "efgh"}},
      {"breaks before its first word", 60, true, "a-very-long-first-word and more",
       {std::string(59, ' ') + "File error:", "a-very-long-first-word and more"}},
      {"a word longer than a line", 60, true, std::string(90, 'x') + " end",
       {std::string(59, ' ') + "File error: " + std::string(9, 'x'), std::string(80, 'x'), "x end"}},
      {"the program's own message", 37, false, words,
       {std::string(36, ' ') + "File error: refers to a file that is missing", ": parts/buffer.bin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream err;
    platform::MachineConfig config;
    config.stderr_copy = &err;
    FreshPc pc(config);
    // Only a message set as a translation error is broken between words; set_last_error's is left
    // to the teletype wrap.
    if (c.translation) pc.machine.dos().set_translation_error(c.message);
    else pc.machine.dos().set_last_error(c.message);
    platform::gotoxy(c.column, 3);
    platform::std_eputs(("File error: " + c.message).c_str());
    EXPECT_EQ(err.str(), "File error: " + c.message + "\n");
    for (size_t i = 0; i < c.rows.size(); ++i) {
      std::string row = row_text(3 + static_cast<int>(i), 1, 80);
      // Trailing spaces are removed before comparing, so the expected rows leave out their blank
      // ends.
      row.erase(row.find_last_not_of(' ') + 1);
      EXPECT_EQ(row, c.rows[i]) << "row " << 3 + i;
    }
  }
}

}  // namespace
