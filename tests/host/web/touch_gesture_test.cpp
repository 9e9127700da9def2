/*
 * Tests TouchGesture, which turns touch calls (began, moved, ended, each with a finger id, a
 * position and the canvas size) into PageEvents of button presses, releases and relative motion.
 * The gesture keeps state from one call to the next, so each test drives a single gesture, and the
 * order of calls is part of what is checked. seen() reduces each event to a letter and two
 * numbers, and append() gathers them across calls, so a whole sequence is compared in one
 * expectation. The cases cover a one-finger tap, a slide, a two-finger tap, a far two-finger slide
 * and ends for unknown fingers.
 */
#include "host/web/touch_gesture.h"

#include <gtest/gtest.h>

#include <vector>

namespace host::web {
namespace {

// Passed on every call; the first test checks that its width comes back in the event's
// canvas_size.
constexpr live::Point kCanvas{640, 480};

// A compact view of an event: what it is, and where or how far.
struct Seen {
  char what;  // 'm' motion, 'P'/'R' press/release by one finger, 'T'/'U' press/release by a two-finger tap
  // For motion this is the step since the last position; for a press or release it is the place on
  // the canvas.
  int x;
  int y;
  bool operator==(const Seen&) const = default;
};

// Motion events report their moved step, and button events their at position; the source picks
// between the one-finger letters and the two-finger-tap letters.
std::vector<Seen> seen(const std::vector<PageEvent>& events) {
  std::vector<Seen> out;
  for (const PageEvent& e : events) {
    if (e.kind == PageEvent::Kind::motion) {
      out.push_back({'m', e.moved.x, e.moved.y});
    } else {
      const bool tap = e.source == ButtonSource::two_finger_tap;
      out.push_back({e.pressed ? (tap ? 'T' : 'P') : (tap ? 'U' : 'R'), e.at.x, e.at.y});
    }
  }
  return out;
}

// Concatenates in call order, so a test sees which call's events come first.
void append(std::vector<Seen>& all, const std::vector<PageEvent>& events) {
  for (const Seen& s : seen(events)) all.push_back(s);
}

TEST(touch_gesture, one_finger_tap_is_a_left_click_where_it_lands) {
  TouchGesture gesture;
  std::vector<Seen> all;
  append(all, gesture.began({7, {100, 50}}, kCanvas));
  append(all, gesture.ended({7, {100, 50}}, kCanvas));
  EXPECT_EQ(all, (std::vector<Seen>{{'P', 100, 50}, {'R', 100, 50}}));
  // A new touch after a full tap starts a new left press, carrying button bit 0x1 and the canvas
  // it was given.
  const auto events = gesture.began({8, {10, 20}}, kCanvas);
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].button_bit, 0x1);
  EXPECT_EQ(events[0].canvas_size.x, 640);
}

TEST(touch_gesture, one_finger_slide_is_motion_by_each_step) {
  TouchGesture gesture;
  std::vector<Seen> all;
  append(all, gesture.began({1, {100, 100}}, kCanvas));
  append(all, gesture.moved({1, {130, 90}}, kCanvas));
  append(all, gesture.moved({1, {130, 90}}, kCanvas));  // no step, no motion
  append(all, gesture.moved({1, {120, 95}}, kCanvas));
  append(all, gesture.ended({1, {120, 95}}, kCanvas));
  // Each motion is the difference from the previous position: (130-100, 90-100) = (30, -10), then
  // (120-130, 95-90) = (-10, 5).
  EXPECT_EQ(all, (std::vector<Seen>{{'P', 100, 100}, {'m', 30, -10}, {'m', -10, 5}, {'R', 120, 95}}));
}

TEST(touch_gesture, two_fingers_tapping_together_make_one_click_when_both_have_lifted) {
  TouchGesture gesture;
  std::vector<Seen> all;
  append(all, gesture.began({1, {100, 100}}, kCanvas));
  append(all, gesture.began({2, {200, 100}}, kCanvas));
  append(all, gesture.moved({2, {260, 100}}, kCanvas));  // the second finger never turns
  append(all, gesture.moved({1, {104, 100}}, kCanvas));  // nor the first while the second is down
  append(all, gesture.ended({1, {104, 100}}, kCanvas));
  append(all, gesture.ended({2, {260, 100}}, kCanvas));
  // The first finger's press is released at that finger's last spot, and the tap's press and
  // release both land at that same spot (104, 100), not at the second finger's 260.
  EXPECT_EQ(all, (std::vector<Seen>{{'P', 100, 100}, {'R', 104, 100}, {'T', 104, 100}, {'U', 104, 100}}));
}

TEST(touch_gesture, two_fingers_that_slide_far_make_no_click) {
  TouchGesture gesture;
  std::vector<Seen> all;
  // Only the final end is recorded: after the fingers moved 60 rows apart, the sequence holds just
  // the first finger's release at its new place, with no tap.
  gesture.began({1, {100, 100}}, kCanvas);
  gesture.began({2, {200, 100}}, kCanvas);
  gesture.moved({1, {100, 160}}, kCanvas);
  gesture.ended({2, {200, 160}}, kCanvas);
  append(all, gesture.ended({1, {100, 160}}, kCanvas));
  EXPECT_EQ(all, (std::vector<Seen>{{'R', 100, 160}}));
  // The next single finger starts afresh.
  append(all, gesture.began({3, {5, 5}}, kCanvas));
  append(all, gesture.ended({3, {5, 5}}, kCanvas));
  EXPECT_EQ(all, (std::vector<Seen>{{'R', 100, 160}, {'P', 5, 5}, {'R', 5, 5}}));
}

TEST(touch_gesture, stray_ends_are_harmless) {
  TouchGesture gesture;
  // An end or a move for a finger id that never began yields no events and leaves the gesture
  // ready for a normal press.
  EXPECT_TRUE(gesture.ended({9, {1, 1}}, kCanvas).empty());
  EXPECT_TRUE(gesture.moved({9, {1, 1}}, kCanvas).empty());
  EXPECT_EQ(seen(gesture.began({1, {3, 4}}, kCanvas)), (std::vector<Seen>{{'P', 3, 4}}));
}

}  // namespace
}  // namespace host::web
