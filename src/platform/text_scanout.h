// The 80 x 25 colour text screen as a person sees it: 640 x 350 pixels, 8 x 14
// glyphs, the 16 standard colours.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/color_card.h"
#include "platform/image.h"

namespace platform {

// `text` is the card's B800h memory (character, attribute per cell); the cell
// under a shown mouse pointer is drawn with its attribute inverted.
Image render_text_screen(const uint8_t* text, std::optional<TextCell> pointer);

}  // namespace platform
