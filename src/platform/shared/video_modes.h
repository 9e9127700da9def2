// The PC's video modes, one row a mode: what the video BIOS sets, what the
// cards scan out and the hosts first show.  Every reader of a mode looks its
// row up here instead of testing the mode's number.
#pragma once

#include <cstdint>

#include "platform/shared/text_screen.h"
#include "platform/shared/video_memory.h"

namespace platform {

enum class VideoCard : uint8_t { color, hercules };
enum class ModeKind : uint8_t { text, graphics };

// The BIOS's numbers for the modes the colour card runs (int 10h, AH = 00h).
inline constexpr uint8_t kTextMode80x25 = 0x03;
inline constexpr uint8_t kCgaMode320x200 = 0x04;
inline constexpr uint8_t kCgaMode640x200 = 0x06;
inline constexpr uint8_t kEgaMode640x350 = 0x10;
// The Hercules card has no BIOS mode: the program programs it through its
// ports.  Its row carries a number no mode set can ask for (AL & 7Fh).
inline constexpr uint8_t kNoBiosMode = 0xFF;
// The mode the machine boots in, and the one every program leaves behind.
inline constexpr uint8_t kBootMode = kTextMode80x25;

struct VideoMode {
  uint8_t number = kNoBiosMode;
  VideoCard card = VideoCard::color;
  ModeKind kind = ModeKind::text;
  // The cell grid: the screen in text, the BIOS teletype's grid in graphics
  // (none on the Hercules card, where the program draws its own glyphs).
  int16_t columns = 0;
  int16_t rows = 0;
  int16_t cell_lines = 0;  // scan lines of a glyph
  // The picture as scanned out.
  int16_t width = 0;
  int16_t height = 0;
  uint16_t segment = 0;
  uint8_t planes = 0;          // graphics only
  uint8_t bits_per_pixel = 0;  // graphics only, in each plane
  uint16_t line_bytes = 0;     // one scan line's bytes (one cell row's in text)
  uint8_t pages = 1;           // the display pages the BIOS selects among
  uint16_t page_bytes = 0;     // apart in memory (each plane's, with planes)
};

// The IBM BIOS's layouts: text pages of 4 KB (2,000 bytes shown), 32 KB
// plane pages in 640 x 350 (28,000 bytes shown), and CGA's one 16 KB page.
inline constexpr VideoMode kVideoModes[] = {
    {.number = kTextMode80x25, .card = VideoCard::color, .kind = ModeKind::text, .columns = kTextColumns,
     .rows = kTextRows, .cell_lines = 14, .width = 640, .height = 350, .segment = segment_of(kColorTextBase),
     .line_bytes = 2 * kTextColumns, .pages = 8, .page_bytes = 0x1000},
    {.number = kCgaMode320x200, .card = VideoCard::color, .kind = ModeKind::graphics, .columns = 40,
     .rows = kTextRows, .cell_lines = 8, .width = 320, .height = 200, .segment = kCgaSegment, .planes = 1,
     .bits_per_pixel = 2, .line_bytes = kCgaLineBytes, .pages = 1, .page_bytes = 0x4000},
    {.number = kCgaMode640x200, .card = VideoCard::color, .kind = ModeKind::graphics, .columns = kTextColumns,
     .rows = kTextRows, .cell_lines = 8, .width = 640, .height = 200, .segment = kCgaSegment, .planes = 1,
     .bits_per_pixel = 1, .line_bytes = kCgaLineBytes, .pages = 1, .page_bytes = 0x4000},
    {.number = kEgaMode640x350, .card = VideoCard::color, .kind = ModeKind::graphics, .columns = kTextColumns,
     .rows = kTextRows, .cell_lines = 14, .width = kEgaWidth, .height = kEgaHeight, .segment = kEgaSegment,
     .planes = 4, .bits_per_pixel = 1, .line_bytes = kEgaLineBytes, .pages = 2, .page_bytes = 0x8000},
    {.number = kNoBiosMode, .card = VideoCard::hercules, .kind = ModeKind::graphics, .width = kHercWidth,
     .height = kHercHeight, .segment = kHercSegment, .planes = 1, .bits_per_pixel = 1, .line_bytes = kHercLineBytes,
     .pages = 2, .page_bytes = kHercPageBytes},
};

// The row of a BIOS mode number, or null when the BIOS has no such mode.
constexpr const VideoMode* bios_mode(uint8_t number) {
  if (number == kNoBiosMode) return nullptr;
  for (const VideoMode& mode : kVideoModes)
    if (mode.number == number) return &mode;
  return nullptr;
}

// The row of one of the numbers named above, checked as the code compiles.
consteval const VideoMode& known_mode(uint8_t number) { return *bios_mode(number); }

}  // namespace platform
