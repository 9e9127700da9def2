// The program's start-up and main cycle on a fresh machine, driven by queued
// input: memory claims and their fatal messages, the mouse test, the file
// name from the command line, SHOW without a file and EXIT.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/main_cycle.h"
#include "core/adapter.h"
#include "core/option_records.h"
#include "core/state.h"
#include "platform/machine/color_card.h"
#include "platform/dos/dos_memory.h"
#include "platform/machine/dos_state.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"
#include "platform/dos/pc.h"
#include "platform/shared/text_screen.h"
#include "support/test_support.h"

namespace {

using testing_support::FreshPc;
using testing_support::QueueHost;

// Free DOS memory at which the near heap has `near_free` bytes left.
constexpr uint32_t kNearOverhead = platform::DosMemory::kStaticDataBytes + platform::DosMemory::kStackBytes;
// 6,000 words in whole paragraphs, plus DOS's arena header paragraph.
constexpr uint32_t kOffscreenNeed = (12'000 / 16 + 1) * 16;

// Status stays -1 until run_program returns; out is everything the program wrote to its stdout
// copy.
struct ProgramRun {
  int status = -1;
  std::string out;
};

// The queued host answers each wait for input with its next step; when the queue runs out the run
// ends with status 3, which the tests below treat as reaching the options screen's wait. out is
// read only after the run so it holds all the output.
ProgramRun run_main(FreshPc& pc, std::ostringstream& out, QueueHost& host, std::vector<std::string> args = {}) {
  pc.machine.set_host(&host);
  ProgramRun run;
  run.status = platform::run_program(pc.machine, [&] { korvantise::program_main(args); });
  run.out = out.str();
  return run;
}

// Without a memory figure the machine starts with the default free DOS memory.
platform::MachineConfig config_with(std::ostringstream& out, uint32_t dos_free_bytes = platform::kDefaultDosFreeBytes) {
  platform::MachineConfig config;
  config.dos_free_bytes = dos_free_bytes;
  config.stdout_copy = &out;
  return config;
}

// Reads the character byte of a text cell; column 1, row 1 is the screen's top-left cell, where
// the frame corner lies.
uint8_t code_at(FreshPc& pc, int column, int row) {
  return pc.machine.color_card().text_memory()[platform::text_cell_offset(column, row)];
}

// Both ends are included: columns 27 to 35 give nine characters.
std::string row_text(FreshPc& pc, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) text += static_cast<char>(code_at(pc, column, row));
  return text;
}

// The mark of a spot of the options screen, where it places them.
const korvantise::OptionSpot& spot(int16_t number) { return korvantise::kOptionSpots[static_cast<size_t>(number)]; }

// The mark cell's character: 254 for the chosen spot of its group, 9 for an open one.
uint8_t mark_of(FreshPc& pc, int16_t number) { return code_at(pc, spot(number).column, spot(number).row); }

// The step moves the pointer to the top-left pixel of the spot's cell and holds button 1 down; the
// button stays down until a release step.
QueueHost::Step click_spot(int16_t number) {
  return [number](platform::Machine& m) {
    m.mouse().host_move_to(platform::mouse_pixel_of_cell(spot(number).column),
                           platform::mouse_pixel_of_cell(spot(number).row));
    m.mouse().host_set_buttons(1);
  };
}

QueueHost::Step release() {
  return [](platform::Machine& m) { m.mouse().host_set_buttons(0); };
}

// Status 1 with a fatal message on stdout for each short case, status 3 and no output once memory
// is enough.
TEST(start_up, memory_limits_give_each_fatal_message) {
  struct Case {
    uint32_t dos_free_bytes;
    int status;
    const char* out;
  };
  const Case cases[] = {
      {0, 1, "MEMORY ALLOCATION FAILED\n"},
      // 599 bytes free: the 16-bit size wraps to 65,535, which cannot be met.
      {kNearOverhead + 599, 1, "MEMORY ALLOCATION FAILED\n"},
      // 600 bytes free: a size of 0 is no block.
      {kNearOverhead + 600, 1, "MEMORY ALLOCATION FAILED\n"},
      {kNearOverhead + 601, 1, "NOT ENOUGH MEMORY\n"},
      {0x10000 + kOffscreenNeed - 1, 1, "NOT ENOUGH MEMORY\n"},
      // Enough: the run goes on to the options screen and waits for input.
      {0x10000 + kOffscreenNeed, 3, ""},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    FreshPc pc(config_with(out, c.dos_free_bytes));
    QueueHost host;
    ProgramRun run = run_main(pc, out, host);
    EXPECT_EQ(run.status, c.status) << c.dos_free_bytes;
    EXPECT_EQ(run.out, c.out) << c.dos_free_bytes;
  }
}

// The arena is the free near heap less 600 bytes: 12,345 free near bytes give 11,745. scratch_top
// is the floor plus that size rounded down to even, so a size of 1 adds nothing when the floor is
// even.
TEST(start_up, arena_is_the_free_near_heap_less_600_and_the_stack_top_even) {
  struct Case {
    uint32_t dos_free_bytes;
    uint16_t arena_size;
  };
  for (Case c : {Case{kNearOverhead + 601, 1}, Case{kNearOverhead + 602, 2}, Case{kNearOverhead + 12'345, 11'745},
                 Case{platform::kDefaultDosFreeBytes, 65'536 - kNearOverhead - 600}}) {
    std::ostringstream out;
    FreshPc pc(config_with(out, c.dos_free_bytes));
    QueueHost host;
    run_main(pc, out, host);
    const korvantise::MemoryState& memory = korvantise::program.memory;
    EXPECT_EQ(memory.arena_size, c.arena_size) << c.dos_free_bytes;
    EXPECT_EQ(memory.arena, platform::DosMemory::kStaticDataBytes);
    EXPECT_EQ(memory.scratch_floor, memory.arena);
    EXPECT_EQ(memory.scratch_top, (memory.scratch_floor + c.arena_size) & ~1);
  }
}

// Only the bitmap's first 12,000 bytes are checked; the extra 1,000 poisoned bytes show the fill
// is not mistaken for untouched memory.
TEST(start_up, offscreen_bitmap_is_zero_filled_far_memory) {
  std::ostringstream out;
  FreshPc pc(config_with(out));
  // Garbage where the bitmap will go: it must be cleared when claimed.
  for (uint16_t i = 0; i < 13'000; ++i) platform::pokeb(platform::DosMemory::kFarHeapSegment, i, 0xAA);
  QueueHost host;
  run_main(pc, out, host);
  const platform::FarPtr offscreen = korvantise::program.memory.offscreen;
  ASSERT_FALSE(offscreen.is_null());
  EXPECT_GE(offscreen.segment, platform::DosMemory::kFarHeapSegment);
  for (uint16_t i = 0; i < 12'000; ++i) ASSERT_EQ(platform::peekb(offscreen.segment, i), 0) << i;
}

// requests() of 0 shows the run ended before it ever waited for input.
TEST(main_cycle, without_a_mouse_it_ends_at_once) {
  for (platform::MouseSetup setup : {platform::MouseSetup::no_driver, platform::MouseSetup::no_mouse}) {
    std::ostringstream out;
    platform::MachineConfig config = config_with(out);
    config.mouse = setup;
    FreshPc pc(config);
    QueueHost host;
    ProgramRun run = run_main(pc, out, host);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "MOUSE NOT FOUND\n");
    EXPECT_EQ(host.requests(), 0);
  }
}

// Only the first argument is used. The pointer pixel (168, 160) is (22 − 1) × 8 and (21 − 1) × 8,
// the top-left of SHOW's mark cell at column 22, row 21.
TEST(main_cycle, first_argument_names_the_file_and_the_pointer_goes_to_show) {
  std::ostringstream out;
  FreshPc pc(config_with(out));
  QueueHost host;
  run_main(pc, out, host, {"CUBE.3D", "IGNORED.3D"});
  EXPECT_EQ(row_text(pc, 17, 27, 35), "CUBE.3D  ");
  EXPECT_EQ(pc.machine.mouse().x(), 168);
  EXPECT_EQ(pc.machine.mouse().y(), 160);
  EXPECT_TRUE(pc.machine.mouse().pointer_shown());
}

// 52 characters go in and columns 27 to 63 hold the first 37, column 64 stays blank, and column 65
// is still the box's side, 179.
TEST(main_cycle, a_name_too_long_for_the_field_is_cut_to_37_characters) {
  std::ostringstream out;
  FreshPc pc(config_with(out));
  QueueHost host;
  run_main(pc, out, host, {std::string(37, 'A') + "BCDEFGHIJKLMNOP"});
  EXPECT_EQ(row_text(pc, 17, 27, 64), std::string(37, 'A') + " ");
  EXPECT_EQ(code_at(pc, 65, 17), 179);
}

// Every row 1 to 25 must be 80 blanks after EXIT.
TEST(main_cycle, exit_hides_the_pointer_clears_the_screen_and_ends_with_0) {
  std::ostringstream out;
  FreshPc pc(config_with(out));
  QueueHost host;
  host.push(click_spot(korvantise::kSpotExit));
  ProgramRun run = run_main(pc, out, host);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(pc.machine.mouse().pointer_shown());
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(row_text(pc, row, 1, 80), std::string(80, ' ')) << row;
}

// The queue picks CGA low, releases, clicks SHOW with no file name, answers the message with a
// space keystroke, then releases; the run ends at the next wait with status 3.
TEST(main_cycle, show_without_a_file_asks_for_one_then_draws_the_page_again) {
  std::ostringstream out;
  FreshPc pc(config_with(out));
  QueueHost host;
  std::string message_row;
  bool pointer_shown_at_message = true;
  host.push(click_spot(korvantise::profile_id(korvantise::Adapter::cga_low)));
  host.push(release());
  host.push(click_spot(korvantise::kSpotShow));
  // This step runs while the program waits at the message, so it sees the message row with the
  // pointer hidden.
  host.push([&](platform::Machine& m) {
    message_row = row_text(pc, 1, 1, 40);
    pointer_shown_at_message = m.mouse().pointer_shown();
    m.keyboard().host_press(0x3920);
  });
  host.push(release());
  ProgramRun run = run_main(pc, out, host);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "Data file name needed. Press any key...\n");
  EXPECT_EQ(message_row, "Data file name needed. Press any key... ");
  EXPECT_FALSE(pointer_shown_at_message);
  // The page again: CGA low resolution still chosen, SHOW not.
  EXPECT_EQ(code_at(pc, 1, 1), 218);
  EXPECT_EQ(mark_of(pc, korvantise::profile_id(korvantise::Adapter::ega_vga)), 9);
  EXPECT_EQ(mark_of(pc, korvantise::profile_id(korvantise::Adapter::cga_low)), 254);
  EXPECT_EQ(mark_of(pc, korvantise::kSpotShow), 9);
  EXPECT_TRUE(pc.machine.mouse().pointer_shown());
}

// Every click stays on the options screen: status 3 and no output, with the last adapter and
// projection clicked left marked.
TEST(main_cycle, clicks_on_choices_never_leave_the_page) {
  std::ostringstream out;
  FreshPc pc(config_with(out));
  QueueHost host;
  for (korvantise::Adapter adapter : {korvantise::Adapter::ega_vga, korvantise::Adapter::cga_high,
                                      korvantise::Adapter::cga_low, korvantise::Adapter::hercules}) {
    host.push(click_spot(korvantise::profile_id(adapter)));
    host.push(release());
  }
  host.push(click_spot(korvantise::kSpotOrthogonal));
  host.push(release());
  ProgramRun run = run_main(pc, out, host);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(mark_of(pc, korvantise::profile_id(korvantise::Adapter::hercules)), 254);
  EXPECT_EQ(mark_of(pc, korvantise::kSpotOrthogonal), 254);
  EXPECT_EQ(mark_of(pc, korvantise::kSpotPerspective), 9);
}

}  // namespace
