#include "host/live/screen_fit.h"

#include <algorithm>
#include <cstdint>

#include "platform/machine/mouse_driver.h"

namespace host::live {

namespace {

constexpr int64_t kVirtualWidth = platform::MouseDriver::kVirtualWidth;
constexpr int64_t kVirtualHeight = platform::MouseDriver::kVirtualHeight;

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The cell along one axis: `offset` window pixels into a picture `extent`
// pixels long, on a virtual axis of `cells` pixels.
int to_virtual_axis(int64_t offset, int64_t extent, int64_t cells) {
  if (extent <= 0) return 0;
  return static_cast<int>(std::clamp<int64_t>(floor_div(offset * cells, extent), 0, cells - 1));
}

// The first window pixel that maps back onto `pixel`, or onto the next one
// when the picture is smaller than the virtual screen.
int to_window_axis(int origin, int64_t extent, int64_t cells, int pixel) {
  return origin + static_cast<int>((int64_t{pixel} * extent + cells - 1) / cells);
}

}  // namespace

Box fit_four_by_three(int area_width, int area_height) {
  area_width = std::max(area_width, 0);
  area_height = std::max(area_height, 0);
  int64_t width = area_width;
  int64_t height = area_height;
  if (width * 3 > height * 4) {
    width = height * 4 / 3;
  } else {
    height = width * 3 / 4;
  }
  return {static_cast<int>((area_width - width) / 2), static_cast<int>((area_height - height) / 2),
          static_cast<int>(width), static_cast<int>(height)};
}

Point window_to_virtual(const Box& picture, Point window) {
  return {to_virtual_axis(int64_t{window.x} - picture.x, picture.width, kVirtualWidth),
          to_virtual_axis(int64_t{window.y} - picture.y, picture.height, kVirtualHeight)};
}

Point virtual_to_window(const Box& picture, Point virtual_pixel) {
  return {to_window_axis(picture.x, picture.width, kVirtualWidth, virtual_pixel.x),
          to_window_axis(picture.y, picture.height, kVirtualHeight, virtual_pixel.y)};
}

}  // namespace host::live
