/*
 * Builds lists of mouse gestures that click the options screen's spots or turn the model, and
 * replays one gesture at a time into the machine's mouse. click_spot finds the spot's text cell in
 * kOptionSpots, moves the pointer to that cell's pixel and then adds a press and a release through
 * click_in_place. click_adapter takes the same path, using the adapter's profile id as the spot.
 * In apply, press and release set or clear only their own bits, so other buttons stay held.
 */
#include "host/driver/option_clicks.h"

#include <cstddef>

#include "core/option_records.h"
#include "platform/machine/mouse_driver.h"
#include "platform/shared/pc_input.h"
#include "platform/shared/text_screen.h"

namespace host::driver {

namespace {

constexpr uint16_t kLeft = platform::bit(platform::MouseButton::left);

}  // namespace

void click_spot(Gestures& gestures, int16_t spot) {
  // `spot` must be a valid index into kOptionSpots; column and row are text cells, turned into
  // mouse pixels below.
  const korvantise::OptionSpot& cell = korvantise::kOptionSpots[static_cast<size_t>(spot)];
  gestures.push_back({.kind = Gesture::Kind::move,
                      .x = platform::mouse_pixel_of_cell(cell.column),
                      .y = platform::mouse_pixel_of_cell(cell.row)});
  click_in_place(gestures);
}

// An adapter's spot on the options screen is its profile id.
void click_adapter(Gestures& gestures, korvantise::Adapter adapter) {
  click_spot(gestures, korvantise::profile_id(adapter));
}

void click_in_place(Gestures& gestures) {
  gestures.push_back({.kind = Gesture::Kind::press, .buttons = kLeft});
  gestures.push_back({.kind = Gesture::Kind::release, .buttons = kLeft});
}

// Motion is relative: the mickeys are added to the driver's motion counters, not used as a
// position.
void turn(Gestures& gestures, int dx_mickeys, int dy_mickeys) {
  gestures.push_back({.kind = Gesture::Kind::motion, .x = dx_mickeys, .y = dy_mickeys});
}

void apply(platform::Machine& machine, const Gesture& gesture) {
  platform::MouseDriver& mouse = machine.mouse();
  switch (gesture.kind) {
    case Gesture::Kind::move: mouse.host_move_to(gesture.x, gesture.y); break;
    case Gesture::Kind::press: mouse.host_set_buttons(static_cast<uint16_t>(mouse.buttons() | gesture.buttons)); break;
    case Gesture::Kind::release:
      mouse.host_set_buttons(static_cast<uint16_t>(mouse.buttons() & ~gesture.buttons));
      break;
    case Gesture::Kind::motion: mouse.host_add_motion(gesture.x, gesture.y); break;
  }
}

}  // namespace host::driver
