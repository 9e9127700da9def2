/*
 * Each call fills the video BIOS registers and raises interrupt 10h. detect_adapter answers from
 * the machine's configured card instead.
 */
#include "platform/dos/bios.h"

#include "platform/machine/machine.h"
#include "platform/dos/pc.h"

namespace platform {

namespace {
// Registers that are not given are zero.
void video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Regs regs;
  regs.ax = ax;
  regs.bx = bx;
  regs.cx = cx;
  regs.dx = dx;
  int86(0x10, regs);
}
}  // namespace

// AH carries the function number and AL its argument, as the video BIOS expects.
void bios_set_mode(uint8_t mode) { video(Regs::pack(0x00, mode)); }
void bios_set_cursor(uint8_t page, uint8_t row, uint8_t column) {
  // BH holds the page, DH the row and DL the column.
  video(0x0200, Regs::pack(page, 0), 0, Regs::pack(row, column));
}
void bios_select_page(uint8_t page) { video(Regs::pack(0x05, page)); }
// CH and CL give the top-left corner, DH and DL the bottom-right.
void bios_scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  video(Regs::pack(0x06, lines), Regs::pack(attribute, 0), Regs::pack(top, left), Regs::pack(bottom, right));
}
void bios_teletype(uint8_t character, uint8_t page, uint8_t color) {
  video(Regs::pack(0x0E, character), Regs::pack(page, color));
}

DetectedAdapter detect_adapter() {
  switch (current_machine().config().card) {
    case Card::vga: return {kDriverVga, 2};
    case Card::ega: return {kDriverEga, 1};
    case Card::cga: return {kDriverCga, 4};
    case Card::hercules: return {kDriverHercules, 0};
    case Card::none: return {kDriverNotFound, 0};
  }
  // Reached only for a card value outside the listed ones.
  return {kDriverNotFound, 0};
}

}  // namespace platform
