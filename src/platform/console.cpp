/*
 * Console keeps a cursor position and a text attribute, which text_info reports with the column
 * and row narrowed to bytes; put_string sends its text one character at a time through put_char.
 */
#include "platform/console.h"

#include "platform/machine.h"

namespace platform {

Console::Console(Machine& machine) : machine_(machine) {}

void Console::clear_screen() {}
void Console::place_cursor(int column, int row) {
  // The position is stored as given, with no clamping to the 80 x 25 screen.
  column_ = column;
  row_ = row;
}
void Console::put_char(uint8_t) {}
void Console::put_string(std::string_view text) {
  for (char c : text) put_char(static_cast<uint8_t>(c));
}
TextInfo Console::text_info() const {
  return {attribute_, static_cast<uint8_t>(column_), static_cast<uint8_t>(row_)};
}
void Console::save_rect(int, int, int, int, uint16_t) {}
void Console::restore_rect(int, int, int, int, uint16_t) {}
uint16_t Console::read_key() { return 0; }
void Console::write_stdout(std::string_view) {}
void Console::write_stderr(std::string_view) {}

}  // namespace platform
