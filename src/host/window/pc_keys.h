// Desktop keys as the PC keyboard BIOS reports them: the XT scan code in the
// high byte, the character in the low byte.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace host::window {

// The BIOS key word for a key press, or nothing for keys that put nothing in
// the BIOS buffer on their own (Shift, Ctrl, Alt, the locks).
std::optional<uint16_t> bios_key(const SDL_Keysym& key);

}  // namespace host::window
