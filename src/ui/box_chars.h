// The code page 437 characters that draw boxes on the text screen.
#pragma once

#include <cstdint>

namespace korvantise::box {

// Single-line frame pieces, used by the menu's single_box frame, the options page's outer frame
// and its FILE box.
inline constexpr uint8_t kTopLeft = 218;      // ┌
inline constexpr uint8_t kTopRight = 191;     // ┐
inline constexpr uint8_t kBottomLeft = 192;   // └
inline constexpr uint8_t kBottomRight = 217;  // ┘
inline constexpr uint8_t kHorizontal = 196;   // ─
inline constexpr uint8_t kVertical = 179;     // │

// Double-line pieces, used for the title box at the top of the options page.
inline constexpr uint8_t kDoubleTopLeft = 201;      // ╔
inline constexpr uint8_t kDoubleTopRight = 187;     // ╗
inline constexpr uint8_t kDoubleBottomLeft = 200;   // ╚
inline constexpr uint8_t kDoubleBottomRight = 188;  // ╝
inline constexpr uint8_t kDoubleHorizontal = 205;   // ═
inline constexpr uint8_t kDoubleVertical = 186;     // ║

}  // namespace korvantise::box
