// Browser keys as the PC keyboard BIOS reports them: the XT scan code in the
// high byte, the character in the low byte.  The browser names the key's
// place on the keyboard (KeyboardEvent.code) and the character it makes in
// the visitor's layout (KeyboardEvent.key).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host::web {

struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool shift = false;
};

// The BIOS key word for a key press, or nothing for keys that put nothing in
// the BIOS buffer on their own (Shift, Ctrl, Alt, the locks).  A key the XT
// keyboard did not have still answers "press any key", with scan code 0.
std::optional<uint16_t> bios_key(std::string_view code, std::string_view key, KeyModifiers modifiers);

// Keys the browser itself answers (reload, close, full screen, developer
// tools, moving the focus): the function keys, Tab, and every key with Ctrl,
// Alt or Meta.  The program only ever waits for one key after a message, so
// the page leaves these to the browser and gives the program none of them.
bool is_browser_key(std::string_view code, KeyModifiers modifiers);

// Shift+F12, which starts and stops a recording, as it does in the window;
// the browser answers F12 alone.
bool is_record_key(std::string_view code, KeyModifiers modifiers);

}  // namespace host::web
