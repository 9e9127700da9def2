// The video mode table against the machine: each BIOS mode's row says what
// a mode set on a fresh machine leaves behind, and the Hercules row what the
// program's own programming of that card shows.
#include <gtest/gtest.h>

#include "platform/dos/bios.h"
#include "platform/dos/pc.h"
#include "platform/shared/bios_data.h"
#include "platform/shared/video_modes.h"
#include "support/test_support.h"

namespace {

using platform::ModeKind;
using platform::VideoCard;
using platform::VideoMode;
using testing_support::FreshPc;

class VideoModeRow : public ::testing::TestWithParam<VideoMode> {};

// A mode set from the boot mode: the mode byte, its columns in the BIOS data
// area and from function 0Fh, the picture's size, text or graphics, and the
// last page the BIOS lets the program select.
TEST_P(VideoModeRow, bios_mode_set_gives_what_the_row_says) {
  const VideoMode& row = GetParam();
  FreshPc pc;
  platform::bios_set_mode(row.number);
  EXPECT_EQ(platform::peekb(0x0040, platform::kBiosModeByte - 0x400), row.number);
  EXPECT_EQ(platform::peekw(0x0040, platform::kBiosColumnsWord - 0x400), row.columns);
  platform::Regs regs;
  regs.ax = 0x0F00;
  platform::int86(0x10, regs);
  EXPECT_EQ(regs.al(), row.number);
  EXPECT_EQ(regs.ah(), row.columns);
  const platform::Image picture = pc.machine.scanout();
  EXPECT_EQ(picture.width, row.width);
  EXPECT_EQ(picture.height, row.height);
  EXPECT_EQ(pc.machine.shows_graphics(), row.kind == ModeKind::graphics);
  platform::bios_select_page(static_cast<uint8_t>(row.pages - 1));
  EXPECT_EQ(platform::peekb(0x0040, platform::kBiosActivePageByte - 0x400), row.pages - 1);
  platform::bios_select_page(row.pages);
  EXPECT_EQ(platform::peekb(0x0040, platform::kBiosActivePageByte - 0x400), row.pages - 1);
}

std::vector<VideoMode> rows_of(VideoCard card) {
  std::vector<VideoMode> rows;
  for (const VideoMode& row : platform::kVideoModes)
    if (row.card == card) rows.push_back(row);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(video_modes, VideoModeRow, ::testing::ValuesIn(rows_of(VideoCard::color)),
                         [](const ::testing::TestParamInfo<VideoMode>& row_info) {
                           return "mode_" + std::to_string(row_info.param.number);
                         });

TEST(video_modes, every_bios_row_is_found_by_its_number_and_hercules_by_none) {
  for (const VideoMode& row : platform::kVideoModes) {
    const VideoMode* found = platform::bios_mode(row.number);
    const VideoMode* expected = row.card == VideoCard::hercules ? nullptr : &row;
    EXPECT_EQ(found, expected);
  }
  EXPECT_EQ(platform::bios_mode(0x13), nullptr);
}

// The memory behind a row's segment, for the layout checks below.
uint32_t window_bytes(uint16_t segment) {
  if (segment == platform::kEgaSegment) return platform::kPlaneWindowBytes;
  if (segment == platform::kHercSegment) return platform::kHercMemoryBytes;
  return segment == platform::kCgaSegment ? platform::kColorTextBytes : 0;
}

// Facts that tie a row's numbers together, so a mistyped one shows: the
// BIOS's 8-pixel-wide cells tile the picture, a graphics scan line holds
// the row's pixels, a page holds what is shown, and the pages fit the
// memory behind the segment.
TEST(video_modes, each_row_is_a_consistent_layout) {
  for (const VideoMode& row : platform::kVideoModes) {
    SCOPED_TRACE(static_cast<int>(row.number));
    const int shown_bytes = row.kind == ModeKind::text ? row.line_bytes * row.rows : row.line_bytes * row.height;
    EXPECT_LE(shown_bytes, row.page_bytes);
    EXPECT_LE(uint32_t{row.pages} * row.page_bytes, window_bytes(row.segment));
    if (row.kind == ModeKind::graphics) {
      EXPECT_EQ(row.width * row.bits_per_pixel, row.line_bytes * 8);
    }
    if (row.columns == 0) continue;  // the Hercules card: the program draws its own glyphs
    EXPECT_EQ(row.columns * 8, row.width);
    EXPECT_EQ(row.rows * row.cell_lines, row.height);
  }
}

// The Hercules card's picture comes from its CRTC registers, which the
// program sets for graphics with the standard 720 x 348 table.  The table
// is written out as published, not read from the program, so that a wrong
// size in the row and the program's table alike still shows.
TEST(video_modes, hercules_row_is_the_picture_of_the_programmed_card) {
  FreshPc pc;
  constexpr uint8_t kGraphicsCrtc[] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
  platform::outp(platform::kHercConfiguration, platform::kHercAllowGraphicsBit);
  platform::outp(platform::kHercModeControl, platform::kHercGraphicsBit);
  for (uint8_t r = 0; r < sizeof kGraphicsCrtc; ++r) {
    platform::outp(platform::kHercCrtcIndex, r);
    platform::outp(platform::kHercCrtcData, kGraphicsCrtc[r]);
  }
  platform::outp(platform::kHercModeControl, platform::kHercGraphicsBit | platform::kHercDisplayOnBit);
  const VideoMode row = rows_of(VideoCard::hercules).front();
  const platform::Image picture = pc.machine.scanout();
  EXPECT_EQ(picture.width, row.width);
  EXPECT_EQ(picture.height, row.height);
}

}  // namespace
