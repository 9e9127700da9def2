// The live session the window and the page run, driven by a fake front end
// on a fresh machine: which events reach the program at which request, and
// what a change of screen does to the buttons held.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "host/live/live_session.h"
#include "platform/machine/color_card.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"
#include "platform/shared/pc_input.h"

namespace {

using host::live::LiveEvent;
using platform::InputRequest;
using platform::MouseButton;

class FakeFrontEnd : public host::live::FrontEnd {
 public:
  std::deque<LiveEvent> events;
  int presents = 0;
  int waits = 0;
  std::optional<bool> last_screen_change;

  std::optional<bool> next_is_button() override {
    if (events.empty()) return std::nullopt;
    return events.front().kind == LiveEvent::Kind::button;
  }
  std::optional<LiveEvent> take(platform::Machine&) override {
    LiveEvent event = events.front();
    events.pop_front();
    return event;
  }
  void wait(std::optional<std::chrono::milliseconds>) override { ++waits; }
  Clock::time_point present(platform::Machine&, std::optional<Clock::time_point>) override {
    ++presents;
    return Clock::now();
  }
  void screen_changed(platform::Machine&, bool graphics) override { last_screen_change = graphics; }
};

LiveEvent button(MouseButton which, bool pressed, std::optional<host::live::Point> at = std::nullopt) {
  return {.kind = LiveEvent::Kind::button, .pointer = at, .button = platform::bit(which), .pressed = pressed};
}

struct Fixture {
  platform::Machine machine;
  FakeFrontEnd front;
  host::live::LiveSession session{front, {}};
  void request(InputRequest what) { session.on_input_request(machine, what); }
  uint16_t buttons() { return machine.mouse().buttons(); }
};

// A click whose press and release arrive together is polled down, then up:
// the release waits, and the session does not sleep while it waits.
TEST(live_session, release_waits_for_the_state_poll_after_the_press) {
  Fixture f;
  f.front.events = {button(MouseButton::left, true), button(MouseButton::left, false)};
  f.request(InputRequest::mouse_motion);
  EXPECT_EQ(f.buttons(), 0x1);
  EXPECT_EQ(f.front.events.size(), 1u);
  f.request(InputRequest::mouse_state);  // still the press: the poll reads it after this request
  EXPECT_EQ(f.buttons(), 0x1);
  f.request(InputRequest::mouse_state);
  EXPECT_EQ(f.buttons(), 0x0);
  EXPECT_TRUE(f.front.events.empty());
}

TEST(live_session, motion_and_keys_reach_the_devices_and_text_screens_take_the_pointer) {
  Fixture f;
  f.front.events = {{.kind = LiveEvent::Kind::motion, .mickeys = {3, -2}, .pointer = host::live::Point{100, 50}},
                    {.kind = LiveEvent::Kind::key, .key = 0x1E61}};
  f.request(InputRequest::mouse_state);
  EXPECT_EQ(f.machine.mouse().x(), 100);
  EXPECT_EQ(f.machine.mouse().y(), 50);
  ASSERT_TRUE(f.machine.keyboard().has_key());
  EXPECT_EQ(f.machine.keyboard().read(), 0x1E61);
}

// A wait for a key is answered by a press, as Enter; the press itself stays
// out of the mouse until let go.  A press that only took the mouse back
// reaches nothing.
TEST(live_session, a_press_answers_a_wait_for_a_key_and_unseen_presses_reach_nothing) {
  Fixture f;
  f.front.events = {button(MouseButton::left, true)};
  f.request(InputRequest::key);
  ASSERT_TRUE(f.machine.keyboard().has_key());
  EXPECT_EQ(f.machine.keyboard().read(), platform::kEnterKey);
  EXPECT_EQ(f.buttons(), 0x0);
  f.front.events = {button(MouseButton::left, false)};
  f.request(InputRequest::mouse_state);
  EXPECT_FALSE(f.machine.keyboard().has_key());

  LiveEvent take_back = button(MouseButton::right, true);
  take_back.unseen = true;
  f.front.events = {take_back};
  f.request(InputRequest::mouse_state);
  EXPECT_EQ(f.buttons(), 0x0);
  EXPECT_FALSE(f.machine.keyboard().has_key());
}

// The button held when the screen turns to graphics is left out until it is
// let go; in graphics the pointer no longer follows the front end's pointer.
TEST(live_session, screen_change_masks_held_buttons_and_stops_pointer_following) {
  Fixture f;
  f.front.events = {button(MouseButton::left, true)};
  f.request(InputRequest::mouse_state);
  EXPECT_EQ(f.buttons(), 0x1);
  EXPECT_FALSE(f.front.last_screen_change.has_value());
  f.machine.color_card().set_mode(0x04);
  f.request(InputRequest::mouse_state);
  EXPECT_EQ(f.front.last_screen_change, std::optional(true));
  EXPECT_TRUE(f.session.graphics());
  EXPECT_EQ(f.buttons(), 0x0);
  f.front.events = {button(MouseButton::left, false, host::live::Point{300, 100})};
  f.request(InputRequest::mouse_state);
  f.front.events = {button(MouseButton::left, true, host::live::Point{300, 100})};
  f.request(InputRequest::mouse_state);
  EXPECT_EQ(f.buttons(), 0x1);
  EXPECT_NE(f.machine.mouse().x(), 300);
}

// Polls that bring nothing new let the front end wait; the first picture is
// presented at once.
TEST(live_session, quiet_polls_wait_and_the_first_picture_is_presented) {
  Fixture f;
  f.request(InputRequest::mouse_state);
  EXPECT_EQ(f.front.presents, 1);
  for (int i = 0; i < 3; ++i) f.request(InputRequest::mouse_state);
  EXPECT_GE(f.front.waits, 1);
  const int waits = f.front.waits;
  f.front.events = {button(MouseButton::left, true)};
  f.request(InputRequest::mouse_state);
  EXPECT_EQ(f.front.waits, waits);
}

}  // namespace
