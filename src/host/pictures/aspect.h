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

// The source indices of n output indices spread evenly over `source`:
// source pixel i (counted from source.first, of S) covers the outputs
// [floor(i*n/S), floor((i+1)*n/S)), so the widths of the source pixels
// differ by at most one, and are all equal for a whole factor.  Below one
// to one, the pixels that cover nothing are left out.
std::vector<int> spread_sources(Span source, int n);

// Nearest-neighbour scaling, worked out once for every picture of one
// native size: by default to scaled_size, each output pixel taking the
// source pixel under its centre, so whole factors repeat rows and columns
// evenly and no colour that the mode cannot show appears.  The picture may
// stand on a larger canvas of black.  Sources never decrease along a row or
// column, which is what lets a changed span of the source map to one span
// of the output.
class ScaleMap {
 public:
  ScaleMap() = default;
  ScaleMap(int native_width, int native_height, Aspect aspect, int scale);
  // The picture's columns and rows drawn from these sources (each never
  // decreasing, none empty), placed at (left, top) on a black `canvas` that
  // holds it.
  ScaleMap(std::vector<int> source_x, std::vector<int> source_y, PictureSize canvas, int left, int top);

  // The picture, and the canvas it stands on (the same size when it has no
  // border).
  PictureSize size() const { return size_; }
  PictureSize canvas() const { return canvas_; }
  int left() const { return left_; }
  int top() const { return top_; }
  bool has_border() const { return canvas_.width != size_.width || canvas_.height != size_.height; }
  // Every column and row its own source, on no border.
  bool is_identity() const { return identity_; }
  // Every column its own source.
  bool columns_identity() const { return columns_identity_; }
  int source_x(int x) const { return source_x_[static_cast<std::size_t>(x)]; }
  int source_y(int y) const { return source_y_[static_cast<std::size_t>(y)]; }
  // The output columns or rows drawn from the source columns or rows of
  // `source`.
  Span columns_from(Span source) const { return output_span(source_x_, source); }
  Span rows_from(Span source) const { return output_span(source_y_, source); }

 private:
  static Span output_span(const std::vector<int>& sources, Span source);

  PictureSize size_;
  PictureSize canvas_;
  int left_ = 0;
  int top_ = 0;
  bool identity_ = true;
  bool columns_identity_ = true;
  std::vector<int> source_x_;
  std::vector<int> source_y_;
};

// The whole picture scaled to scaled_size as a ScaleMap says.
platform::Image scale_picture(const platform::Image& native, Aspect aspect, int scale = 1);
// The canvas `map` makes of `native`, into `out` (whose memory is reused
// from picture to picture).
void scale_into(const platform::Image& native, const ScaleMap& map, platform::Image& out);

}  // namespace host
