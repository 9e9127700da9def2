/*
 * Serves the int 33h mouse calls: call picks a function by AX, while the host separately moves the
 * pointer, sets the buttons and adds motion. The pointer is drawn only while visibility_ is 0, and
 * MachineSignals::touch_picture fires whenever that drawn pointer appears, vanishes or moves.
 * get_state and read_motion first ask the host for input, then report what the host has fed in.
 */
#include "platform/machine/mouse_driver.h"

#include <algorithm>
#include <cstdint>

#include "platform/shared/pc_input.h"


namespace platform {

namespace {

// Reports the accumulated motion saturated to a signed word and clears it. For example, 40000
// mickeys read as 32767 and the excess is dropped.
int16_t take_counter(int32_t& counter) {
  int32_t value = std::clamp<int32_t>(counter, INT16_MIN, INT16_MAX);
  counter = 0;
  return static_cast<int16_t>(value);
}

}  // namespace

MouseDriver::MouseDriver(MachineSignals& signals, MouseSetup setup) : signals_(signals), setup_(setup) {}

void MouseDriver::call(Regs& regs) {
  switch (regs.ax) {
    case 0x0000: reset(regs); break;
    case 0x0001: show(); break;
    case 0x0002: hide(); break;
    case 0x0003: get_state(regs); break;
    case 0x0004: set_position(static_cast<int16_t>(regs.cx), static_cast<int16_t>(regs.dx)); break;
    case 0x000B: read_motion(regs); break;
    default: break;
  }
}

void MouseDriver::reset(Regs& regs) {
  bool present = setup_ == MouseSetup::present;
  // A reset always hides the pointer, so the picture changes only if it was shown.
  if (visibility_ == 0) signals_.touch_picture();
  visibility_ = -1;
  x_ = kVirtualWidth / 2;
  y_ = kVirtualHeight / 2;
  motion_x_ = motion_y_ = 0;
  // AX FFFFh says a mouse is installed and BX gives its button count; without one both are 0.
  regs.ax = present ? 0xFFFF : 0x0000;
  regs.bx = present ? 3 : 0;
}

void MouseDriver::show() {
  // Shows never nest: a visible pointer stays at 0.
  if (visibility_ < 0 && ++visibility_ == 0) signals_.touch_picture();
}

void MouseDriver::hide() {
  // The driver keeps the count in a signed word; it stops at its floor.
  if (visibility_ == INT16_MIN) return;
  // Post-decrement: only the step from 0 to -1 removes a drawn pointer.
  if (visibility_-- == 0) signals_.touch_picture();
}

void MouseDriver::get_state(Regs& regs) {
  // The host answers first, so the values below are those it has just set.
  signals_.request_input(InputRequest::mouse_state);
  regs.bx = buttons_;
  regs.cx = static_cast<uint16_t>(x_);
  regs.dx = static_cast<uint16_t>(y_);
}

void MouseDriver::set_position(int16_t x, int16_t y) {
  host_move_to(x, y);
}

void MouseDriver::read_motion(Regs& regs) {
  signals_.request_input(InputRequest::mouse_motion);
  // The cast keeps two's complement, so -5 leaves CX = FFFBh.
  regs.cx = static_cast<uint16_t>(take_counter(motion_x_));
  regs.dx = static_cast<uint16_t>(take_counter(motion_y_));
}

void MouseDriver::host_move_to(int x, int y) {
  x = std::clamp(x, 0, kVirtualWidth - 1);
  y = std::clamp(y, 0, kVirtualHeight - 1);
  // An unchanged position neither stores nor redraws anything.
  if (x == x_ && y == y_) return;
  x_ = x;
  y_ = y;
  if (pointer_shown()) signals_.touch_picture();
}

// Unknown bits are dropped: 0Fh is stored as 07h.
void MouseDriver::host_set_buttons(uint16_t buttons) { buttons_ = buttons & kAllMouseButtons; }

void MouseDriver::host_add_motion(int dx, int dy) {
  // The running totals saturate at half the int32 range instead of wrapping.
  motion_x_ = std::clamp<int32_t>(motion_x_ + dx, INT32_MIN / 2, INT32_MAX / 2);
  motion_y_ = std::clamp<int32_t>(motion_y_ + dy, INT32_MIN / 2, INT32_MAX / 2);
}

}  // namespace platform
