// The video BIOS, software interrupt 10h, for the colour card: 00h set mode,
// 02h set cursor, 03h read cursor, 05h select active page, 06h scroll up
// (text mode), 0Eh teletype, 0Fh read mode.  It keeps its state where the
// BIOS keeps it, in the BIOS data area at 0040h, and holds the 8 x 8 font for
// codes 0 to 127 in the system ROM at F000:FA6Eh.
#pragma once

#include <cstdint>

#include "platform/shared/regs.h"

namespace platform {

class ColorCard;
struct VideoMode;
class Memory;
class PortBus;

class VideoBios {
 public:
  // Puts the machine in its boot state: mode 03h, page 0, all cursors at 0,
  // and the font in the ROM.  The BIOS reaches the colour card through its
  // memory and ports, and sets its mode.
  VideoBios(Memory& memory, PortBus& ports, ColorCard& card);
  void call(Regs& regs);

 private:
  struct Cursor {
    uint8_t row = 0;
    uint8_t column = 0;
  };

  void set_mode(uint8_t mode);
  void set_cursor(uint8_t page, Cursor cursor);
  void read_cursor(Regs& regs);
  void select_page(uint8_t page);
  void scroll_up(const Regs& regs);
  void teletype(uint8_t code, uint8_t page, uint8_t color);
  void read_mode(Regs& regs);

  uint8_t mode() const;
  const VideoMode& row() const;  // the mode byte's row
  int columns() const;
  int pages() const;
  uint8_t active_page() const;
  Cursor cursor(uint8_t page) const;
  void new_line(uint8_t page, Cursor& cursor);

  void scroll_text(uint8_t page, int lines, uint8_t attribute, Cursor top_left, Cursor bottom_right);
  void draw_cell(uint8_t page, Cursor cell, uint8_t code, uint8_t color);
  void draw_text_cell(uint8_t page, Cursor cell, uint8_t code);
  void draw_plane_cell(uint8_t page, Cursor cell, uint8_t code, uint8_t color);
  void draw_cga_cell(Cursor cell, uint8_t code, uint8_t color);
  void scroll_planes(uint8_t page);
  void scroll_cga();

  void write_register(uint16_t index_port, uint8_t index, uint8_t value);
  uint8_t read8(uint32_t address) const;
  void write8(uint32_t address, uint8_t value);

  Memory& memory_;
  PortBus& ports_;
  ColorCard& card_;
};

}  // namespace platform
