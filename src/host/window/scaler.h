// The machine's picture scaled to the window on the CPU, at 4:3.  Integer
// scaling repeats every row of the mode the same whole number of times, so
// all rows are equally high; fit fills the window's 4:3 box and stays sharp:
// in effect each axis is repeated a whole number of times (nearest
// neighbour) and then scaled linearly to the box, so that an edge between
// two pixels blends over one output pixel at most.  Columns take the same
// sharp scaling at both, to reach 4:3 from the mode's own pixel shape.
// Only the rows whose source rows changed are scaled again.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host_options.h"
#include "host/live/screen_fit.h"
#include "platform/machine/image.h"

namespace host::window {

// Where the picture stands is worked out with the page, in live/.
using live::Box;
using live::Point;

// Where the picture stands in an area (the window), for a native picture of
// the given size: centred, 4:3 (at integer scale as near to 4:3 as whole
// rows allow).  Integer scaling takes as many copies of the mode's rows as
// fit, but falls back to fit where so few fit that columns would be lost.
Box plan_picture(int native_width, int native_height, int area_width, int area_height, Scaling scaling);

// The smallest 4:3 area that shows a native picture without dropping a row
// or a column: the least a window may be for it.
Box minimum_area(int native_width, int native_height);

// One output pixel along an axis: source pixels `first` and `second`, and the
// weight of `second` out of 256.
struct AxisTap {
  int first = 0;
  int second = 0;
  uint32_t weight = 0;
};

// The taps of an axis `native_length` pixels long shown over `out_length`.
std::vector<AxisTap> sharp_axis(int native_length, int out_length);

// Output rows [first, last) that were written.
struct RowSpan {
  int first = 0;
  int last = 0;
};

class PictureScaler {
 public:
  // Writes the picture scaled to box.width x box.height into `out` (pixels
  // 0x00RRGGBB, `pitch_pixels` apart from row to row).  With `everything`
  // false only rows whose source rows differ from the last call are written.
  // Returns the rows written, in order, as spans.
  std::vector<RowSpan> scale(const platform::Image& native, int out_width, int out_height, uint32_t* out,
                             int pitch_pixels, bool everything);
  // The output columns [first, last) that the last scale changed: the rows
  // written are whole, but only this part of them differs from before.
  RowSpan changed_columns() const { return changed_columns_; }

 private:
  void retable(const platform::Image& native, int out_width, int out_height);
  std::vector<bool> changed_rows(const platform::Image& native, bool everything);
  void scale_row(const platform::Image& native, int y, uint32_t* to) const;
  void note_changed_columns(int first_native, int last_native);

  std::vector<AxisTap> columns_;
  std::vector<AxisTap> rows_;
  platform::Image previous_;
  std::vector<uint32_t> wide_rows_;  // each native row scaled across, out_width pixels a row
  int out_width_ = 0;
  int out_height_ = 0;
  RowSpan changed_columns_{};
};

}  // namespace host::window
