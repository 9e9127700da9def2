#include "platform/dos/conio.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/machine/console.h"
#include "platform/machine/dos_state.h"
#include "platform/machine/machine.h"

namespace platform {

namespace {

Console& console() { return current_machine().console(); }

// A line on standard error.  A translator's message that ends it (a
// program prints DOS's last error after words of its own) is broken
// between words on the screen.
void error_line(const std::string& line) {
  const Dos& dos = current_machine().dos();
  const std::string& message = dos.last_error();
  if (!dos.last_error_is_translation() || message.empty() || !line.ends_with(message)) {
    console().write_stderr(line + '\n');
    return;
  }
  console().write_stderr(std::string_view(line).substr(0, line.size() - message.size()));
  console().write_stderr_broken(message);
  console().write_stderr("\n");
}

// vsnprintf into a buffer of the size the expansion needs.
int format_into(std::string& out, const char* format, va_list args) {
  char small[256];
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
    out.assign(small, static_cast<size_t>(n));
  } else if (n >= 0) {
    std::vector<char> large(static_cast<size_t>(n) + 1);
    n = std::vsnprintf(large.data(), large.size(), format, again);
    if (n >= 0) out.assign(large.data(), static_cast<size_t>(n));
  }
  va_end(again);
  return n;
}

}  // namespace

void clrscr() { console().clear_screen(); }
void gotoxy(int column, int row) { console().place_cursor(column, row); }
int wherex() { return console().cursor_column(); }
int wherey() { return console().cursor_row(); }
void putch(uint8_t code) { console().put_char(code); }
void cputs(const char* text) {
  if (text) console().put_string(text);
}

int cprintf(const char* format, ...) {
  if (!format) return -1;
  std::string text;
  va_list args;
  va_start(args, format);
  int n = format_into(text, format, args);
  va_end(args);
  if (n >= 0) console().put_string(text);
  return n;
}

void textattr(uint8_t attribute) { console().set_attribute(attribute); }
TextInfo gettextinfo() { return console().text_info(); }
int gettext(int left, int top, int right, int bottom, uint16_t buffer) {
  return console().save_rect(left, top, right, bottom, buffer) ? 1 : 0;
}
int puttext(int left, int top, int right, int bottom, uint16_t buffer) {
  return console().restore_rect(left, top, right, bottom, buffer) ? 1 : 0;
}
int getch() { return console().read_char(); }

void std_puts(const char* text) {
  std::string line = text ? text : "";
  line += '\n';
  console().write_stdout(line);
}

void std_eputs(const char* text) { error_line(text ? text : ""); }

// As perror: without a text of its own the line is the message alone.
void std_perror(const char* text) {
  std::string line;
  if (text && *text) {
    line = text;
    line += ": ";
  }
  error_line(line + current_machine().dos().last_error());
}

}  // namespace platform
