// The colour card's mode set: display memory cleared and the controller
// registers back in their defaults, whatever came before; and the card
// built alone on a bare port bus, its registers set through the bus.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dos/bios.h"
#include "platform/machine/color_card.h"
#include "platform/machine/ports.h"
#include "platform/machine/signals.h"
#include "platform/dos/pc.h"
#include "support/test_support.h"

namespace {

using testing_support::FreshPc;

// Memory and registers are changed before each mode set, so the set has to reset them and cannot
// just find them at their defaults.
TEST(color_card, mode_set_clears_memory_and_restores_the_register_defaults) {
  for (uint8_t mode : {0x03, 0x04, 0x06, 0x10}) {
    SCOPED_TRACE(mode);
    FreshPc pc;
    platform::pokeb(0xB800, 0x1234, 0x55);
    platform::pokeb(0xA000, 0x4321, 0x66);
    // A 16-bit OUT to an index port sends the index in the low byte and the value in the high
    // byte: 0x1803 puts 0x18 in register 3.
    platform::outpw(0x3CE, 0x1803);
    platform::outpw(0x3CE, 0x0F01);
    platform::outpw(0x3CE, 0x0108);
    platform::outpw(0x3C4, 0x0302);
    platform::outpw(0x3D4, 0x400C);
    platform::bios_set_mode(mode);
    const platform::ColorCard& card = pc.machine.color_card();
    EXPECT_EQ(card.mode(), mode);
    // Text mode 03h blanks every cell to a space in attribute 07h, and the graphics modes clear to
    // zero.
    uint16_t blank = mode == 0x03 ? 0x0720 : 0x0000;
    EXPECT_EQ(platform::peekw(0xB800, 0x1234), blank);
    // 0x7FFE is the last word of the 32 KB window at B800h.
    EXPECT_EQ(platform::peekw(0xB800, 0x7FFE), blank);
    // Plane memory is read through the card, since each plane sits behind the same A000h address.
    for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(card.plane_byte(plane, 0x4321), 0);
    EXPECT_EQ(card.graphics().data_rotate, 0x00);
    EXPECT_EQ(card.graphics().enable_set_reset, 0x00);
    EXPECT_EQ(card.graphics().bit_mask, 0xFF);
    EXPECT_EQ(card.graphics().mode, 0x00);
    EXPECT_EQ(card.sequencer().map_mask, 0x0F);
    EXPECT_EQ(card.start_address(), 0);
  }
}

// Setting mode 13h leaves the card in mode 10h, the last mode it took.
TEST(color_card, modes_it_does_not_run_are_refused) {
  FreshPc pc;
  platform::bios_set_mode(0x10);
  platform::bios_set_mode(0x13);
  EXPECT_EQ(pc.machine.color_card().mode(), 0x10);
}

// Page 1's start address 0x0800 counts two-byte cells, so it begins at byte 0x1000, where the test
// wrote a cell before the page changed.
TEST(color_card, text_picture_follows_the_start_address) {
  FreshPc pc;
  platform::pokeb(0xB800, 0x1000, 'A');
  platform::pokeb(0xB800, 0x1001, 0x1F);
  platform::Image page0 = pc.machine.scanout();
  platform::bios_select_page(1);
  EXPECT_EQ(pc.machine.color_card().start_address(), 0x0800);
  platform::Image page1 = pc.machine.scanout();
  EXPECT_EQ(page0.width, 640);
  EXPECT_NE(page0.rgb, page1.rgb);
}

// The card alone on a bare port bus, with signals that only count: the
// bus routes each register's OUTs to it, and every OUT it takes says the
// picture may have changed.
class CountingSignals final : public platform::MachineSignals {
 public:
  // Only counts, so a test can check whether OUTs reached the card.
  void touch_picture() override { ++touches; }
  void request_input(platform::InputRequest) override {}
  bool has_host() const override { return false; }
  // Throws, so a halt leaves the caller at once.
  [[noreturn]] void halt(int status) override { throw platform::ProgramHalt{status}; }
  int touches = 0;
};

// One scenario: the OUTs to make, in order, and a function that reads back one register value to
// compare with expected.
struct BareCardCase {
  std::string name;
  std::vector<platform::PortWrite> writes;
  std::function<int(const platform::ColorCard&)> observe;
  int expected = 0;
};

TEST(color_card, registers_are_set_through_a_bare_port_bus) {
  using Card = platform::ColorCard;
  // The byte form writes the index to 3CEh, then the value to data port 3CFh. The map mask keeps
  // four bits, so 0xF3 reads back as 0x03. The start address joins register 0Ch as the high byte
  // and 0Dh as the low byte, so 0x12 and 0x34 give 0x1234.
  const std::vector<BareCardCase> cases = {
      {"bit mask by word", {{0x3CE, 0xF008, 16}}, [](const Card& c) { return c.graphics().bit_mask; }, 0xF0},
      {"bit mask by bytes", {{0x3CE, 0x08}, {0x3CF, 0x3C}}, [](const Card& c) { return c.graphics().bit_mask; }, 0x3C},
      {"data rotate", {{0x3CE, 0x1803, 16}}, [](const Card& c) { return c.graphics().data_rotate; }, 0x18},
      {"map mask keeps four bits", {{0x3C4, 0xF302, 16}}, [](const Card& c) { return c.sequencer().map_mask; }, 0x03},
      {"start address", {{0x3D4, 0x120C, 16}, {0x3D4, 0x340D, 16}},
       [](const Card& c) { return c.start_address(); }, 0x1234},
      {"colour select", {{0x3D9, 0x15}}, [](const Card& c) { return c.color_select(); }, 0x15},
  };
  for (const BareCardCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new bus and card, so no register carries over from an earlier case.
    platform::PortBus bus;
    CountingSignals signals;
    Card card(bus, signals);
    for (const platform::PortWrite& w : c.writes) {
      if (w.width == 16) bus.out16(w.port, w.value);
      else bus.out8(w.port, static_cast<uint8_t>(w.value));
    }
    EXPECT_EQ(c.observe(card), c.expected);
    // Every case must notify the signals at least once.
    EXPECT_GT(signals.touches, 0);
  }
}

// Port 3B8h has no listener on this bus: the OUT goes nowhere, reading 3BAh gives 0xFF, and no
// picture touch is counted. The 16-bit OUT to 3CEh selects index 5 and writes 5, and 3CFh reads
// back whatever the selected register holds.
TEST(color_card, leaves_other_ports_unanswered_on_a_bare_bus) {
  platform::PortBus bus;
  CountingSignals signals;
  platform::ColorCard card(bus, signals);
  bus.out8(0x3B8, 0x0A);
  EXPECT_EQ(bus.in8(0x3BA), 0xFF);
  EXPECT_EQ(signals.touches, 0);
  bus.out16(0x3CE, 0x0505);
  EXPECT_EQ(bus.in8(0x3CF), 0x05);
}

// Each graphics controller register 0 to 8, written all ones through the
// data port, keeps only the bits the EGA gives it; index 9 has no register.
TEST(color_card, each_graphics_register_keeps_only_its_own_bits) {
  // Each index in turn is selected, written with 0xFF, and read back through the data port, so the
  // value read is what that index kept.
  constexpr uint8_t kKeptBits[] = {0x0F, 0x0F, 0x0F, 0x1F, 0x03, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};
  platform::PortBus ports;
  CountingSignals signals;
  platform::ColorCard card(ports, signals);
  for (uint8_t index = 0; index < std::size(kKeptBits); ++index) {
    ports.out8(platform::ColorCard::kGraphicsIndex, index);
    ports.out8(platform::ColorCard::kGraphicsData, 0xFF);
    EXPECT_EQ(ports.in8(platform::ColorCard::kGraphicsData), kKeptBits[index]) << int{index};
  }
  // Register 4's kept value also appears in the card's named field.
  EXPECT_EQ(card.graphics().read_map_select, 0x03);
}

}  // namespace
