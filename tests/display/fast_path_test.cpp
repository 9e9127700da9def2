// The cards' fast path for stores to their windows (the EGA planes reached
// inline, CGA and Hercules memory stored to directly): frames drawn, shown
// and cleared by the program's own routines on each profile, and text mode
// after them, leave the same display memory and the same port writes with it
// as without it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/state.h"
#include "display/graph_text.h"
#include "display/mode.h"
#include "display/profile.h"
#include "display/display_support.h"
#include "platform/dos/pc.h"
#include "platform/machine/color_card.h"
#include "platform/machine/hercules.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "platform/machine/ports.h"

namespace {

using korvantise::program;

struct Outcome {
  std::vector<uint32_t> planes;
  std::vector<uint8_t> text;
  std::vector<uint8_t> hercules;
  std::vector<uint8_t> ram;
  std::vector<platform::PortWrite> ports;
};

// Frames of strokes in every colour, crossing the picture area and the
// labels' strip, each presented as the viewing loop does, with text between.
Outcome draw_frames(int16_t profile, bool fast) {
  platform::MachineConfig config;
  config.fast_video_writes = fast;
  display_testing::DisplayPc pc(config);
  korvantise::set_profile(profile);
  program.flags.single_page = (profile == 2 || profile == 3) ? 1 : 0;
  program.flags.bios_text = profile == 4 ? 0 : 1;
  pc.machine.ports().start_recording();
  korvantise::enter_graphics(profile);
  int16_t page = 0;
  for (int frame = 0; frame < 4; ++frame) {
    korvantise::graph_text("Latitude:", 10, 0, page);
    for (int16_t i = 0; i < 40; ++i) {
      const int16_t x = static_cast<int16_t>(7 * i + 13 * frame);
      program.profile.draw_line(x, static_cast<int16_t>(3 * i), static_cast<int16_t>(639 - x),
                                static_cast<int16_t>(199 - 2 * i), program.profile.color_of(static_cast<int16_t>(i % 16)),
                                page);
    }
    program.profile.present_page(page);
    page = static_cast<int16_t>(page ^ 1);
  }
  // Back in text mode B800h is the colour card's again, whichever card
  // answered there during the frames.
  korvantise::leave_graphics(profile);
  for (uint16_t offset = 0; offset < 64; ++offset) {
    platform::pokeb(0xB800, offset, static_cast<uint8_t>(offset + platform::peekb(0xB800, offset)));
    platform::pokew(0xB000, static_cast<uint16_t>(0x7FFF - 2 * offset), offset);
  }
  Outcome outcome;
  for (uint32_t offset = 0; offset < platform::kPlaneWindowBytes; ++offset) {
    outcome.planes.push_back(pc.machine.color_card().planes_at(static_cast<uint16_t>(offset)));
  }
  const uint8_t* text = pc.machine.color_card().text_memory();
  outcome.text.assign(text, text + platform::kColorTextBytes);
  const uint8_t* herc = pc.machine.hercules().memory();
  outcome.hercules.assign(herc, herc + platform::kHercMemoryBytes);
  const uint8_t* ram = pc.machine.memory().ram();
  outcome.ram.assign(ram, ram + platform::kRamBytes);
  outcome.ports = pc.machine.ports().recorded();
  return outcome;
}

TEST(fast_path, frames_leave_the_same_memory_and_port_writes_on_every_profile) {
  for (int16_t profile = 1; profile <= 4; ++profile) {
    const Outcome fast = draw_frames(profile, true);
    const Outcome exact = draw_frames(profile, false);
    EXPECT_EQ(fast.planes, exact.planes) << "profile " << profile;
    EXPECT_EQ(fast.text, exact.text) << "profile " << profile;
    EXPECT_EQ(fast.hercules, exact.hercules) << "profile " << profile;
    EXPECT_EQ(fast.ram, exact.ram) << "profile " << profile;
    EXPECT_EQ(fast.ports, exact.ports) << "profile " << profile;
    // The CGA modes are set through the BIOS and drawn off screen: no ports.
    if (profile == 1 || profile == 4) {
      EXPECT_FALSE(fast.ports.empty()) << "profile " << profile;
    }
  }
}

// Every write state the graphics controller and sequencer can be put in,
// sampled: rotation, set/reset and its enable, the four functions, bit masks
// and map masks, with byte and word stores after a read has loaded the
// latches.
TEST(fast_path, every_write_state_stores_what_the_exact_path_stores) {
  platform::MachineConfig exact_config;
  exact_config.fast_video_writes = false;
  platform::Machine fast;
  platform::Machine exact(exact_config);
  uint32_t seed = 2024;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (platform::Machine* m : {&fast, &exact}) m->color_card().set_mode(0x10);
  for (int round = 0; round < 3000; ++round) {
    const uint8_t registers[] = {next(), next(), next(), next(), next()};
    const uint8_t map_mask = next();
    const uint32_t address = platform::kPlaneWindowBase + (next() | (next() << 8)) % 0xFFFF;
    const uint8_t a = next();
    const uint8_t b = next();
    for (platform::Machine* m : {&fast, &exact}) {
      platform::PortBus& ports = m->ports();
      const uint8_t indices[] = {0, 1, 3, 8, 3};
      for (int r = 0; r < 5; ++r) ports.out16(0x3CE, static_cast<uint16_t>(indices[r] | (registers[r] << 8)));
      ports.out16(0x3C4, static_cast<uint16_t>(0x02 | (map_mask << 8)));
      m->memory().read8(address ^ 0x40);
      m->memory().write8(address, a);
      m->memory().write16(address + 2, static_cast<uint16_t>(a | (b << 8)));
    }
  }
  for (uint32_t offset = 0; offset < platform::kPlaneWindowBytes; ++offset) {
    ASSERT_EQ(fast.color_card().planes_at(static_cast<uint16_t>(offset)),
              exact.color_card().planes_at(static_cast<uint16_t>(offset)))
        << offset;
  }
}

}  // namespace
