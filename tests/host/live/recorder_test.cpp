// The recorder on a fresh machine, driven by a live session with a fake
// front end: what the session gives the devices becomes the script's steps,
// each picture a `wait` as long as it was shown, taken once the program has
// settled and placed before the inputs it had not yet read.
#include "host/live/recorder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/shared/pc_input.h"

namespace {

using host::live::LiveEvent;
using host::live::Point;
using host::live::Recorder;
using platform::InputRequest;
using platform::MouseButton;
using Clock = std::chrono::steady_clock;

// The test's clock starts now, so that the session's pacer, which reads the
// real clock, finds every present recent.
Clock::time_point at(int64_t ms) {
  static const Clock::time_point start = Clock::now();
  return start + std::chrono::milliseconds(ms);
}

// Events taken at once; a present happens when the test asks for one.
class FakeFrontEnd : public host::live::FrontEnd {
 public:
  std::deque<LiveEvent> events;
  int64_t now_ms = 0;

  std::optional<bool> next_is_button() override {
    if (events.empty()) return std::nullopt;
    return events.front().kind == LiveEvent::Kind::button;
  }
  std::optional<LiveEvent> take(platform::Machine&) override {
    LiveEvent event = events.front();
    events.pop_front();
    return event;
  }
  void wait(std::optional<std::chrono::milliseconds>) override {}
  Clock::time_point present(platform::Machine&, std::optional<Clock::time_point>) override { return at(now_ms); }
};

LiveEvent motion(int dx, int dy, std::optional<Point> pointer = std::nullopt) {
  return {.kind = LiveEvent::Kind::motion, .mickeys = {dx, dy}, .pointer = pointer};
}
LiveEvent button(MouseButton which, bool pressed, std::optional<Point> pointer = std::nullopt) {
  return {.kind = LiveEvent::Kind::button, .pointer = pointer, .button = platform::bit(which), .pressed = pressed};
}

struct Fixture {
  platform::Machine machine;
  FakeFrontEnd front;
  // A refresh so slow that the session presents only when told to.
  host::live::LiveSession session{front, {.refresh_hz = 1e-6}};
  Recorder recorder{[this] { return at(front.now_ms); }};
  std::vector<int64_t> frames;  // the times the recording's pictures were given at

  Fixture() {
    session.present(machine);
    session.set_observer(&recorder);
  }
  void request(InputRequest what, std::vector<LiveEvent> events = {}, std::optional<int64_t> now_ms = {}) {
    if (now_ms) front.now_ms = *now_ms;
    front.events.assign(events.begin(), events.end());
    session.on_input_request(machine, what);
  }
  void present_at(int64_t ms) {
    front.now_ms = ms;
    session.present(machine);
  }
  void start_at(int64_t ms) {
    recorder.start(machine, at(ms), "# head\n", [this](platform::Machine&, int64_t t) { frames.push_back(t); });
  }
};

// A group is a state request and the motion requests after it: its motion is
// one step, as the program read it, then where the pointer ended.  A
// picture shown while the program was given something at the request
// before, or at a motion request, is taken at the first request after one
// given nothing.
TEST(recorder, groups_pictures_and_waits_make_the_script) {
  Fixture f;
  f.start_at(1000);
  f.request(InputRequest::mouse_state, {motion(2, 1, Point{8, 16}), motion(3, 0, Point{8, 16})});
  f.present_at(1040);  // the program has not yet read the group being given
  f.request(InputRequest::mouse_motion, {motion(1, 1, Point{16, 16})});
  f.present_at(1045);  // it has read the group's buttons: taken later
  f.request(InputRequest::mouse_state, {button(MouseButton::left, true, Point{16, 16})});
  f.request(InputRequest::mouse_state, {button(MouseButton::left, false)});
  f.present_at(1075);  // not settled: taken later
  f.request(InputRequest::mouse_state, {}, 1080);
  f.request(InputRequest::mouse_state, {}, 1090);
  f.request(InputRequest::mouse_state, {button(MouseButton::right, true, Point{16, 16})});
  const std::optional<Recorder::Stopped> stopped = f.recorder.stop(at(1300));
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->script,
            "# head\n"
            "wait 40\n"
            "wait 50\n"
            "motion 6 2\npixel 16 16\n"
            "press left\n"
            "release left\n"
            "wait 210\n"
            "press right\n");
  EXPECT_EQ(stopped->end_ms, 300);
  EXPECT_EQ(f.frames, (std::vector<int64_t>{0, 40, 90}));
  EXPECT_FALSE(f.recorder.recording());
}

// A recording begun later still starts where the session did: what came
// before is there, untimed, and only the recording's pictures have waits.
// The session's own script runs alongside, timed from its start.
TEST(recorder, a_later_recording_holds_the_session_before_it) {
  Fixture f;
  f.recorder.start_session(at(0), "# session\n");
  f.request(InputRequest::mouse_state, {button(MouseButton::left, true, Point{96, 96})});
  f.present_at(10);
  f.request(InputRequest::mouse_state, {button(MouseButton::left, false)});
  f.request(InputRequest::key, {{.kind = LiveEvent::Kind::key, .key = 0x011B}});
  f.present_at(30);
  f.start_at(50);
  f.request(InputRequest::mouse_state, {motion(-4, 0)});
  f.request(InputRequest::mouse_state);
  f.present_at(70);
  f.request(InputRequest::mouse_state, {}, 80);  // settled: both take their picture
  const std::optional<Recorder::Stopped> stopped = f.recorder.stop(at(100));
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->script, "# head\npixel 96 96\npress left\nrelease left\nkey\nmotion -4 0\nwait 20\n");
  EXPECT_EQ(f.recorder.stop_session(at(200)),
            "# session\nwait 70\npixel 96 96\npress left\nrelease left\nkey\nmotion -4 0\nwait 120\n");
}

// A key request takes a click as a key; a press that only takes the mouse
// back reaches nobody, and so is not written.
TEST(recorder, what_the_program_did_not_see_is_not_written) {
  Fixture f;
  f.start_at(0);
  f.request(InputRequest::key, {button(MouseButton::left, true), button(MouseButton::left, false)});
  LiveEvent unseen = button(MouseButton::left, true);
  unseen.unseen = true;
  f.request(InputRequest::mouse_state, {unseen});
  f.request(InputRequest::mouse_state, {motion(0, 0)});
  const std::optional<Recorder::Stopped> stopped = f.recorder.stop(at(5));
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->script, "# head\nwait 5\nkey\n");
}

// Long pictures and large motions are split to what a script line holds;
// a picture shown within the same millisecond still has its wait.
TEST(recorder, long_waits_and_large_motions_are_split) {
  Fixture f;
  f.start_at(0);
  f.request(InputRequest::mouse_state, {motion(1'500'000, -10)});
  f.present_at(0);
  f.request(InputRequest::mouse_state);
  const std::optional<Recorder::Stopped> stopped = f.recorder.stop(at(1'300'000));
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->script,
            "# head\nwait 0\nwait 600000\nwait 600000\nwait 100000\nmotion 1000000 -10\nmotion 500000 0\n");
  EXPECT_FALSE(f.recorder.stop(at(1'300'001)));
}

}  // namespace
