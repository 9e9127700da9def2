/*
 * Turns an SDL key press into the BIOS key word. The scancode is looked up in the table to get its
 * XT scan code, and character() chooses the low byte from the modifiers. Modifier and lock keys
 * yield nothing, and keys missing from the table yield zero.
 */
#include "host/window/pc_keys.h"

#include <array>

namespace host::window {

namespace {

// One table row: the SDL scancode, its XT scan code, and the characters without and with Shift.
// The characters are zero where the key types none.
struct PcKey {
  SDL_Scancode sdl = SDL_SCANCODE_UNKNOWN;
  uint8_t scan = 0;
  char normal = 0;
  char shifted = 0;
};

// Scan codes of the 83-key XT keyboard (set 1).
constexpr std::array kPcKeys{
    PcKey{SDL_SCANCODE_ESCAPE, 0x01, 0x1B, 0x1B},  PcKey{SDL_SCANCODE_1, 0x02, '1', '!'},
    PcKey{SDL_SCANCODE_2, 0x03, '2', '@'},         PcKey{SDL_SCANCODE_3, 0x04, '3', '#'},
    PcKey{SDL_SCANCODE_4, 0x05, '4', '$'},         PcKey{SDL_SCANCODE_5, 0x06, '5', '%'},
    PcKey{SDL_SCANCODE_6, 0x07, '6', '^'},         PcKey{SDL_SCANCODE_7, 0x08, '7', '&'},
    PcKey{SDL_SCANCODE_8, 0x09, '8', '*'},         PcKey{SDL_SCANCODE_9, 0x0A, '9', '('},
    PcKey{SDL_SCANCODE_0, 0x0B, '0', ')'},         PcKey{SDL_SCANCODE_MINUS, 0x0C, '-', '_'},
    PcKey{SDL_SCANCODE_EQUALS, 0x0D, '=', '+'},    PcKey{SDL_SCANCODE_BACKSPACE, 0x0E, 0x08, 0x08},
    PcKey{SDL_SCANCODE_TAB, 0x0F, 0x09, 0x00},     PcKey{SDL_SCANCODE_Q, 0x10, 'q', 'Q'},
    PcKey{SDL_SCANCODE_W, 0x11, 'w', 'W'},         PcKey{SDL_SCANCODE_E, 0x12, 'e', 'E'},
    PcKey{SDL_SCANCODE_R, 0x13, 'r', 'R'},         PcKey{SDL_SCANCODE_T, 0x14, 't', 'T'},
    PcKey{SDL_SCANCODE_Y, 0x15, 'y', 'Y'},         PcKey{SDL_SCANCODE_U, 0x16, 'u', 'U'},
    PcKey{SDL_SCANCODE_I, 0x17, 'i', 'I'},         PcKey{SDL_SCANCODE_O, 0x18, 'o', 'O'},
    PcKey{SDL_SCANCODE_P, 0x19, 'p', 'P'},         PcKey{SDL_SCANCODE_LEFTBRACKET, 0x1A, '[', '{'},
    PcKey{SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']', '}'}, PcKey{SDL_SCANCODE_RETURN, 0x1C, 0x0D, 0x0D},
    PcKey{SDL_SCANCODE_A, 0x1E, 'a', 'A'},         PcKey{SDL_SCANCODE_S, 0x1F, 's', 'S'},
    PcKey{SDL_SCANCODE_D, 0x20, 'd', 'D'},         PcKey{SDL_SCANCODE_F, 0x21, 'f', 'F'},
    PcKey{SDL_SCANCODE_G, 0x22, 'g', 'G'},         PcKey{SDL_SCANCODE_H, 0x23, 'h', 'H'},
    PcKey{SDL_SCANCODE_J, 0x24, 'j', 'J'},         PcKey{SDL_SCANCODE_K, 0x25, 'k', 'K'},
    PcKey{SDL_SCANCODE_L, 0x26, 'l', 'L'},         PcKey{SDL_SCANCODE_SEMICOLON, 0x27, ';', ':'},
    PcKey{SDL_SCANCODE_APOSTROPHE, 0x28, '\'', '"'}, PcKey{SDL_SCANCODE_GRAVE, 0x29, '`', '~'},
    PcKey{SDL_SCANCODE_BACKSLASH, 0x2B, '\\', '|'}, PcKey{SDL_SCANCODE_Z, 0x2C, 'z', 'Z'},
    PcKey{SDL_SCANCODE_X, 0x2D, 'x', 'X'},         PcKey{SDL_SCANCODE_C, 0x2E, 'c', 'C'},
    PcKey{SDL_SCANCODE_V, 0x2F, 'v', 'V'},         PcKey{SDL_SCANCODE_B, 0x30, 'b', 'B'},
    PcKey{SDL_SCANCODE_N, 0x31, 'n', 'N'},         PcKey{SDL_SCANCODE_M, 0x32, 'm', 'M'},
    PcKey{SDL_SCANCODE_COMMA, 0x33, ',', '<'},     PcKey{SDL_SCANCODE_PERIOD, 0x34, '.', '>'},
    PcKey{SDL_SCANCODE_SLASH, 0x35, '/', '?'},     PcKey{SDL_SCANCODE_KP_MULTIPLY, 0x37, '*', '*'},
    PcKey{SDL_SCANCODE_SPACE, 0x39, ' ', ' '},     PcKey{SDL_SCANCODE_F1, 0x3B, 0, 0},
    PcKey{SDL_SCANCODE_F2, 0x3C, 0, 0},            PcKey{SDL_SCANCODE_F3, 0x3D, 0, 0},
    PcKey{SDL_SCANCODE_F4, 0x3E, 0, 0},            PcKey{SDL_SCANCODE_F5, 0x3F, 0, 0},
    PcKey{SDL_SCANCODE_F6, 0x40, 0, 0},            PcKey{SDL_SCANCODE_F7, 0x41, 0, 0},
    PcKey{SDL_SCANCODE_F8, 0x42, 0, 0},            PcKey{SDL_SCANCODE_F9, 0x43, 0, 0},
    PcKey{SDL_SCANCODE_F10, 0x44, 0, 0},           PcKey{SDL_SCANCODE_HOME, 0x47, 0, 0},
    PcKey{SDL_SCANCODE_UP, 0x48, 0, 0},            PcKey{SDL_SCANCODE_PAGEUP, 0x49, 0, 0},
    PcKey{SDL_SCANCODE_KP_MINUS, 0x4A, '-', '-'},  PcKey{SDL_SCANCODE_LEFT, 0x4B, 0, 0},
    PcKey{SDL_SCANCODE_RIGHT, 0x4D, 0, 0},         PcKey{SDL_SCANCODE_KP_PLUS, 0x4E, '+', '+'},
    PcKey{SDL_SCANCODE_END, 0x4F, 0, 0},           PcKey{SDL_SCANCODE_DOWN, 0x50, 0, 0},
    PcKey{SDL_SCANCODE_PAGEDOWN, 0x51, 0, 0},      PcKey{SDL_SCANCODE_INSERT, 0x52, 0, 0},
    PcKey{SDL_SCANCODE_DELETE, 0x53, 0, 0},        PcKey{SDL_SCANCODE_KP_ENTER, 0x1C, 0x0D, 0x0D},
};

// These keys only change how other keys read. bios_key reports nothing for them, so a lone Shift
// is not a key press to the guest.
bool is_modifier_only(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI: case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_CAPSLOCK: case SDL_SCANCODE_NUMLOCKCLEAR: case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_MODE:
      return true;
    default:
      return false;
  }
}

// Ctrl is checked first, then Alt, then Shift and Caps Lock.
uint8_t character(const PcKey& key, uint16_t mod) {
  bool letter = key.normal >= 'a' && key.normal <= 'z';
  // Ctrl with a letter gives its control code. Ctrl+C is 'c' - 'a' + 1 = 3, and with scan code
  // 0x2E the word is 0x2E03. Ctrl with any other key falls through to the rules below.
  if (letter && (mod & KMOD_CTRL)) return static_cast<uint8_t>(key.normal - 'a' + 1);
  if (mod & KMOD_ALT) return 0;  // Alt combinations carry no character
  bool shifted = (mod & KMOD_SHIFT) != 0;
  // Caps Lock swaps the case of letters only. Shift with Caps Lock on gives 'a', while digits and
  // punctuation still follow Shift alone.
  if (letter && (mod & KMOD_CAPS)) shifted = !shifted;
  return static_cast<uint8_t>(shifted ? key.shifted : key.normal);
}

}  // namespace

std::optional<uint16_t> bios_key(const SDL_Keysym& key) {
  if (is_modifier_only(key.scancode)) return std::nullopt;
  // Linear search over the table. Return and keypad Enter share scan code 0x1C and character 0x0D,
  // so the guest cannot tell them apart.
  for (const PcKey& pc : kPcKeys) {
    // The scan code goes in the high byte and the character in the low byte. Shift+A is 0x1E << 8
    // | 'A' = 0x1E41.
    if (pc.sdl == key.scancode) return static_cast<uint16_t>(pc.scan << 8 | character(pc, key.mod));
  }
  // A key the XT keyboard did not have still answers "press any key".
  return uint16_t{0};
}

}  // namespace host::window
