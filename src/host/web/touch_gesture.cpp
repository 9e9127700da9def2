#include "host/web/touch_gesture.h"

#include <algorithm>
#include <cstdlib>

#include "platform/shared/pc_input.h"

namespace host::web {

namespace {

// Two fingers that slide further than this (CSS pixels, about a finger's
// width) pinch or scroll rather than tap.
constexpr int kTapTravel_px = 24;

PageEvent button(live::Point at, live::Point canvas_size, bool pressed, ButtonSource source) {
  PageEvent event;
  event.kind = PageEvent::Kind::button;
  event.at = at;
  event.canvas_size = canvas_size;
  event.button_bit = platform::bit(platform::MouseButton::left);
  event.pressed = pressed;
  event.source = source;
  return event;
}

}  // namespace

std::vector<PageEvent> TouchGesture::began(const Touch& touch, live::Point canvas_size) {
  ++fingers_;
  most_fingers_ = std::max(most_fingers_, fingers_);
  if (fingers_ > 1) return {};
  first_id_ = touch.id;
  first_down_ = true;
  last_ = touch.at;
  travel_px_ = 0;
  return {button(touch.at, canvas_size, true, ButtonSource::finger)};
}

// Only the first finger turns the model, and only while it is alone: two
// fingers that land a little apart in time still make a tap, not a turn.
std::vector<PageEvent> TouchGesture::moved(const Touch& touch, live::Point canvas_size) {
  if (!first_down_ || touch.id != first_id_) return {};
  const live::Point step{touch.at.x - last_.x, touch.at.y - last_.y};
  last_ = touch.at;
  travel_px_ += std::abs(step.x) + std::abs(step.y);
  if (fingers_ > 1 || (step.x == 0 && step.y == 0)) return {};
  PageEvent event;
  event.kind = PageEvent::Kind::motion;
  event.at = touch.at;
  event.canvas_size = canvas_size;
  event.moved = step;
  return {event};
}

std::vector<PageEvent> TouchGesture::ended(const Touch& touch, live::Point canvas_size) {
  std::vector<PageEvent> events;
  if (first_down_ && touch.id == first_id_) {
    first_down_ = false;
    events.push_back(button(last_, canvas_size, false, ButtonSource::finger));
  }
  if (fingers_ > 0) --fingers_;
  if (fingers_ > 0) return events;
  if (most_fingers_ >= 2 && travel_px_ <= kTapTravel_px) {
    events.push_back(button(last_, canvas_size, true, ButtonSource::two_finger_tap));
    events.push_back(button(last_, canvas_size, false, ButtonSource::two_finger_tap));
  }
  most_fingers_ = 0;
  return events;
}

}  // namespace host::web
