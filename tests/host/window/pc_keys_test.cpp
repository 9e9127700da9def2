// The BIOS key words the window makes of the desktop's keys.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "host/window/pc_keys.h"

namespace {

// Checks host::window::bios_key on SDL key symbols built from only a scancode and a modifier mask.
TEST(pc_keys, desktop_keys_become_bios_key_words) {
  struct Case {
    SDL_Scancode code;
    uint16_t mod;
    // The -1 marker lets a plain int table hold both "no key" and the real 0x0000 word that F13
    // gets.
    int word;  // -1: no key
  };
  // Caps Lock alone gives the capital letter and Caps Lock with Shift gives the small one again;
  // keys that are only modifiers give no word.
  const std::vector<Case> cases{
      {SDL_SCANCODE_A, KMOD_NONE, 0x1E61},      {SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
      {SDL_SCANCODE_A, KMOD_CAPS, 0x1E41},      {SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E61},
      {SDL_SCANCODE_C, KMOD_LCTRL, 0x2E03},     {SDL_SCANCODE_X, KMOD_LALT, 0x2D00},
      {SDL_SCANCODE_1, KMOD_LSHIFT, 0x0221},    {SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C0D},
      {SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0x1C0D}, {SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x011B},
      {SDL_SCANCODE_SPACE, KMOD_NONE, 0x3920},  {SDL_SCANCODE_F1, KMOD_NONE, 0x3B00},
      {SDL_SCANCODE_DOWN, KMOD_NONE, 0x5000},   {SDL_SCANCODE_F13, KMOD_NONE, 0x0000},
      {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, -1},   {SDL_SCANCODE_RCTRL, KMOD_RCTRL, -1},
      {SDL_SCANCODE_LALT, KMOD_LALT, -1},       {SDL_SCANCODE_CAPSLOCK, KMOD_NONE, -1},
  };
  for (const Case& c : cases) {
    // Value-initialised so every field but the two set below is zero.
    SDL_Keysym key{};
    key.scancode = c.code;
    key.mod = c.mod;
    std::optional<uint16_t> word = host::window::bios_key(key);
    // Folds the optional into the table's int form, with -1 for nullopt.
    EXPECT_EQ(word ? int{*word} : -1, c.word) << SDL_GetScancodeName(c.code) << " mod " << c.mod;
  }
}

}  // namespace
