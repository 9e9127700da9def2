// What a host hands the emulated keyboard and mouse, named once: the mouse
// driver's button bits and the key word of Enter.
#pragma once

#include <cstdint>

namespace platform {

// The buttons in the word the mouse driver reports (int 33h function 3).
enum class MouseButton : uint16_t { left = 0x1, right = 0x2, middle = 0x4 };

inline constexpr uint16_t bit(MouseButton button) { return static_cast<uint16_t>(button); }
inline constexpr uint16_t kAllMouseButtons = bit(MouseButton::left) | bit(MouseButton::right) | bit(MouseButton::middle);

// Enter as the keyboard buffer holds it: scan code 1Ch in the high byte,
// character 0Dh in the low.  What a click answers "Press any key" with.
inline constexpr uint16_t kEnterKey = 0x1C0D;

}  // namespace platform
