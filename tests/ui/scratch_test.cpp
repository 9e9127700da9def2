#include <gtest/gtest.h>

#include <sstream>

#include "core/state.h"
#include "platform/dos/pc.h"
#include "ui/scratch.h"
#include "ui/ui_support.h"

namespace {

using korvantise::program;
using korvantise::scratch_alloc;
using korvantise::scratch_free;
using testing_support::FreshPc;

TEST(scratch, reservation_is_a_size_word_and_the_bytes_rounded_up_to_words) {
  struct Case {
    uint16_t request;
    uint16_t reserved_bytes;
  };
  for (Case c : {Case{0, 2}, Case{1, 4}, Case{2, 4}, Case{3, 6}, Case{4, 6}, Case{273, 276}}) {
    FreshPc pc;
    ui_testing::set_scratch(0x4000, 0x9000);
    uint16_t block = scratch_alloc(c.request);
    uint16_t new_top = 0x9000 - c.reserved_bytes;
    EXPECT_EQ(program.memory.scratch_top, new_top) << c.request;
    EXPECT_EQ(block, new_top + 2) << c.request;
    EXPECT_EQ(platform::near_read16(new_top), c.reserved_bytes / 2) << c.request;
    scratch_free(block);
    EXPECT_EQ(program.memory.scratch_top, 0x9000) << c.request;
  }
}

// Each case: the room between floor and top, the request, and whether it fits.
TEST(scratch, floor_is_reachable_exactly_and_never_passed) {
  struct Case {
    uint16_t floor;
    uint16_t top;
    uint16_t request;
    bool fits;
  };
  const Case cases[] = {
      {0x8000, 0x800A, 8, true},    // 5 words: the top lands on the floor
      {0x8000, 0x800A, 9, false},   // 6 words: one more than there is
      {0x8000, 0x8000, 0, false},   // not even the size word
      {0x0010, 0x0014, 100, false},  // the new top would wrap below address 0
      {0x0000, 0xFFFE, 65532, true},
      {0x0000, 0xFFFE, 65533, false},  // near 64 KB no reservation wraps to a small one
      {0x0000, 0xFFFE, 65535, false},
      {0x0000, 0x0000, 1, false},  // no arena claimed yet
  };
  for (const Case& c : cases) {
    FreshPc pc;
    ui_testing::set_scratch(c.floor, c.top);
    uint16_t block = scratch_alloc(c.request);
    EXPECT_EQ(block != 0, c.fits) << c.floor << " " << c.top << " " << c.request;
    if (c.fits) {
      EXPECT_EQ(program.memory.scratch_top, c.floor);
    } else {
      EXPECT_EQ(program.memory.scratch_top, c.top);
    }
  }
}

TEST(scratch, blocks_given_back_in_reverse_order_empty_the_stack) {
  FreshPc pc;
  ui_testing::set_scratch(0x4000, 0x9000);
  uint16_t a = scratch_alloc(42);
  uint16_t b = scratch_alloc(273);
  EXPECT_EQ(b + 276, a);  // B lies directly under A
  scratch_free(b);
  EXPECT_EQ(program.memory.scratch_top, 0x9000 - 44);
  scratch_free(a);
  EXPECT_EQ(program.memory.scratch_top, 0x9000);
}

TEST(scratch, giving_back_out_of_order_is_fatal_and_leaves_the_stack) {
  std::ostringstream out;
  platform::MachineConfig config;
  config.stdout_copy = &out;
  FreshPc pc(config);
  ui_testing::set_scratch(0x4000, 0x9000);
  uint16_t top_with_both = 0;
  int status = platform::run_program(pc.machine, [&] {
    uint16_t a = scratch_alloc(10);
    scratch_alloc(20);
    top_with_both = program.memory.scratch_top;
    scratch_free(a);
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out.str(), "error freeing storage\n");
  EXPECT_EQ(program.memory.scratch_top, top_with_both);
}

}  // namespace
