// What the window and the page share, which needs no display: where the
// picture stands, the mapping onto the driver's virtual screen, when button
// changes reach the program, when to present and when to wait.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "host/live/button_feed.h"
#include "host/live/frame_pacer.h"
#include "host/live/quiet_polls.h"
#include "host/live/screen_fit.h"

namespace {

using host::live::Box;
using host::live::ButtonFeed;
using host::live::FramePacer;
using host::live::Point;
using host::live::QuietPolls;
using platform::InputRequest;

TEST(screen_fit, four_by_three_box_centred_in_any_window) {
  struct Case {
    int width, height;
    Box box;
  };
  const std::vector<Case> cases{
      {640, 480, {0, 0, 640, 480}},     {1920, 1080, {240, 0, 1440, 1080}},
      {800, 1000, {0, 200, 800, 600}},  {1366, 768, {171, 0, 1024, 768}},
      {1, 1, {0, 0, 1, 0}},             {0, 0, {0, 0, 0, 0}},
      {-5, 100, {0, 50, 0, 0}},
  };
  for (const Case& c : cases) {
    Box box = host::live::fit_four_by_three(c.width, c.height);
    EXPECT_EQ(std::tie(box.x, box.y, box.width, box.height),
              std::tie(c.box.x, c.box.y, c.box.width, c.box.height))
        << c.width << " x " << c.height;
  }
}

TEST(screen_fit, window_points_clamp_to_the_virtual_screen) {
  Box box = host::live::fit_four_by_three(1366, 768);  // bars left and right
  struct Case {
    Point window, pixel;
  };
  const std::vector<Case> cases{
      {{171, 0}, {0, 0}},          {{1194, 767}, {639, 199}},  {{0, 400}, {0, 104}},
      {{1365, -50}, {639, 0}},     {{683, 384}, {320, 100}},   {{-100000, 100000}, {0, 199}},
  };
  for (const Case& c : cases) {
    Point pixel = host::live::window_to_virtual(box, c.window);
    EXPECT_EQ(std::tie(pixel.x, pixel.y), std::tie(c.pixel.x, c.pixel.y)) << c.window.x << ", " << c.window.y;
  }
  Point nowhere = host::live::window_to_virtual(Box{}, {10, 10});
  EXPECT_EQ(std::tie(nowhere.x, nowhere.y), std::make_tuple(0, 0));
}

// Where the program puts the pointer on a cell, the window point the host
// warps to lies over that same cell, even in the smallest window, and over
// that very pixel once the picture is as large as the virtual screen.
TEST(screen_fit, warped_pointer_stays_on_its_cell) {
  for (auto [width, height] : {std::pair{320, 240}, std::pair{640, 480}, std::pair{1366, 768}, std::pair{999, 1001}}) {
    Box box = host::live::fit_four_by_three(width, height);
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        Point there = host::live::virtual_to_window(box, {column * 8, row * 8});
        Point back = host::live::window_to_virtual(box, there);
        ASSERT_EQ(std::make_tuple(back.x / 8, back.y / 8), std::make_tuple(column, row))
            << width << " x " << height;
        if (box.width >= 640) {
          ASSERT_EQ(std::make_tuple(back.x, back.y), std::make_tuple(column * 8, row * 8)) << width << " x " << height;
        }
      }
    }
  }
}

TEST(button_feed, a_click_arriving_at_once_is_polled_down_then_up) {
  ButtonFeed feed;
  ASSERT_TRUE(feed.can_take(InputRequest::mouse_motion));
  EXPECT_TRUE(feed.set_held(0x1));
  // Taken at a motion read: the release must wait for a state poll.
  feed.request_done(InputRequest::mouse_motion);
  EXPECT_FALSE(feed.can_take(InputRequest::mouse_motion));
  EXPECT_FALSE(feed.can_take(InputRequest::mouse_state));
  feed.request_done(InputRequest::mouse_state);
  EXPECT_EQ(feed.word(), 0x1);  // what that poll read
  EXPECT_TRUE(feed.can_take(InputRequest::mouse_state));
  EXPECT_TRUE(feed.set_held(0x0));
  feed.request_done(InputRequest::mouse_state);
  EXPECT_EQ(feed.word(), 0x0);
}

TEST(button_feed, key_waits_never_hold_button_events_up) {
  ButtonFeed feed;
  feed.set_held(0x2);
  feed.request_done(InputRequest::key);
  EXPECT_FALSE(feed.can_take(InputRequest::mouse_motion));
  EXPECT_TRUE(feed.can_take(InputRequest::key));
}

TEST(button_feed, button_held_through_a_screen_change_counts_after_release) {
  ButtonFeed feed;
  feed.set_held(0x1);
  feed.request_done(InputRequest::mouse_state);
  feed.mask_held();
  EXPECT_EQ(feed.word(), 0x0);
  EXPECT_TRUE(feed.set_held(0x3));  // another button still counts
  EXPECT_EQ(feed.word(), 0x2);
  feed.request_done(InputRequest::mouse_state);
  EXPECT_TRUE(feed.set_held(0x0));
  feed.request_done(InputRequest::mouse_state);
  EXPECT_FALSE(feed.set_held(0x0));
  EXPECT_TRUE(feed.set_held(0x1));  // pressed again: seen this time
  EXPECT_EQ(feed.word(), 0x1);
}

TEST(button_feed, release_of_a_masked_button_changes_nothing_the_program_sees) {
  ButtonFeed feed;
  feed.set_held(0x4);
  feed.request_done(InputRequest::mouse_state);
  feed.mask_held();
  EXPECT_FALSE(feed.set_held(0x0));
  EXPECT_TRUE(feed.can_take(InputRequest::mouse_motion));
}

// A click that only takes the mouse back, or answers a wait for a key,
// never reaches the program, not even when it is let go.
TEST(button_feed, unseen_presses_stay_out_until_released) {
  ButtonFeed feed;
  feed.set_held_unseen(0x1);
  EXPECT_EQ(feed.word(), 0x0);
  EXPECT_TRUE(feed.set_held(0x3));  // another button, pressed as usual
  EXPECT_EQ(feed.word(), 0x2);
  feed.request_done(InputRequest::mouse_state);
  EXPECT_FALSE(feed.set_held(0x2));  // the unseen one let go
  feed.request_done(InputRequest::mouse_state);
  EXPECT_TRUE(feed.set_held(0x3));  // and pressed again: seen
  EXPECT_EQ(feed.word(), 0x3);
}

TEST(frame_pacer, presents_at_most_once_per_refresh_and_never_later) {
  using namespace std::chrono_literals;
  FramePacer pacer(50.0);  // 20 ms
  FramePacer::Clock::time_point start{};
  start += 1h;
  EXPECT_FALSE(pacer.due(start));
  pacer.mark_dirty();
  EXPECT_TRUE(pacer.due(start));
  pacer.presented(start);
  EXPECT_EQ(pacer.wait_limit(start, 50ms), 50ms);  // clean: sleep as long as allowed
  pacer.mark_dirty();
  EXPECT_FALSE(pacer.due(start + 19ms));
  EXPECT_EQ(pacer.wait_limit(start + 5ms, 50ms), 15ms);
  EXPECT_EQ(pacer.wait_limit(start + 5ms, 10ms), 10ms);
  EXPECT_TRUE(pacer.due(start + 20ms));
  EXPECT_EQ(pacer.wait_limit(start + 25ms, 50ms), 0ms);
}

TEST(frame_pacer, unknown_rates_fall_back_to_sixty_hertz) {
  for (double hz : {0.0, -1.0, 1e9}) {
    FramePacer pacer(hz);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(pacer.period()).count(), 16666) << hz;
  }
}

TEST(quiet_polls, two_polls_without_input_or_a_new_picture_let_the_host_wait) {
  struct Poll {
    bool took_input;
    uint64_t generation;
    bool quiet;
    bool dirty;  // the pacer was marked
  };
  const Poll polls[] = {
      {false, 0, false, false}, {false, 0, true, false}, {false, 0, true, false},  // quiet from the second
      {true, 0, false, false},  {false, 0, false, false}, {false, 0, true, false},  // input starts again
      {false, 1, false, true},  {false, 1, false, false}, {false, 1, true, false},  // so does a new picture
  };
  QuietPolls quiet;
  int at = 0;
  for (const Poll& poll : polls) {
    FramePacer pacer(60.0);
    EXPECT_EQ(quiet.note(poll.took_input, poll.generation, pacer), poll.quiet) << "poll " << at;
    EXPECT_EQ(pacer.dirty(), poll.dirty) << "poll " << at;
    ++at;
  }
}

}  // namespace
