// The program's calls into the mouse driver (int 33h).
#pragma once

#include <cstdint>

namespace platform {

struct MouseState {
  uint16_t buttons = 0;
  int16_t x = 0;
  int16_t y = 0;
};

struct MouseMotion {
  int16_t dx = 0;
  int16_t dy = 0;
};

int16_t mouse_reset();                       // function 0: status, 0 = no mouse
void mouse_show();                           // function 1
void mouse_hide();                           // function 2
MouseState mouse_state();                    // function 3
void mouse_set_position(int16_t x, int16_t y);  // function 4
MouseMotion mouse_motion();                  // function 0Bh

}  // namespace platform
