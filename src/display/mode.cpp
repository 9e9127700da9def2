/*
 * Enters and leaves each adapter's graphics mode: EGA/VGA and CGA by BIOS mode sets, the Hercules
 * card through its ports. A Hercules switch blanks the display, loads all twelve CRTC registers,
 * fills display memory with a blank value, then turns the display on. For graphics, the
 * configuration port is written first, so that graphics and the upper page are allowed.
 */
#include "display/mode.h"

#include "platform/dos/bios.h"
#include "platform/dos/pc.h"
#include "platform/shared/video_memory.h"
#include "platform/shared/video_modes.h"

namespace korvantise {

namespace {

using platform::kHercConfiguration;
using platform::kHercCrtcData;
using platform::kHercCrtcIndex;
using platform::kHercModeControl;

// Mode control values: graphics or blinking text with the display off while
// the card is programmed, then on; page 0 or 1 shown in graphics.
constexpr uint8_t kGraphicsDisplayOff = platform::kHercGraphicsBit;
constexpr uint8_t kTextBlinkDisplayOff = platform::kHercBlinkBit;
constexpr uint8_t kDisplayOn = platform::kHercDisplayOnBit;
constexpr uint8_t kShowPage0 = platform::kHercGraphicsBit | platform::kHercDisplayOnBit;
// Page 1 is the page-0 value with the page bit added.
constexpr uint8_t kShowPage1 = kShowPage0 | platform::kHercPageOneBit;
// Graphics allowed, and the second 32 KB page at B800h enabled.
constexpr uint8_t kFullConfiguration = platform::kHercAllowGraphicsBit | platform::kHercUpperPageBit;

constexpr uint16_t kGraphicsFillWords = 0x8000;  // both pages, 64 KB
constexpr uint16_t kTextFillWords = 0x4000;      // 32 KB from B000h
// A space with attribute 07h, so that cleared text memory shows blank.
constexpr uint16_t kTextBlank = 0x0720;

}  // namespace

void ega_enter() {
  // After the mode set, page 0 is made the shown page.
  platform::bios_set_mode(platform::kEgaMode640x350);
  platform::bios_select_page(0);
}

void cga2_enter() { platform::bios_set_mode(platform::kCgaMode640x200); }
void cga4_enter() { platform::bios_set_mode(platform::kCgaMode320x200); }

void herc_enter() {
  herc_mode(1);
  herc_show_page(0);
}

void bios_leave() { platform::bios_set_mode(platform::kTextMode80x25); }
void herc_leave() { herc_mode(0); }

void herc_mode(int16_t graphics) {
  if (graphics != 0) herc_graphics();
  else herc_text();
}

void herc_graphics() {
  // Written before the fill, so the second 32 KB page at B800h that the fill reaches is enabled.
  platform::outp(kHercConfiguration, kFullConfiguration);
  herc_program(kGraphicsDisplayOff, herc_graphics_crtc, 0x0000, kGraphicsFillWords);
}

void herc_text() { herc_program(kTextBlinkDisplayOff, herc_text_crtc, kTextBlank, kTextFillWords); }

void herc_program(uint8_t mode_control, const CrtcTable& table, uint16_t fill, uint16_t word_count) {
  platform::outp(kHercModeControl, mode_control);
  for (uint8_t r = 0; r < table.size(); ++r) {
    platform::outp(kHercCrtcIndex, r);
    platform::outp(kHercCrtcData, table[r]);
  }
  // For 0x8000 words the offsets reach FFFEh, covering both pages from B000h without wrapping.
  for (uint32_t i = 0; i < word_count; ++i) platform::pokew(platform::kHercSegment, static_cast<uint16_t>(2 * i), fill);
  // mode_control comes without the display-on bit, so adding it switches the display on in the
  // same mode.
  platform::outp(kHercModeControl, static_cast<uint8_t>(mode_control + kDisplayOn));
}

// Any nonzero page shows page 1; both values keep graphics and the display on.
void herc_show_page(int16_t page) { platform::outp(kHercModeControl, page == 0 ? kShowPage0 : kShowPage1); }

}  // namespace korvantise
