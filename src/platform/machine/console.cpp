/*
 * Keeps its own 1-based cursor and attribute and draws by writing character and attribute bytes
 * into colour text memory through Memory. After each move it copies the cursor, 0-based, into the
 * BIOS data area. Standard output and error pass through echo, which adds CR before each LF, and
 * then go as UTF-8 to the optional host stream. Keys come from Keyboard, with extended keys split
 * as getch splits them.
 */
#include "platform/machine/console.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "platform/machine/cp437.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/memory.h"
#include "platform/shared/bios_data.h"
#include "platform/shared/far_ptr.h"

namespace platform {

namespace {

// These are the codes put_char acts on rather than draws; copy_text passes the same four through
// unconverted.
constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kBlank = 0x20;
// Bit 7 of an attribute is blink (or bright background), never taken over.
constexpr uint8_t kBlinkBit = 0x80;

// What the terminal behind the copy is given: the same text in UTF-8, with
// the codes that the screen obeys kept as the terminal's own controls.
std::string copy_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto code = static_cast<uint8_t>(ch);
    bool control = code == kBell || code == kBackspace || code == kLineFeed || code == kCarriageReturn;
    if (control) out += ch;
    else append_utf8(out, cp437_to_unicode(code));
  }
  return out;
}

// `text` as the teletype writes it from `column`, with a line break in
// place of each space after which the next word would not fit its line.  A
// word longer than a line is left for the teletype to break.
std::string broken_between_words(std::string_view text, int column) {
  // Column is 1-based and follows the teletype. Example from column 75 with "ab cdef": ab fits and
  // leaves the column at 77. cdef would end at 81, so a line break replaces the space and the
  // column becomes 5.
  std::string out;
  bool first = true;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find(' ', start), text.size());
    const int length = static_cast<int>(end - start);
    // The first word breaks the line only when it would run past column 80 and a whole line could
    // hold it.
    if (first && column > 1 && column + length - 1 > kTextColumns && length <= kTextColumns) {
      out += '\n';
      column = 1;
    } else if (!first && column > 1) {  // at column 1 the last word filled its line: no space is due
      const bool fits = column + length <= kTextColumns;
      out += fits ? ' ' : '\n';
      // The space takes one column, wrapping from 80 to 1.
      column = fits ? column % kTextColumns + 1 : 1;
    }
    out.append(text.substr(start, end - start));
    column = (column - 1 + length) % kTextColumns + 1;
    first = false;
    start = end + 1;
  }
  return out;
}

}  // namespace

Console::Console(Memory& memory, Keyboard& keyboard, ConsoleCopies copies)
    : memory_(memory), keyboard_(keyboard), copies_(copies) {
  // The BIOS byte is 0-based: it is clamped to 79, then made 1-based, so 85 becomes column 80.
  column_ = std::min<int>(memory_.read8(kBiosCursorWords), kTextColumns - 1) + 1;
  row_ = std::min<int>(memory_.read8(kBiosCursorWords + 1), kTextRows - 1) + 1;
  // Takes the attribute of the cell under the cursor, without its blink bit.
  attribute_ = static_cast<uint8_t>(memory_.read8(cell_address(column_, row_) + 1) & ~kBlinkBit);
  mirror_cursor();
}

uint32_t Console::cell_address(int column, int row) {
  return kColorTextBase + static_cast<uint32_t>(text_cell_offset(column, row));
}

bool Console::on_screen(int column, int row) {
  return column >= 1 && column <= kTextColumns && row >= 1 && row <= kTextRows;
}

bool Console::valid_rect(int left, int top, int right, int bottom) {
  return on_screen(left, top) && on_screen(right, bottom) && left <= right && top <= bottom;
}

void Console::write_cell(int column, int row, uint8_t code, uint8_t attribute) {
  uint32_t address = cell_address(column, row);
  memory_.write8(address, code);
  memory_.write8(address + 1, attribute);
}

void Console::mirror_cursor() {
  // Page 0's BIOS cursor word: the column byte, then the row byte.
  memory_.write8(kBiosCursorWords, static_cast<uint8_t>(column_ - 1));
  memory_.write8(kBiosCursorWords + 1, static_cast<uint8_t>(row_ - 1));
}

void Console::clear_screen() {
  for (int row = 1; row <= kTextRows; ++row)
    for (int column = 1; column <= kTextColumns; ++column) write_cell(column, row, kBlank, attribute_);
  column_ = 1;
  row_ = 1;
  mirror_cursor();
}

void Console::place_cursor(int column, int row) {
  if (!on_screen(column, row)) return;
  column_ = column;
  row_ = row;
  mirror_cursor();
}

void Console::scroll_up() {
  uint32_t row_bytes = kTextColumns * 2;
  // Bytes move up one row in ascending order, so each is read before it is overwritten. The new
  // last row is blanked in the current attribute, and the cursor does not move.
  for (uint32_t at = cell_address(1, 2); at < cell_address(1, kTextRows) + row_bytes; ++at)
    memory_.write8(at - row_bytes, memory_.read8(at));
  for (int column = 1; column <= kTextColumns; ++column) write_cell(column, kTextRows, kBlank, attribute_);
}

void Console::line_feed() {
  // At row 25 the screen scrolls and the cursor stays on the last row.
  if (row_ < kTextRows) ++row_;
  else scroll_up();
}

void Console::advance() {
  if (++column_ <= kTextColumns) return;
  column_ = 1;
  line_feed();
}

void Console::put_char(uint8_t code) {
  // Bell does nothing on screen. Backspace moves left without erasing and stops at column 1. LF
  // keeps the column and CR keeps the row. Any other code is drawn as a glyph.
  switch (code) {
    case kBell: return;
    case kBackspace: column_ = std::max(column_ - 1, 1); break;
    case kLineFeed: line_feed(); break;
    case kCarriageReturn: column_ = 1; break;
    default:
      write_cell(column_, row_, code, attribute_);
      // Writing in column 80 wraps to column 1 of the next line, scrolling at the bottom.
      advance();
      break;
  }
  mirror_cursor();
}

void Console::put_string(std::string_view text) {
  for (char c : text) put_char(static_cast<uint8_t>(c));
}

TextInfo Console::text_info() const {
  return {attribute_, static_cast<uint8_t>(column_), static_cast<uint8_t>(row_)};
}

bool Console::save_rect(int left, int top, int right, int bottom, uint16_t buffer) {
  if (!valid_rect(left, top, right, bottom)) return false;
  uint16_t at = buffer;
  for (int row = top; row <= bottom; ++row) {
    // Each row copies from the left cell's character through the right cell's attribute. A
    // rectangle from 1,1 to 3,2 therefore takes 12 buffer bytes.
    for (uint32_t cell = cell_address(left, row); cell <= cell_address(right, row) + 1; ++cell) {
      memory_.write8(linear_address(kDataSegment, at), memory_.read8(cell));
      ++at;  // a near pointer wraps within its segment
    }
  }
  return true;
}

bool Console::restore_rect(int left, int top, int right, int bottom, uint16_t buffer) {
  if (!valid_rect(left, top, right, bottom)) return false;
  uint16_t at = buffer;
  for (int row = top; row <= bottom; ++row) {
    for (uint32_t cell = cell_address(left, row); cell <= cell_address(right, row) + 1; ++cell) {
      // Uses the same order as save_rect, so the same rectangle and buffer put back what was
      // saved.
      memory_.write8(cell, memory_.read8(linear_address(kDataSegment, at)));
      ++at;
    }
  }
  return true;
}

uint16_t Console::read_key() { return keyboard_.read(); }

int Console::read_char() {
  if (pending_scan_code_ >= 0) {
    int scan_code = pending_scan_code_;
    pending_scan_code_ = -1;
    return scan_code;
  }
  uint16_t key = read_key();
  int character = key & 0xFF;
  // A zero character marks an extended key: key 4800h returns 0 now and 48h on the next call,
  // without reading the keyboard.
  if (character == 0) pending_scan_code_ = key >> 8;
  return character;
}

// DOS writes a C program's text-mode '\n' as CR LF.
void Console::echo(std::string_view text) {
  for (char c : text) {
    if (c == '\n') put_char(kCarriageReturn);
    put_char(static_cast<uint8_t>(c));
  }
}

void Console::copy_out(std::string_view text, std::ostream* copy) {
  if (!copy) return;
  // Flushed at once: the process may end right after this line.
  *copy << copy_text(text);
  copy->flush();
}

void Console::write_device(std::string_view text, std::ostream* copy) {
  echo(text);
  copy_out(text, copy);
}

void Console::write_stderr_broken(std::string_view text) {
  // The break is planned from the live cursor column. echo turns each inserted LF into CR LF, so
  // the rest starts at column 1.
  echo(broken_between_words(text, column_));
  copy_out(text, copies_.stderr_copy);
}

void Console::write_stdout(std::string_view text) { write_device(text, copies_.stdout_copy); }

void Console::write_stderr(std::string_view text) { write_device(text, copies_.stderr_copy); }

}  // namespace platform
