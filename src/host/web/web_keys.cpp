/*
 * Turns a browser key press into the BIOS key word by finding KeyboardEvent.code in a table of XT
 * keys and packing that key's scan code above the character it makes. bios_key drops modifier keys
 * first, then searches the table in order. character() picks the low byte: Ctrl+letter first, then
 * Alt, then the table's own control character, then the printed character. The two predicates sort
 * out keys the browser keeps and the recording shortcut.
 */
#include "host/web/web_keys.h"

#include <array>

namespace host::web {

namespace {

// One table row; a row matches only when its code equals the browser's code exactly.
struct PcKey {
  std::string_view code;
  uint8_t scan = 0;
  // Zero means the low byte comes from the key's printed character instead.
  char control = 0;  // the character of a key that makes no printable one
};

// Scan codes of the 83-key XT keyboard (set 1), by the browser's key names.
constexpr std::array kPcKeys{
    PcKey{"Escape", 0x01, 0x1B},    PcKey{"Digit1", 0x02, 0},       PcKey{"Digit2", 0x03, 0},
    PcKey{"Digit3", 0x04, 0},       PcKey{"Digit4", 0x05, 0},       PcKey{"Digit5", 0x06, 0},
    PcKey{"Digit6", 0x07, 0},       PcKey{"Digit7", 0x08, 0},       PcKey{"Digit8", 0x09, 0},
    PcKey{"Digit9", 0x0A, 0},       PcKey{"Digit0", 0x0B, 0},       PcKey{"Minus", 0x0C, 0},
    PcKey{"Equal", 0x0D, 0},        PcKey{"Backspace", 0x0E, 0x08}, PcKey{"Tab", 0x0F, 0x09},
    PcKey{"KeyQ", 0x10, 0},         PcKey{"KeyW", 0x11, 0},         PcKey{"KeyE", 0x12, 0},
    PcKey{"KeyR", 0x13, 0},         PcKey{"KeyT", 0x14, 0},         PcKey{"KeyY", 0x15, 0},
    PcKey{"KeyU", 0x16, 0},         PcKey{"KeyI", 0x17, 0},         PcKey{"KeyO", 0x18, 0},
    PcKey{"KeyP", 0x19, 0},         PcKey{"BracketLeft", 0x1A, 0},  PcKey{"BracketRight", 0x1B, 0},
    PcKey{"Enter", 0x1C, 0x0D},     PcKey{"KeyA", 0x1E, 0},         PcKey{"KeyS", 0x1F, 0},
    PcKey{"KeyD", 0x20, 0},         PcKey{"KeyF", 0x21, 0},         PcKey{"KeyG", 0x22, 0},
    PcKey{"KeyH", 0x23, 0},         PcKey{"KeyJ", 0x24, 0},         PcKey{"KeyK", 0x25, 0},
    PcKey{"KeyL", 0x26, 0},         PcKey{"Semicolon", 0x27, 0},    PcKey{"Quote", 0x28, 0},
    PcKey{"Backquote", 0x29, 0},    PcKey{"Backslash", 0x2B, 0},    PcKey{"KeyZ", 0x2C, 0},
    PcKey{"KeyX", 0x2D, 0},         PcKey{"KeyC", 0x2E, 0},         PcKey{"KeyV", 0x2F, 0},
    PcKey{"KeyB", 0x30, 0},         PcKey{"KeyN", 0x31, 0},         PcKey{"KeyM", 0x32, 0},
    PcKey{"Comma", 0x33, 0},        PcKey{"Period", 0x34, 0},       PcKey{"Slash", 0x35, 0},
    PcKey{"NumpadMultiply", 0x37, 0}, PcKey{"Space", 0x39, 0},      PcKey{"F1", 0x3B, 0},
    PcKey{"F2", 0x3C, 0},           PcKey{"F3", 0x3D, 0},           PcKey{"F4", 0x3E, 0},
    PcKey{"F5", 0x3F, 0},           PcKey{"F6", 0x40, 0},           PcKey{"F7", 0x41, 0},
    PcKey{"F8", 0x42, 0},           PcKey{"F9", 0x43, 0},           PcKey{"F10", 0x44, 0},
    PcKey{"Home", 0x47, 0},         PcKey{"ArrowUp", 0x48, 0},      PcKey{"PageUp", 0x49, 0},
    PcKey{"NumpadSubtract", 0x4A, 0}, PcKey{"ArrowLeft", 0x4B, 0},  PcKey{"ArrowRight", 0x4D, 0},
    PcKey{"NumpadAdd", 0x4E, 0},    PcKey{"End", 0x4F, 0},          PcKey{"ArrowDown", 0x50, 0},
    PcKey{"PageDown", 0x51, 0},     PcKey{"Insert", 0x52, 0},       PcKey{"Delete", 0x53, 0},
    PcKey{"NumpadEnter", 0x1C, 0x0D},
};

constexpr std::array<std::string_view, 14> kModifierKeys{
    "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight", "MetaLeft",
    "MetaRight", "CapsLock", "NumLock", "ScrollLock", "AltGraph", "OSLeft", "OSRight"};

bool is_modifier_only(std::string_view code) {
  for (std::string_view modifier : kModifierKeys) {
    if (code == modifier) return true;
  }
  return false;
}

// One printable ASCII character, as the browser names the key's character.
std::optional<char> printable(std::string_view key) {
  // Multi-character names such as "Enter" or "ArrowUp", and anything outside space through tilde,
  // give no character.
  if (key.size() != 1 || key[0] < 0x20 || key[0] > 0x7E) return std::nullopt;
  return key[0];
}

uint8_t character(const PcKey& pc, std::string_view key, KeyModifiers modifiers) {
  std::optional<char> typed = printable(key);
  // Or-ing 0x20 lowercases either case, so Ctrl+c and Ctrl+C both give 0x63 - 0x61 + 1 = 3.
  if (modifiers.ctrl && typed && ((*typed >= 'a' && *typed <= 'z') || (*typed >= 'A' && *typed <= 'Z'))) {
    return static_cast<uint8_t>((*typed | 0x20) - 'a' + 1);
  }
  if (modifiers.alt) return 0;  // Alt combinations carry no character
  // Enter's key name is not printable, so its 0x0D comes from the table; this row wins over any
  // typed character.
  if (pc.control != 0) return static_cast<uint8_t>(pc.control);
  // Keys with neither, such as ArrowUp, get a zero low byte: 0x4800.
  return typed ? static_cast<uint8_t>(*typed) : 0;
}

}  // namespace

std::optional<uint16_t> bios_key(std::string_view code, std::string_view key, KeyModifiers modifiers) {
  if (is_modifier_only(code)) return std::nullopt;
  for (const PcKey& pc : kPcKeys) {
    // KeyA typing "a" gives 0x1E << 8 | 0x61 = 0x1E61; NumpadEnter shares Enter's 0x1C0D.
    if (pc.code == code) return static_cast<uint16_t>(pc.scan << 8 | character(pc, key, modifiers));
  }
  // Zero, not nothing, so the caller still queues the press.
  return uint16_t{0};
}

bool is_browser_key(std::string_view code, KeyModifiers modifiers) {
  // Only the second character is checked, so F10 to F12 match through their '1'.
  const bool function_key = code.size() >= 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9';
  return modifiers.ctrl || modifiers.alt || modifiers.meta || function_key || code == "Tab";
}

bool is_record_key(std::string_view code, KeyModifiers modifiers) {
  // Any other modifier with it disqualifies the key; since F12 is also a browser key, callers test
  // this first.
  return code == "F12" && modifiers.shift && !modifiers.ctrl && !modifiers.alt && !modifiers.meta;
}

}  // namespace host::web
