// Pictures as a monitor showed them.  The adapters' modes have pixels of
// different shapes (640 x 350, 640 x 200, 320 x 200, 720 x 348 all filled a
// 4:3 screen), so a saved picture is scaled to 4:3 unless the mode's own
// pixels are asked for.
#pragma once

#include <vector>

#include "platform/machine/image.h"

namespace host {

enum class Aspect { native, four_by_three };

struct PictureSize {
  int width = 0;
  int height = 0;
};

// The size a native picture becomes: at 4:3 the width is kept, or doubled
// when it is under 640 pixels (320 x 200 becomes 640 x 480, so thin lines
// stay whole pixels), and the height is three quarters of it.  `scale`
// enlarges both by a whole factor (at least 1).
PictureSize scaled_size(int native_width, int native_height, Aspect aspect, int scale);

// A run of whole rows or columns, [first, end).
struct Span {
  int first = 0;
  int end = 0;
  int size() const { return end - first; }
};

// Nearest-neighbour scaling to scaled_size, worked out once for every
// picture of one native size: each output pixel takes the source pixel under
// its centre, so whole factors repeat rows and columns evenly and no colour
// that the mode cannot show appears.  Sources never decrease along a row or
// column, which is what lets a changed span of the source map to one span
// of the output.
class ScaleMap {
 public:
  ScaleMap() = default;
  ScaleMap(int native_width, int native_height, Aspect aspect, int scale);

  PictureSize size() const { return size_; }
  bool is_identity() const { return identity_; }
  int source_x(int x) const { return source_x_[static_cast<std::size_t>(x)]; }
  int source_y(int y) const { return source_y_[static_cast<std::size_t>(y)]; }
  // The output columns or rows drawn from the source columns or rows of
  // `source`.
  Span columns_from(Span source) const { return output_span(source_x_, source); }
  Span rows_from(Span source) const { return output_span(source_y_, source); }

 private:
  static Span output_span(const std::vector<int>& sources, Span source);

  PictureSize size_;
  bool identity_ = true;
  std::vector<int> source_x_;
  std::vector<int> source_y_;
};

// The whole picture scaled to scaled_size as a ScaleMap says.
platform::Image scale_picture(const platform::Image& native, Aspect aspect, int scale = 1);

}  // namespace host
