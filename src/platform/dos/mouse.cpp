/*
 * Wraps mouse driver functions as int 33h calls made through int86: each puts the function number
 * in AX, and CX and DX where given, then reads the results back from the returned registers.
 */
#include "platform/dos/mouse.h"

#include "platform/dos/pc.h"

namespace platform {

namespace {
Regs call(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
  Regs regs;
  regs.ax = function;
  regs.cx = cx;
  regs.dx = dx;
  int86(0x33, regs);
  return regs;
}
}  // namespace

int16_t mouse_reset() { return static_cast<int16_t>(call(0x0000).ax); }
void mouse_show() { call(0x0001); }
void mouse_hide() { call(0x0002); }
MouseState mouse_state() {
  Regs r = call(0x0003);
  // BX is returned as the button bits unchanged, while CX and DX are reinterpreted as signed
  // coordinates.
  return {r.bx, static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx)};
}
void mouse_set_position(int16_t x, int16_t y) {
  call(0x0004, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}
MouseMotion mouse_motion() {
  Regs r = call(0x000B);
  return {static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx)};
}

}  // namespace platform
