// The Hercules card: the configuration switch, who answers at B800h, and
// the picture its CRTC and mode control describe.
#include <gtest/gtest.h>

#include "platform/machine/hercules.h"
#include "platform/machine/ports.h"
#include "platform/machine/signals.h"
#include "platform/dos/pc.h"
#include "support/test_support.h"

namespace {

using platform::HerculesCard;
using platform::Rgb;
using testing_support::FreshPc;

// 720 x 348: 45 positions of 16 pixels, 87 rows of 4 scan lines.
constexpr uint8_t kGraphicsCrtc[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0x00, 0x00};

// Each register takes two writes, its index to 3B4h and then its value to 3B5h, so the index must
// go first. The loop covers registers 0 to 11, the whole table.
void program_crtc(const uint8_t (&table)[12]) {
  for (uint8_t r = 0; r < 12; ++r) {
    platform::outp(0x3B4, r);
    platform::outp(0x3B5, table[r]);
  }
}

// Traced from the rows: with configuration 00h, bits 1 and 7 of the written value are both dropped
// (8Ah reads back 08h). 01h keeps bit 1 but drops bit 7, 03h keeps both, and 02h alone drops bit
// 1. The card owns the upper page only in the rows with configuration 03h and bit 1 in the value
// written.
TEST(hercules, configuration_gates_graphics_and_page_one) {
  struct Case {
    uint8_t configuration;
    uint8_t written;
    uint8_t mode_control;
    bool owns_upper_page;
  };
  const Case cases[] = {
      {0x00, 0x8A, 0x08, false}, {0x01, 0x8A, 0x0A, false}, {0x03, 0x8A, 0x8A, true},
      {0x03, 0x0A, 0x0A, true},  {0x03, 0x28, 0x28, false}, {0x02, 0x0A, 0x08, false},
  };
  for (const Case& c : cases) {
    FreshPc pc;
    platform::outp(0x3BF, c.configuration);
    platform::outp(0x3B8, c.written);
    // The message names both inputs, since the cases run without a trace name.
    EXPECT_EQ(pc.machine.hercules().mode_control(), c.mode_control) << int(c.configuration) << " " << int(c.written);
    EXPECT_EQ(pc.machine.hercules().owns_upper_page(), c.owns_upper_page);
  }
}

TEST(hercules, b800_goes_to_the_card_only_while_it_owns_the_upper_page) {
  FreshPc pc;
  // The card does not own B800h yet, so this word stays out of its memory.
  platform::pokew(0xB800, 0, 0x1E41);  // a cell of the colour text screen
  platform::outp(0x3BF, 0x03);
  platform::outp(0x3B8, 0x0A);
  // With configuration 03h and mode control 0Ah, the same address now reaches the card, at offset
  // 8000h of the memory that starts at B000h.
  platform::pokeb(0xB800, 0, 0xFF);
  EXPECT_EQ(pc.machine.hercules().memory()[0x8000], 0xFF);
  // 28h lacks bit 1, so the window goes back, and the cell written first reads unchanged.
  platform::outp(0x3B8, 0x28);
  EXPECT_EQ(platform::peekw(0xB800, 0), 0x1E41);
}

TEST(hercules, picture_is_the_raster_the_crtc_describes_from_the_shown_page) {
  FreshPc pc;
  platform::outp(0x3BF, 0x03);
  program_crtc(kGraphicsCrtc);
  platform::outp(0x3B8, 0x0A);
  platform::pokeb(0xB000, 0x2000 * 1 + 90 * 1 + 0, 0x80);  // line 5, x 0
  platform::pokeb(0xB000, 0x2000 * 3 + 90 * 86 + 89, 0x01);  // line 347, x 719
  // B800h:0 is offset 8000h of the card, the start of page 1. Bit 6 is pixel 1.
  platform::pokeb(0xB800, 0, 0x40);                          // page 1: line 0, x 1
  ASSERT_TRUE(pc.machine.hercules().shows_graphics());
  platform::Image page0 = pc.machine.scanout();
  ASSERT_EQ(page0.width, 720);
  ASSERT_EQ(page0.height, 348);
  // The default configuration lights pixels in this grey, the same value the white tint gives in
  // the next test.
  Rgb lit{0xC8, 0xC8, 0xC8};
  EXPECT_EQ(page0.at(0, 5), lit);
  EXPECT_EQ(page0.at(719, 347), lit);
  EXPECT_EQ(page0.at(1, 0), (Rgb{0, 0, 0}));
  // Bit 7 selects page 1 for display, while bits 1 and 3 stay as before.
  platform::outp(0x3B8, 0x8A);
  platform::Image page1 = pc.machine.scanout();
  EXPECT_EQ(page1.at(1, 0), lit);
  EXPECT_EQ(page1.at(0, 5), (Rgb{0, 0, 0}));
}

TEST(hercules, monochrome_tint_comes_from_the_machine_configuration) {
  struct Case {
    platform::MonoTint tint;
    Rgb lit;
  };
  for (Case c : {Case{platform::MonoTint::white, {0xC8, 0xC8, 0xC8}}, Case{platform::MonoTint::green, {0x33, 0xFF, 0x33}},
                 Case{platform::MonoTint::amber, {0xFF, 0xB0, 0x00}}}) {
    platform::MachineConfig config;
    config.mono_tint = c.tint;
    FreshPc pc(config);
    // Configuration 01h allows graphics without giving the card B800h. That is enough here, since
    // only page 0 is written.
    platform::outp(0x3BF, 0x01);
    program_crtc(kGraphicsCrtc);
    platform::outp(0x3B8, 0x0A);
    platform::pokeb(0xB000, 0, 0x80);
    platform::Image picture = pc.machine.scanout();
    EXPECT_EQ(picture.at(0, 0), c.lit);
    EXPECT_EQ(picture.at(1, 0), (Rgb{0, 0, 0}));
  }
}

TEST(hercules, colour_card_is_shown_unless_graphics_and_display_are_on) {
  // 02h has graphics but not bit 3, while 08h and 28h have bit 3 but not graphics. In each case
  // the picture is the colour card's, 350 lines high, not the card's 348.
  for (uint8_t mode_control : {0x02, 0x08, 0x28}) {
    FreshPc pc;
    platform::outp(0x3BF, 0x03);
    program_crtc(kGraphicsCrtc);
    platform::outp(0x3B8, mode_control);
    EXPECT_FALSE(pc.machine.hercules().shows_graphics());
    EXPECT_EQ(pc.machine.scanout().height, 350) << int(mode_control);
  }
}

TEST(hercules, status_port_bits_change_between_reads) {
  FreshPc pc;
  uint8_t first = platform::inp(0x3BA);
  bool changed = false;
  // Makes up to 64 further reads, stopping at the first whose bit 7 differs from the first read.
  for (int i = 0; i < 64 && !changed; ++i) changed = ((platform::inp(0x3BA) ^ first) & 0x80) != 0;
  EXPECT_TRUE(changed);
}

// Alone on a bare port bus, the card says through its callback each time a
// write may move the B800h window, and the window is its own only once both
// the configuration and mode control allow it.
class QuietSignals final : public platform::MachineSignals {
 public:
  void touch_picture() override {}
  void request_input(platform::InputRequest) override {}
  bool has_host() const override { return false; }
  // Throwing keeps the noreturn promise and carries the status out.
  [[noreturn]] void halt(int status) override { throw platform::ProgramHalt{status}; }
};

TEST(hercules, tells_its_callback_when_the_upper_page_may_move) {
  platform::PortBus bus;
  QuietSignals signals;
  int calls = 0;
  // The third argument is the callback counted here.
  HerculesCard card(bus, signals, [&calls] { ++calls; });
  bus.out8(0x3BF, 0x03);
  // A configuration write calls back even though the window is not yet the card's.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(card.owns_upper_page());
  bus.out8(0x3B8, 0x0A);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(card.owns_upper_page());
  // A CRTC index write cannot move the window, so it makes no call.
  bus.out8(0x3B4, 0x01);
  EXPECT_EQ(calls, 2);
}

}  // namespace
