// Material and vertex colours as pen colours: the nearest of the EGA colours 1 to 15
// (black would not draw), measured in CIE Lab so that "nearest" is what the
// eye sees as nearest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace convert {

// Red, green and blue from 0 to 1 (sRGB, as materials give them; values
// outside are clamped).
uint8_t nearest_ega_color(double red, double green, double blue);

// A vertex colour as a mesh keeps it (mesh.h): each channel from 0 to 1
// (clamped; not a number is 0) rounded to 8 bits, red highest.
uint32_t packed_rgb(double red, double green, double blue);

// The pen colours of vertex colours: of one vertex, and of the mean of an
// edge's two.  A scan's colours repeat and vary smoothly, so the answers
// are kept in a small table by the colour asked for.
class VertexPens {
 public:
  uint8_t of(uint32_t rgb) { return of_mean(rgb, rgb); }
  uint8_t of_mean(uint32_t a, uint32_t b);

 private:
  static constexpr size_t kSlots = 4096;
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Slot {
    uint32_t sums = kNone;  // the two colours' channels added, 9 bits each
    uint8_t pen = 0;
  };
  std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
};

}  // namespace convert
