// Driving the program by hand, as a person would with the mouse: clicks on
// the options screen's spots (read from where the screen puts them), clicks
// that end a viewing run, and motion that turns the model.  --render and
// --thumbnail play these as script steps, and the page's rehearsal straight
// into the machine.
#pragma once

#include <cstdint>
#include <vector>

#include "core/adapter.h"
#include "platform/machine/machine.h"

namespace host::driver {

struct Gesture {
  enum class Kind { move, press, release, motion };
  Kind kind = Kind::move;
  int x = 0;  // move: virtual-screen pixel; motion: mickeys
  int y = 0;
  uint16_t buttons = 0;  // press, release: platform::MouseButton bits
};
using Gestures = std::vector<Gesture>;

// A left click on the options screen's spot `spot` (korvantise::kSpot...).
void click_spot(Gestures& gestures, int16_t spot);
// A left click on an adapter's spot.
void click_adapter(Gestures& gestures, korvantise::Adapter adapter);
// A left click where the pointer is, as ends a viewing run.
void click_in_place(Gestures& gestures);
void turn(Gestures& gestures, int dx_mickeys, int dy_mickeys);

// Hands one gesture to the machine's mouse.
void apply(platform::Machine& machine, const Gesture& gesture);

}  // namespace host::driver
