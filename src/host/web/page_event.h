// One input event of the page, as the event handlers hand it to the page's
// host: the browser's mouse, key and touch events all become these.  Kept
// apart from the host so that the touch gestures can be tested anywhere.
#pragma once

#include <cstdint>

#include "host/live/screen_fit.h"

namespace host::web {

// Who pressed a button: the mouse, or a touch whose meaning depends on the
// screen the program shows when it takes the event.
enum class ButtonSource {
  mouse,
  finger,         // a one-finger touch: a click where it lands, on text screens only
  two_finger_tap  // a mouse button during a viewing run, where a finger turns the model
};

struct PageEvent {
  // record: start or stop a recording, where the session is at a request
  // (the record button, Shift+F12).
  enum class Kind { motion, button, key, record };
  Kind kind = Kind::motion;
  live::Point at{};                // motion, button: CSS pixels from the canvas's corner
  live::Point canvas_size{};       // the canvas's CSS size when the event came
  live::Point moved{};             // motion: CSS pixels since the last motion
  std::uint16_t button_bit = 0;      // button: a platform::MouseButton bit
  bool pressed = false;
  bool over_canvas = true;           // button: pressed or let go over the canvas
  ButtonSource source = ButtonSource::mouse;
  std::uint16_t key = 0;             // key: the BIOS key word
};

}  // namespace host::web
