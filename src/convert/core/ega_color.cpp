/*
 * Chooses pen colours: an sRGB colour goes to CIE Lab and is matched to the nearest palette entry
 * from 1 to 15 by squared Lab distance. The palette's Lab values are computed once. packed_rgb
 * stores a vertex colour in 24 bits. VertexPens finds the pen for the mean of two packed colours
 * and caches the answer in a hashed table.
 */
#include "convert/core/ega_color.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/machine/palette.h"

namespace convert {

namespace {

using Lab = std::array<double, 3>;

double linear(double channel) {
  // Not-a-number becomes 0 and each value is clamped to [0, 1] before the sRGB curve is undone.
  channel = std::clamp(std::isfinite(channel) ? channel : 0.0, 0.0, 1.0);
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Above (6/29)^3 the cube root is used; below it, a straight line that joins it smoothly.
double lab_f(double t) {
  constexpr double kDelta = 6.0 / 29.0;
  return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}

// sRGB to CIE Lab under the D65 white point.
Lab to_lab(double red, double green, double blue) {
  double r = linear(red), g = linear(green), b = linear(blue);
  double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  double fx = lab_f(x), fy = lab_f(y), fz = lab_f(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

std::array<Lab, 16> palette_lab() {
  std::array<Lab, 16> labs{};
  for (size_t i = 0; i < labs.size(); ++i) {
    const platform::Rgb& c = platform::kStandardColors[i];
    labs[i] = to_lab(c.r / 255.0, c.g / 255.0, c.b / 255.0);
  }
  return labs;
}

}  // namespace

uint8_t nearest_ega_color(double red, double green, double blue) {
  // Built once, on the first call.
  static const std::array<Lab, 16> kPalette = palette_lab();
  Lab lab = to_lab(red, green, blue);
  // Starting at 1 skips index 0, black. The strict comparison keeps the lower index when distances
  // tie.
  uint8_t best = 15;
  double best_distance = HUGE_VAL;
  for (uint8_t i = 1; i < 16; ++i) {
    double distance = 0;
    for (int k = 0; k < 3; ++k) distance += (lab[k] - kPalette[i][k]) * (lab[k] - kPalette[i][k]);
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

uint32_t packed_rgb(double red, double green, double blue) {
  auto byte = [](double c) {
    return static_cast<uint32_t>(std::lround(std::clamp(std::isfinite(c) ? c : 0.0, 0.0, 1.0) * 255.0));
  };
  return byte(red) << 16 | byte(green) << 8 | byte(blue);
}

// Channel sums range up to 510, so each needs 9 bits and the three together fit in 27. They are
// hashed to one of 4096 slots, and a miss overwrites that slot. Dividing each sum by 510 gives the
// mean: red 0xFF0000 with yellow 0xFFFF00 gives sums 510, 255 and 0, so the mean is (1, 0.5, 0).
// An empty slot holds UINT32_MAX, which no 27-bit sum can match.
uint8_t VertexPens::of_mean(uint32_t a, uint32_t b) {
  const uint32_t red = (a >> 16 & 0xFF) + (b >> 16 & 0xFF), green = (a >> 8 & 0xFF) + (b >> 8 & 0xFF),
                 blue = (a & 0xFF) + (b & 0xFF);
  const uint32_t sums = red << 18 | green << 9 | blue;
  Slot& slot = slots_[(sums * 0x9E3779B1u) >> 20 & (kSlots - 1)];
  if (slot.sums != sums) slot = {sums, nearest_ega_color(red / 510.0, green / 510.0, blue / 510.0)};
  return slot.pen;
}

}  // namespace convert
