// A Microsoft-compatible mouse driver on int 33h: functions 0 reset, 1 show,
// 2 hide, 3 get state, 4 set position, 0Bh read motion counters.  The host
// feeds it the pointer position, the buttons and motion in mickeys.
#pragma once

#include <cstdint>

#include "platform/machine/config.h"
#include "platform/machine/signals.h"
#include "platform/shared/regs.h"

namespace platform {

class MouseDriver {
 public:
  // The driver's segment, written into the vector of int 33h when installed.
  static constexpr uint16_t kDriverSegment = 0xC800;
  static constexpr int kVirtualWidth = 640;
  static constexpr int kVirtualHeight = 200;

  // A reset reports a mouse only with `setup` present; `signals` hears of
  // every change to the pointer shown and of each wait for the mouse.
  MouseDriver(MachineSignals& signals, MouseSetup setup);
  void call(Regs& regs);

  // Host side.
  void host_move_to(int x, int y);  // virtual-screen pixels, clamped
  void host_set_buttons(uint16_t buttons);  // bit 0 left, bit 1 right, bit 2 middle
  void host_add_motion(int dx, int dy);     // mickeys

  // Observers, for hosts and tests.
  int x() const { return x_; }
  int y() const { return y_; }
  uint16_t buttons() const { return buttons_; }
  int visibility() const { return visibility_; }
  bool pointer_shown() const { return visibility_ == 0; }

 private:
  void reset(Regs& regs);
  void show();
  void hide();
  void get_state(Regs& regs);
  void set_position(int16_t x, int16_t y);
  void read_motion(Regs& regs);

  MachineSignals& signals_;
  MouseSetup setup_ = MouseSetup::present;
  int x_ = 0;
  int y_ = 0;
  uint16_t buttons_ = 0;
  int visibility_ = -1;
  int32_t motion_x_ = 0;
  int32_t motion_y_ = 0;
};

}  // namespace platform
