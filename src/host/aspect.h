// Pictures as a monitor showed them.  The adapters' modes have pixels of
// different shapes (640 x 350, 640 x 200, 320 x 200, 720 x 348 all filled a
// 4:3 screen), so a saved picture is scaled to 4:3 unless the mode's own
// pixels are asked for.
#pragma once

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

// Nearest-neighbour scaling to scaled_size: every output pixel takes the
// source pixel under its centre, so whole factors repeat rows and columns
// evenly and no colour that the mode cannot show appears.
platform::Image scale_picture(const platform::Image& native, Aspect aspect, int scale = 1);

}  // namespace host
