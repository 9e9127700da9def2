// The 80 x 25 colour text screen as a person sees it: 640 x 350 pixels, 8 x 14
// glyphs, the 16 standard colours.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/machine/image.h"
#include "platform/shared/video_modes.h"

namespace platform {

struct TextCell {
  int column = 0;  // 0-based
  int row = 0;
};

inline constexpr int kTextScreenWidth = known_mode(kTextMode80x25).width;
inline constexpr int kTextScreenHeight = known_mode(kTextMode80x25).height;

// `text` is the card's B800h memory (character, attribute per cell, at least
// 4,000 bytes).  Foreground is attribute bits 0-3, background bits 4-6;
// bit 7 (blink) is drawn steady.  The cell under a shown mouse pointer is
// drawn with its attribute XOR 77h, as the usual driver's text pointer does.
// No text cursor is drawn, so the same screen always gives the same picture.
Image render_text_screen(const uint8_t* text, std::optional<TextCell> pointer);

}  // namespace platform
