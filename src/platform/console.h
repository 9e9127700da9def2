// The text console over the 80 x 25 colour text screen at B800h, with the
// conio-style operations the program uses, and standard output and standard
// error as the console device.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

class Machine;

struct TextInfo {
  uint8_t attribute = 0x07;
  uint8_t column = 1;  // 1-based
  uint8_t row = 1;
};

class Console {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  explicit Console(Machine& machine);

  void clear_screen();
  void place_cursor(int column, int row);
  int cursor_column() const { return column_; }
  int cursor_row() const { return row_; }
  void put_char(uint8_t code);
  void put_string(std::string_view text);
  void set_attribute(uint8_t attribute) { attribute_ = attribute; }
  uint8_t attribute() const { return attribute_; }
  TextInfo text_info() const;
  // Rectangles are 1-based and inclusive; the buffer is in the program's
  // data segment (a near offset), 2 bytes a cell.
  void save_rect(int left, int top, int right, int bottom, uint16_t buffer);
  void restore_rect(int left, int top, int right, int bottom, uint16_t buffer);
  uint16_t read_key();

  // The console device behind standard output and standard error.
  void write_stdout(std::string_view text);
  void write_stderr(std::string_view text);

 private:
  Machine& machine_;
  uint8_t attribute_ = 0x07;
  int column_ = 1;
  int row_ = 1;
};

}  // namespace platform
