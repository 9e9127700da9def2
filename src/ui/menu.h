// The attribute bar and the mouse-driven pop-up menu of the text screen.
#pragma once

#include <array>
#include <cstdint>

#include "ui/box_chars.h"

namespace korvantise {

// A menu frame in code page 437: top-left corner, top edge, top-right corner,
// left edge, right edge, bottom-left corner, bottom edge, bottom-right corner.
using FrameChars = std::array<uint8_t, 8>;
inline constexpr FrameChars single_box = {box::kTopLeft,    box::kHorizontal, box::kTopRight,
                                           box::kVertical,   box::kVertical,   box::kBottomLeft,
                                           box::kHorizontal, box::kBottomRight};

// Gives every cell of the rectangle (1-based, inclusive) the attribute in the
// low byte of `colour`; the characters stay.
void attribute(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t colour);

// Shows `count` entries framed from (left, top), each `width` characters
// wide, lets the user point at one and press any button, and puts the screen,
// the text attribute and the cursor back as they were.  `entries` is the near
// address of `count` near pointers to NUL-terminated texts.  Returns the
// index of the entry under the pointer at the press, or -1 (outside the menu
// or on its frame).  After a pick the mouse pointer is left hidden.
int16_t menu(int16_t left, int16_t top, int16_t width, int16_t count, uint16_t entries, const FrameChars& frame,
             int16_t normal, int16_t highlight);

}  // namespace korvantise
