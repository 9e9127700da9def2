/*
 * Runs the interactive view: run_view sets the steps, zeroes both angles and writes the angle
 * labels, then loops until a mouse button is down. On each pass with mouse motion it turns the
 * longitude by dx steps and the latitude by dy steps, rebuilds the integer rotation matrix in
 * program.view with build_view_matrix, draws a frame and the angle read-out on draw_page, then
 * switches draw_page between 0 and 1. build_view_matrix must run before draw_frame, which reads
 * view_matrix.
 */
#include "view/view.h"

#include <cmath>

#include "core/state.h"
#include "display/graph_text.h"
#include "platform/dos/bios.h"
#include "platform/dos/mouse.h"
#include "view/angles.h"
#include "view/frame.h"

namespace korvantise {

namespace {

void write_labels(int16_t page) {
  bool bios = program.flags.bios_text != 0;
  graph_text("Latitude:", bios ? 10 : 17, 0, page);
  graph_text("Longitude:", bios ? 13 : 22, 0, page);
}

// On two-page profiles the labels go on both pages, so they stay in view
// whichever page is shown.
void write_all_labels() {
  if (program.flags.single_page == 0) {
    platform::bios_select_page(1);
    write_labels(1);
    platform::bios_select_page(0);
  }
  write_labels(0);
}

}  // namespace

void build_view_matrix() {
  ViewState& v = program.view;
  v.sin_lon = std::sin(v.longitude);
  v.cos_lon = std::cos(v.longitude);
  v.sin_lat = std::sin(v.latitude);
  v.cos_lat = std::cos(v.latitude);
  int16_t* m = v.view_matrix;
  // Each element is 128 times its trig product; at both angles 0 this gives m[0], m[4] and m[8] of
  // 128 and the rest 0.
  m[0] = static_cast<int16_t>(128.0 * v.cos_lon);
  m[1] = static_cast<int16_t>(-128.0 * v.sin_lon);
  m[3] = static_cast<int16_t>(128.0 * v.cos_lat * v.sin_lon);
  m[4] = static_cast<int16_t>(128.0 * v.cos_lat * v.cos_lon);
  m[5] = static_cast<int16_t>(128.0 * v.sin_lat);
  m[6] = static_cast<int16_t>(-128.0 * v.sin_lat * v.sin_lon);
  m[7] = static_cast<int16_t>(-128.0 * v.sin_lat * v.cos_lon);
  m[8] = static_cast<int16_t>(128.0 * v.cos_lat);
}

void run_view(int16_t perspective) {
  ViewState& v = program.view;
  const ModelState& model = program.model;
  v.lon_step = kLonStep;
  v.lat_step = kLatStep;
  // The first motion reading is thrown away, so only the step set just below turns the first
  // frame.
  platform::mouse_motion();
  // A motion of one step in x makes the first pass draw a frame at once, at longitude lon_step.
  v.mouse_dx = 1;
  v.mouse_dy = 0;
  v.latitude = 0.0;
  v.longitude = 0.0;
  write_all_labels();
  for (;;) {
    if (v.mouse_dx != 0 || v.mouse_dy != 0) {
      v.longitude = v.mouse_dx * v.lon_step + v.longitude;
      v.latitude = v.mouse_dy * v.lat_step + v.latitude;
      build_view_matrix();
      draw_frame(v.view_matrix, model.vertex_count, program.memory.scratch_floor, model.stroke_count,
                 model.stroke_list, model.screen_points, v.draw_page, perspective);
      show_angles(v.latitude, v.longitude, v.draw_page);
      // Frames alternate between pages 0 and 1.
      v.draw_page = v.draw_page == 0 ? 1 : 0;
    }
    v.mouse_buttons = static_cast<int16_t>(platform::mouse_state().buttons);
    platform::MouseMotion motion = platform::mouse_motion();
    v.mouse_dx = motion.dx;
    v.mouse_dy = motion.dy;
    // The button is read after a frame and before the next, so a press ends the loop after the
    // frame in progress.
    if (v.mouse_buttons != 0) return;
  }
}

}  // namespace korvantise
