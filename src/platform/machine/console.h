// The text console over the 80 x 25 colour text screen at B800h, with the
// conio-style operations the program uses, and standard output and standard
// error as the console device.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "platform/shared/text_info.h"
#include "platform/shared/text_screen.h"
#include "platform/shared/video_memory.h"

namespace platform {

class Keyboard;
class Memory;

// Where the console device's text goes besides the screen, as UTF-8 (null:
// nowhere): MachineConfig::stdout_copy and stderr_copy.
struct ConsoleCopies {
  std::ostream* stdout_copy = nullptr;
  std::ostream* stderr_copy = nullptr;
};

class Console {
 public:
  // Page 0 of the colour text screen, at kColorTextBase, is 2 bytes a cell
  // (character, attribute).

  // Takes over the cursor and attribute the BIOS left on the screen.
  Console(Memory& memory, Keyboard& keyboard, ConsoleCopies copies);

  void clear_screen();
  // Coordinates off the screen are ignored, as conio ignores them.
  void place_cursor(int column, int row);
  int cursor_column() const { return column_; }
  int cursor_row() const { return row_; }
  void put_char(uint8_t code);
  void put_string(std::string_view text);
  void set_attribute(uint8_t attribute) { attribute_ = attribute; }
  uint8_t attribute() const { return attribute_; }
  TextInfo text_info() const;
  // Rectangles are 1-based and inclusive; the buffer is in the program's
  // data segment (a near offset), 2 bytes a cell.  False, and nothing
  // copied, when the rectangle is not on the screen.
  bool save_rect(int left, int top, int right, int bottom, uint16_t buffer);
  bool restore_rect(int left, int top, int right, int bottom, uint16_t buffer);
  // The BIOS key word: scan code in the high byte, character in the low.
  uint16_t read_key();
  // As getch: the character, or 0 and then the scan code of an extended key.
  int read_char();

  // The console device behind standard output and standard error.
  void write_stdout(std::string_view text);
  void write_stderr(std::string_view text);
  // Standard error's text broken on the screen between words where a word
  // would not fit the line, the rest going on from column 1, where a
  // program's lines start; its copy is the text as it is.  For the host's
  // own messages, which a DOS program never had to lay out.
  void write_stderr_broken(std::string_view text);

 private:
  static uint32_t cell_address(int column, int row);
  static bool on_screen(int column, int row);
  static bool valid_rect(int left, int top, int right, int bottom);
  void write_cell(int column, int row, uint8_t code, uint8_t attribute);
  void advance();
  void line_feed();
  void scroll_up();
  void mirror_cursor();
  void echo(std::string_view text);
  void write_device(std::string_view text, std::ostream* copy);
  void copy_out(std::string_view text, std::ostream* copy);

  Memory& memory_;
  Keyboard& keyboard_;
  ConsoleCopies copies_;
  uint8_t attribute_ = 0x07;
  int column_ = 1;
  int row_ = 1;
  int pending_scan_code_ = -1;
};

}  // namespace platform
