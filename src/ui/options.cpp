/*
 * Draws the options page and keeps the user's picks. It shows the title, adapter and projection
 * labels, the FILE box, SHOW, EXIT and an outer frame. `Options` holds one entry per group, the
 * number of the spot chosen in it or 0. options_screen must run first: it copies kOptionSpots into
 * the caller's SpotTable, which pick_option and choose_file then read. pick_option turns a press
 * on a mark's exact cell into a spot and moves the ■ within that spot's group. choose_file runs
 * the file picker, then leaves FILE unmarked with its group's pick at 0.
 */
#include "ui/options.h"

#include <cstring>
#include <string>

#include "core/adapter.h"
#include "platform/dos/bios.h"
#include "platform/dos/conio.h"
#include "platform/dos/mouse.h"
#include "platform/shared/text_screen.h"
#include "ui/box_chars.h"
#include "ui/file_picker.h"

namespace korvantise {

namespace {

constexpr uint8_t kChosenMark = 254;  // ■, code page 437
constexpr uint8_t kOpenMark = 9;      // ○, the glyph of code 9

// The name in the FILE box starts 10 columns right of the FILE spot; a new
// name first blanks 31 columns (27 to 57).
constexpr int16_t kFileNameOffset = 10;
constexpr int kFileNameBlanks = 31;

void put_at(int column, int row, const std::string& text) {
  platform::gotoxy(column, row);
  platform::cputs(text.c_str());
}

// `count` copies of a code page 437 character.
std::string chars(uint8_t character, size_t count = 1) { return std::string(count, static_cast<char>(character)); }

// One string holding two labels, the second starting at `second_column`.
void put_pair(int column, int row, const std::string& first, int second_column, const std::string& second) {
  std::string text = first;
  // Pads with blanks, or cuts, so the second label starts exactly at second_column: "GRAPHICS
  // MODE" at 13 is padded to 42 characters before "PROJECTION" at 55.
  text.resize(static_cast<size_t>(second_column - column), ' ');
  put_at(column, row, text + second);
}

// "┌───┐"-style box line from column 19 to 65, led by two blanks at column 17.
std::string file_box_line(uint8_t left, uint8_t right) {
  // 2 + 1 + 45 + 1 = 49 characters from column 17: corners at 19 and 65, matching the bars on the
  // FILE row.
  return "  " + chars(left) + chars(box::kHorizontal, 45) + chars(right);
}

void put_strings() {
  const std::string title_rule = chars(box::kDoubleHorizontal, 12);
  // Fourteen columns, 33 to 46, framing the twelve characters of " KORVANTISE ".
  put_at(33, 3, chars(box::kDoubleTopLeft) + title_rule + chars(box::kDoubleTopRight));
  put_at(33, 4, chars(box::kDoubleVertical) + " KORVANTISE " + chars(box::kDoubleVertical));
  put_at(33, 5, chars(box::kDoubleBottomLeft) + title_rule + chars(box::kDoubleBottomRight));
  put_at(13, 7, std::string("korvantise ") + kVersion + "  wireframe model viewer");
  put_pair(13, 10, "GRAPHICS MODE", 55, "PROJECTION");
  put_pair(13, 11, std::string("- ") + adapter_name(Adapter::ega_vga), 55, "- Perspective");
  put_pair(13, 12, std::string("- ") + adapter_name(Adapter::cga_high), 55, "- Orthogonal");
  put_at(13, 13, std::string("- ") + adapter_name(Adapter::cga_low));
  put_at(13, 14, std::string("- ") + adapter_name(Adapter::hercules));
  put_at(17, 16, file_box_line(box::kTopLeft, box::kTopRight));
  put_pair(17, 17, "- " + chars(box::kVertical) + " FILE:", 65, chars(box::kVertical));
  put_at(17, 18, file_box_line(box::kBottomLeft, box::kBottomRight));
  put_pair(22, 21, "- SHOW", 43, "- EXIT");
  put_at(18, 24, "Select options by clicking mouse button");
}

// Column 1 and the rule across columns 2 to 79 of a row.
void put_rule_row(int row, uint8_t left) {
  platform::gotoxy(1, row);
  platform::putch(left);
  // Writes 78 rule characters, leaving the cursor at column 80, where the top-right corner is put
  // next.
  for (int column = 2; column <= 79; ++column) platform::putch(box::kHorizontal);
}

// Column 80 of row 25 stays blank: a character there would scroll the screen.
void put_outer_frame() {
  put_rule_row(1, box::kTopLeft);
  platform::putch(box::kTopRight);
  put_rule_row(25, box::kBottomLeft);
  for (int row = 2; row <= 24; ++row) {
    platform::gotoxy(1, row);
    platform::putch(box::kVertical);
    platform::gotoxy(80, row);
    platform::putch(box::kVertical);
  }
}

void put_mark(const OptionSpot& spot, uint8_t mark) {
  platform::gotoxy(spot.column, spot.row);
  platform::putch(mark);
}

uint8_t mark_of(const Options& options, const SpotTable& spots, int16_t spot) {
  // A spot shows ■ only when its group's entry holds that same spot number.
  return options[static_cast<size_t>(spots[static_cast<size_t>(spot)].group)] == spot ? kChosenMark : kOpenMark;
}

void place_pointer_on(const OptionSpot& spot) {
  platform::mouse_set_position(static_cast<int16_t>(platform::mouse_pixel_of_cell(spot.column)),
                               static_cast<int16_t>(platform::mouse_pixel_of_cell(spot.row)));
}

void place_pointer_for(const SpotTable& spots, const FileField& file_field) {
  // The pointer goes to SHOW once a file name is held, else to FILE.
  place_pointer_on(spots[static_cast<size_t>(file_field.length() != 0 ? kSpotShow : kSpotFile)]);
}

int16_t spot_at(const SpotTable& spots, int16_t column, int16_t row) {
  // Searches from kSpotExit down to 1 for a spot on exactly that cell; spot number 0 stands for
  // none.
  for (int16_t spot = kSpotExit; spot >= 1; --spot) {
    const OptionSpot& s = spots[static_cast<size_t>(spot)];
    if (s.column == column && s.row == row) return spot;
  }
  return 0;
}

void record_choice(const SpotTable& spots, Options& options, int16_t spot) {
  const size_t group = static_cast<size_t>(spots[static_cast<size_t>(spot)].group);
  const int16_t old = options[group];
  // A group entry of 0 means nothing was chosen yet, so no mark needs clearing.
  if (old != 0) put_mark(spots[static_cast<size_t>(old)], kOpenMark);
  options[group] = spot;
  put_mark(spots[static_cast<size_t>(spot)], kChosenMark);
}

}  // namespace

void default_options(Options& options) {
  // Group 1 takes the EGA/VGA profile and group 2 perspective; every other entry starts at 0.
  options = {0, profile_id(Adapter::ega_vga), kSpotPerspective, 0, 0, 0};
  if (platform::detect_adapter().driver == platform::kDriverHercules) options[1] = profile_id(Adapter::hercules);
}

void options_screen(const Options& options, SpotTable& spots, const FileField& file_field) {
  platform::clrscr();
  put_strings();
  put_outer_frame();
  // The table is copied afresh each time the page is drawn, before any mark is placed from it.
  spots = kOptionSpots;
  for (int16_t spot = 1; spot <= kSpotExit; ++spot) {
    put_mark(spots[static_cast<size_t>(spot)], mark_of(options, spots, spot));
  }
  // The cursor goes to the name column even when no name is held.
  platform::gotoxy(spots[kSpotFile].column + kFileNameOffset, spots[kSpotFile].row);
  if (file_field.length() != 0) platform::cputs(file_field.name());
  place_pointer_for(spots, file_field);
}

int16_t pick_option(const SpotTable& spots, Options& options) {
  const platform::MouseState mouse = platform::mouse_state();
  // Returns at once when no button is down; the caller is expected to poll.
  if (mouse.buttons == 0) return 0;
  const int16_t column = static_cast<int16_t>(platform::cell_of_mouse_pixel(mouse.x));
  const int16_t row = static_cast<int16_t>(platform::cell_of_mouse_pixel(mouse.y));
  const int16_t spot = spot_at(spots, column, row);
  if (spot == 0) return 0;
  // The pointer is hidden while marks are redrawn and the cursor is saved and restored around
  // them, since putch moves the cursor.
  platform::mouse_hide();
  const int cursor_column = platform::wherex();
  const int cursor_row = platform::wherey();
  record_choice(spots, options, spot);
  platform::gotoxy(cursor_column, cursor_row);
  platform::mouse_show();
  return spot;
}

void choose_file(Options& options, const SpotTable& spots, FileField& file_field) {
  const OptionSpot& file_spot = spots[kSpotFile];
  const int16_t name_column = static_cast<int16_t>(file_spot.column + kFileNameOffset);
  // get_fname writes straight into the field's name; on −1 the name is left as it was.
  if (get_fname(file_field.name(), name_column) >= 0) {
    // The new name's length goes into bytes[1].
    file_field.bytes[1] = static_cast<uint8_t>(std::strlen(file_field.name()));
    // The blanks go first so a shorter name leaves nothing of a longer one behind it.
    put_at(name_column, file_spot.row, std::string(kFileNameBlanks, ' '));
    put_at(name_column, file_spot.row, file_field.name());
  }
  put_mark(file_spot, kOpenMark);
  platform::gotoxy(platform::kTextColumns, platform::kTextRows);
  options[static_cast<size_t>(file_spot.group)] = 0;
  place_pointer_for(spots, file_field);
  // menu leaves the pointer hidden after a pick, so it is shown again here.
  platform::mouse_show();
}

}  // namespace korvantise
