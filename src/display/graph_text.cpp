/*
 * Writes labels onto a graphics page by a route the run flags choose: the BIOS cursor and
 * teletype, or ROM font glyphs copied straight into Hercules page memory.
 */
#include "display/graph_text.h"

#include "core/state.h"
#include "platform/dos/bios.h"
#include "platform/dos/pc.h"
#include "platform/shared/bios_data.h"
#include "platform/shared/video_memory.h"

namespace korvantise {

namespace {

constexpr uint8_t kTextColor = 2;
constexpr int16_t kCellLines = 8;  // the ROM font's glyphs are 8 x 8

}  // namespace

void graph_text(const char* text, int16_t row, int16_t column, int16_t page) {
  // A zero bios_text takes the Hercules path, which ignores single_page and the BIOS cursor.
  if (program.flags.bios_text == 0) {
    herc_text_out(text, row, column, page);
    return;
  }
  // In single-page runs the cursor and the text always go to page 0.
  if (program.flags.single_page != 0) page = 0;
  platform::bios_set_cursor(static_cast<uint8_t>(page), static_cast<uint8_t>(row), static_cast<uint8_t>(column));
  bios_text_out(text, page);
}

void bios_text_out(const char* text, int16_t page) {
  for (const char* c = text; *c != '\0'; ++c)
    platform::bios_teletype(static_cast<uint8_t>(*c), static_cast<uint8_t>(page), kTextColor);
}

void herc_text_out(const char* text, int16_t row, int16_t column, int16_t page) {
  uint16_t segment = video_segments[kHercPageSegments + (page == 0 ? 0 : 1)];
  uint16_t cell = static_cast<uint16_t>(platform::herc_line_start(kCellLines * row) + column);
  for (const char* c = text; *c != '\0'; ++c, cell = static_cast<uint16_t>(cell + 1)) {
    // Each glyph is eight consecutive ROM bytes, one per scan line, copied into line j of the
    // cell.
    uint16_t glyph = static_cast<uint16_t>(platform::kRomFontOffset + 8 * static_cast<uint8_t>(*c));
    for (uint16_t j = 0; j < kCellLines; ++j)
      platform::pokeb(segment, static_cast<uint16_t>(cell + platform::herc_line_start(j)),
                      platform::peekb(platform::kRomFontSegment, static_cast<uint16_t>(glyph + j)));
  }
}

}  // namespace korvantise
