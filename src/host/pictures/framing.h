// Where a render's pictures stand in the files it writes: the mode's
// picture at its aspect, cut to a box of it (--crop), then enlarged by a
// whole factor (--scale) or fitted into a size of the user's (--size),
// centred on black; a video's frames are enlarged further, by a whole
// factor, to lines enough that its halved colour resolution keeps a
// one-pixel line whole, and evened, as its colour format needs.
#pragma once

#include <optional>

#include "host/pictures/aspect.h"

namespace host {

// A rectangle of a native picture, in its own pixels.
struct Box {
  Span columns;
  Span rows;
  friend bool operator==(const Box& a, const Box& b) {
    return a.columns.first == b.columns.first && a.columns.end == b.columns.end && a.rows.first == b.rows.first &&
           a.rows.end == b.rows.end;
  }
};

struct Framing {
  Aspect aspect = Aspect::four_by_three;
  int scale = 1;
  std::optional<PictureSize> size{};  // fitted into this, centred on black
  std::optional<Box> box{};           // the native pixels kept (else all)
  int min_lines = 0;                // a whole factor more, to at least this many rows
  int max_side = 0;                 // ... as long as neither side passes this (0: no bound)
  bool even = false;                // the canvas's sides rounded up to even, with black
};

// The largest picture of `shape`'s proportions inside `room`, each side at
// least 1.
PictureSize fit_inside(PictureSize shape, PictureSize room);

// The map of the pictures of one native size, as `framing` frames them.
// Without a box, a size or a video's needs, it is the ScaleMap of the
// aspect and scale, so that plain pictures stay as they were.
ScaleMap frame_map(int native_width, int native_height, const Framing& framing);

}  // namespace host
