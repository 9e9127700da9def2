/*
 * Conio-style free functions that forward to the console of the current machine, so callers need
 * no Console of their own. cprintf and std_perror build their whole text before they hand it over.
 */
#include "platform/conio.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/machine.h"

namespace platform {

namespace {
Console& console() { return current_machine().console(); }
}  // namespace

void clrscr() { console().clear_screen(); }
void gotoxy(int column, int row) { console().place_cursor(column, row); }
int wherex() { return console().cursor_column(); }
int wherey() { return console().cursor_row(); }
void putch(uint8_t code) { console().put_char(code); }
void cputs(const char* text) { console().put_string(text); }
int cprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char buffer[512];
  // vsnprintf returns the full length even when it truncates. Only the first 511 characters reach
  // the console, but the full count is returned: a 600-character expansion prints 511 and returns
  // 600.
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return n;
  console().put_string(std::string_view(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1)));
  return n;
}
void textattr(uint8_t attribute) { console().set_attribute(attribute); }
TextInfo gettextinfo() { return console().text_info(); }
void gettext(int left, int top, int right, int bottom, uint16_t buffer) {
  console().save_rect(left, top, right, bottom, buffer);
}
void puttext(int left, int top, int right, int bottom, uint16_t buffer) {
  console().restore_rect(left, top, right, bottom, buffer);
}
// Only the low byte of the key word is kept.
int getch() { return console().read_key() & 0xFF; }

void std_puts(const char* text) {
  console().write_stdout(text);
  console().write_stdout("\n");
}

void std_perror(const char* text) {
  std::string line = text;
  line += ": ";
  line += current_machine().last_error();
  line += "\n";
  console().write_stderr(line);
}

}  // namespace platform
