/*
 * Tests the keyboard lookups used in the page. bios_key turns a browser key event's code, key and
 * modifiers into a BIOS key word, or into nothing. is_browser_key decides which presses stay with
 * the browser, and is_record_key picks out the recording shortcut. The first two are checked
 * through parameterised tables of cases. Their PrintTo overloads name each case by its key so that
 * a failure reads as a key, not as raw bytes.
 */
#include "host/web/web_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string_view>

namespace host::web {
namespace {

struct KeyCase {
  std::string_view code;
  std::string_view key;
  KeyModifiers modifiers;
  // std::nullopt means the event yields no key word at all, as for keys that only change
  // modifiers; 0x0000 is a real word for keys that still count as a press.
  std::optional<uint16_t> bios;
};

// Named by their key in test lists, not by their bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.code << " " << c.key; }

class BiosKey : public testing::TestWithParam<KeyCase> {};

TEST_P(BiosKey, scan_code_and_character) {
  const KeyCase& c = GetParam();
  // Comparing the optionals directly means an expected nullopt and a returned 0x0000 do not pass
  // for each other.
  EXPECT_EQ(bios_key(c.code, c.key, c.modifiers), c.bios) << c.code << " " << c.key;
}

// KeyA with "a" and with "A" share the high byte and differ in the low byte. KeyQ with "a" keeps
// KeyA's low byte but takes KeyQ's high byte: the place comes from code, the character from key.
// Both cases of KeyC with the first modifier flag give the same word, and KeyX with the second
// flag has a zero low byte.
INSTANTIATE_TEST_SUITE_P(
    web_keys, BiosKey,
    testing::Values(KeyCase{"KeyA", "a", {}, 0x1E61}, KeyCase{"KeyA", "A", {}, 0x1E41},
                    // The layout's character, at the key's place: Q on an AZERTY keyboard's A key.
                    KeyCase{"KeyQ", "a", {}, 0x1061}, KeyCase{"Digit1", "!", {}, 0x0221},
                    KeyCase{"Enter", "Enter", {}, 0x1C0D}, KeyCase{"NumpadEnter", "Enter", {}, 0x1C0D},
                    KeyCase{"Escape", "Escape", {}, 0x011B}, KeyCase{"Backspace", "Backspace", {}, 0x0E08},
                    KeyCase{"Space", " ", {}, 0x3920}, KeyCase{"ArrowUp", "ArrowUp", {}, 0x4800},
                    KeyCase{"F10", "F10", {}, 0x4400}, KeyCase{"KeyC", "c", {true, false}, 0x2E03},
                    KeyCase{"KeyC", "C", {true, false}, 0x2E03}, KeyCase{"KeyX", "x", {false, true}, 0x2D00},
                    // Keys the XT keyboard lacked still answer "press any key".
                    KeyCase{"F12", "F12", {}, 0x0000}, KeyCase{"IntlBackslash", "<", {}, 0x0000},
                    KeyCase{"ShiftLeft", "Shift", {}, std::nullopt}, KeyCase{"ControlRight", "Control", {}, std::nullopt},
                    KeyCase{"CapsLock", "CapsLock", {}, std::nullopt}, KeyCase{"AltRight", "AltGraph", {}, std::nullopt}));

struct BrowserKeyCase {
  std::string_view code;
  KeyModifiers modifiers;
  // True when the press is left to the browser rather than given to the program.
  bool browsers;
};

// Shows a case as its modifiers and code, for example Ctrl+KeyR.
void PrintTo(const BrowserKeyCase& c, std::ostream* out) {
  *out << (c.modifiers.ctrl ? "Ctrl+" : "") << (c.modifiers.alt ? "Alt+" : "") << (c.modifiers.meta ? "Meta+" : "") << c.code;
}

class BrowserKey : public testing::TestWithParam<BrowserKeyCase> {};

TEST_P(BrowserKey, left_to_the_browser) {
  const BrowserKeyCase& c = GetParam();
  EXPECT_EQ(is_browser_key(c.code, c.modifiers), c.browsers) << c.code;
}

INSTANTIATE_TEST_SUITE_P(
    web_keys, BrowserKey,
    testing::Values(BrowserKeyCase{"F5", {}, true}, BrowserKeyCase{"F11", {}, true}, BrowserKeyCase{"F12", {}, true},
                    BrowserKeyCase{"Tab", {}, true}, BrowserKeyCase{"KeyR", {true, false, false}, true},
                    BrowserKeyCase{"KeyW", {true, false, false}, true},
                    BrowserKeyCase{"KeyI", {true, false, false}, true},  // Ctrl+Shift+I
                    BrowserKeyCase{"ArrowLeft", {false, true, false}, true},
                    BrowserKeyCase{"KeyR", {false, false, true}, true}, BrowserKeyCase{"KeyR", {}, false},
                    BrowserKeyCase{"KeyF", {}, false}, BrowserKeyCase{"Escape", {}, false},
                    BrowserKeyCase{"Enter", {}, false}, BrowserKeyCase{"Space", {}, false},
                    BrowserKeyCase{"ArrowUp", {}, false}));

// Shift+F12 records, as in the window; F12 alone and Shift+F12 with another
// modifier stay the browser's, and Shift with another key is the program's.
TEST(web_keys, shift_f12_alone_records) {
  // The designated initializer leaves every other modifier false.
  const KeyModifiers shift{.shift = true};
  EXPECT_TRUE(is_record_key("F12", shift));
  EXPECT_FALSE(is_record_key("F12", {}));
  // Shift together with any further modifier no longer records.
  EXPECT_FALSE(is_record_key("F12", {.ctrl = true, .shift = true}));
  EXPECT_FALSE(is_record_key("F11", shift));
  EXPECT_FALSE(is_record_key("KeyR", shift));
}

}  // namespace
}  // namespace host::web
