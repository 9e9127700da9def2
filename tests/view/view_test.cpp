/*
 * Drives run_view through a queued mouse host, where each Step runs at one mouse-state reading of
 * the loop and a button ends the run. The tests then read the angles, their per-mickey steps, the
 * view matrix, the presented pages and the next draw page from program.view.
 */
#include "view/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/state.h"
#include "model/model_support.h"
#include "platform/machine/mouse_driver.h"
#include "support/test_support.h"

namespace {

using korvantise::program;
using namespace model_testing;
using Step = testing_support::QueueHost::Step;

void nothing(platform::Machine&) {}
void press(platform::Machine& m) { m.mouse().host_set_buttons(1); }
Step move(int dx, int dy) {
  return [dx, dy](platform::Machine& m) { m.mouse().host_add_motion(dx, dy); };
}

// A run over a one-vertex model; `polls` are the steps taken at each state
// reading of the loop.
struct ViewRun {
  explicit ViewRun(int16_t profile, const std::vector<Step>& polls) {
    use_profile(profile);
    make_arena(100);
    program.model.vertex_count = 1;
    // The vertex takes 6 bytes, and its point table needs slots 0 and 1, which is 8 bytes, before
    // the strokes.
    program.model.screen_points = static_cast<uint16_t>(program.memory.scratch_floor + 6);
    program.model.stroke_list = static_cast<uint16_t>(program.model.screen_points + 8);
    pc.machine.set_host(&host);
    for (const Step& step : polls) host.push(step);
    status = platform::run_program(pc.machine, [] { korvantise::run_view(0); });
  }
  testing_support::FreshPc pc;
  testing_support::QueueHost host;
  int status = -1;
};

TEST(View, first_frame_at_longitude_three_thousandths) {
  ViewRun run(kEga, {press});
  EXPECT_EQ(run.status, 0);
  const korvantise::ViewState& v = program.view;
  // 128 x cos 0.003 is just under 128 and truncates to 127. Latitude 0 leaves the last entry at
  // 128.
  EXPECT_EQ(std::vector<int16_t>(v.view_matrix, v.view_matrix + 9),
            (std::vector<int16_t>{127, 0, 0, 0, 127, 0, 0, 0, 128}));
  EXPECT_DOUBLE_EQ(v.longitude, 0.003);
  EXPECT_DOUBLE_EQ(v.latitude, 0.0);
  EXPECT_DOUBLE_EQ(v.lon_step, 0.003);
  EXPECT_DOUBLE_EQ(v.lat_step, -0.003);
  EXPECT_EQ(g_presents, std::vector<int16_t>{0});
  EXPECT_EQ(v.draw_page, 1);
  EXPECT_EQ(v.mouse_buttons, 1);
}

TEST(View, motion_left_on_the_options_screen_is_dropped) {
  testing_support::FreshPc pc;
  testing_support::QueueHost host;
  use_profile(kCgaHigh);
  make_arena(100);
  pc.machine.set_host(&host);
  // Motion pending before run_view(1) starts is discarded, so the first frame keeps the starting
  // longitude.
  pc.machine.mouse().host_add_motion(300, 300);
  host.push(press);
  platform::run_program(pc.machine, [] { korvantise::run_view(1); });
  EXPECT_DOUBLE_EQ(program.view.longitude, 0.003);
  EXPECT_DOUBLE_EQ(program.view.latitude, 0.0);
}

TEST(View, both_motions_in_one_poll_make_one_frame) {
  ViewRun run(kHercules, {move(10, -5), press});
  const korvantise::ViewState& v = program.view;
  // Each mickey adds one step: 10 x 0.003 on top of the first frame's 0.003, and -5 x -0.003 =
  // 0.015 of latitude. Both arrive in one redraw on page 1, so page 0 comes next.
  EXPECT_DOUBLE_EQ(v.longitude, 0.003 + 10 * 0.003);
  EXPECT_DOUBLE_EQ(v.latitude, -5 * -0.003);
  EXPECT_EQ(g_presents, (std::vector<int16_t>{0, 1}));
  EXPECT_EQ(v.draw_page, 0);
  // Rows of the matrix at these angles, each truncated toward zero.
  double lon = v.longitude, lat = v.latitude;
  EXPECT_EQ(v.view_matrix[1], static_cast<int16_t>(-128.0 * std::sin(lon)));
  EXPECT_EQ(v.view_matrix[5], static_cast<int16_t>(128.0 * std::sin(lat)));
  EXPECT_EQ(v.view_matrix[6], static_cast<int16_t>(-128.0 * std::sin(lat) * std::sin(lon)));
  EXPECT_EQ(v.view_matrix[2], 0);
}

TEST(View, no_motion_draws_nothing_more) {
  ViewRun run(kCgaLow, {nothing, nothing, nothing, press});
  EXPECT_EQ(g_presents.size(), 1u);
  EXPECT_EQ(program.view.draw_page, 1) << "single-page profiles toggle the page too";
}

TEST(View, button_with_motion_ends_before_drawing_it) {
  ViewRun run(kEga, {[](platform::Machine& m) {
                       m.mouse().host_add_motion(7, 0);
                       m.mouse().host_set_buttons(2);
                     }});
  // Button 2 stops the loop with the 7 mickeys recorded, and no second frame is presented.
  EXPECT_EQ(g_presents.size(), 1u);
  EXPECT_EQ(program.view.mouse_dx, 7);
}

TEST(View, angles_are_neither_wrapped_nor_limited) {
  // 2,200 mickeys right: 6.6 rad, past a whole turn; 600 up: 1.8 rad, past 90 degrees.
  ViewRun run(kEga, {move(2200, -600), press});
  EXPECT_NEAR(program.view.longitude, 6.603, 1e-9);
  EXPECT_NEAR(program.view.latitude, 1.8, 1e-9);
  // Latitude 1.8 is past pi/2, where the cosine turns negative.
  EXPECT_LT(program.view.view_matrix[8], 0) << "upside down";
}

}  // namespace
