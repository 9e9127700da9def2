/*
 * Checks the emulated DOS memory layout: a near heap inside the one 64 KB data segment, between
 * the static data and the stack, and far blocks placed outside that segment. Each test builds a
 * fresh PC that reports a chosen amount of free DOS memory, then checks heap_free_bytes,
 * near_malloc and far_calloc against it. claim_arena makes the start-up claim that leaves 600
 * bytes of the heap, so later near requests meet exactly that remainder.
 */
#include <gtest/gtest.h>

#include "platform/dos/dos_memory.h"
#include "platform/machine/dos_state.h"
#include "platform/machine/machine.h"
#include "platform/dos/pc.h"
#include "support/test_support.h"

namespace {

using testing_support::FreshPc;

// Everything else stays at the default config, so only the free-memory figure the machine reports
// changes.
platform::MachineConfig with_memory(uint32_t dos_free_bytes) {
  platform::MachineConfig config;
  config.dos_free_bytes = dos_free_bytes;
  return config;
}

// The start-up claim: the heap's free size less 600, in 16-bit arithmetic.
uint16_t claim_arena() { return platform::near_malloc(static_cast<uint16_t>(platform::heap_free_bytes() - 600)); }

TEST(dos_memory, heap_free_is_the_data_segment_less_static_data_and_stack) {
  struct Case {
    uint32_t total;
    uint16_t heap_free;
    bool arena_fits;
  };
  // The rows show heap free as the total less 8,536, capped at 57,000: 9,136 gives 600, 9,137
  // gives 601, 9,000 gives 464, and any total of 8,536 or less gives 0. The arena claim then asks
  // for the heap less 600: 601 asks for 1 byte and fits, 600 asks for 0, and 464 asks for 65,400,
  // which cannot fit.
  const Case cases[] = {
      {platform::kDefaultDosFreeBytes, 57'000, true},
      {platform::kMaxDosFreeBytes, 57'000, true},
      {0xFFFFFFFF, 57'000, true},
      {65'536, 57'000, true},
      {9'136, 600, false},  // an arena of 0 bytes is no block
      {9'137, 601, true},
      {9'000, 464, false},  // 464 - 600 wraps to 65,400
      {8'536, 0, false},
      {100, 0, false},
  };
  for (const Case& c : cases) {
    FreshPc pc(with_memory(c.total));
    EXPECT_EQ(platform::heap_free_bytes(), c.heap_free) << c.total;
    // near_malloc returns offset 0 for no block, so a non-zero result is the fits flag.
    EXPECT_EQ(claim_arena() != 0, c.arena_fits) << c.total;
  }
}

TEST(dos_memory, near_blocks_lie_above_static_data_and_below_the_stack) {
  FreshPc pc;
  uint16_t arena = claim_arena();
  // The first near block starts where the static data ends.
  EXPECT_EQ(arena, platform::DosMemory::kStaticDataBytes);
  // 56,400 is 57,000 less the 600 left free, and the arena must end at or below the stack at the
  // top of the 64 KB segment.
  EXPECT_LE(arena + 56'400u, 0x10000u - platform::DosMemory::kStackBytes);
  EXPECT_EQ(platform::heap_free_bytes(), 600);
  // The 600 bytes left over are one run right after the arena: a 601-byte request fails and a
  // 600-byte one lands at arena + 56,400.
  EXPECT_EQ(platform::near_malloc(601), 0);
  EXPECT_EQ(platform::near_malloc(600), arena + 56'400);
}

TEST(dos_memory, offscreen_block_needs_its_paragraphs_beyond_the_data_segment) {
  struct Case {
    uint32_t total;
    bool fits;
  };
  // A 6000 × 2 request is 12,000 bytes, or 750 paragraphs of 16 bytes, and DOS adds one more
  // paragraph of header, 12,016 bytes in all. The machine needs this beyond the 65,536 bytes of
  // the data segment, so one byte less fails.
  const Case cases[] = {
      {platform::kDefaultDosFreeBytes, true},
      {65'536 + 12'016, true},  // 750 paragraphs and DOS's arena header
      {65'536 + 12'015, false},
      {65'536, false},
      {30'000, false},
  };
  for (const Case& c : cases) {
    FreshPc pc(with_memory(c.total));
    EXPECT_EQ(!platform::far_calloc(6000, 2).is_null(), c.fits) << c.total;
  }
}

TEST(dos_memory, far_block_is_zero_filled_and_outside_the_data_segment) {
  FreshPc pc;
  // Whatever an earlier program left in that memory.
  for (uint16_t offset = 0; offset < 12'000; ++offset) platform::pokeb(0x2001, offset, 0xA5);
  // The bytes were set to 0xA5 beforehand, so the zero check that follows shows that far_calloc
  // itself fills the block.
  platform::FarPtr block = platform::far_calloc(6000, 2);
  ASSERT_FALSE(block.is_null());
  // The linear address is segment × 16 plus offset.
  uint32_t start = (static_cast<uint32_t>(block.segment) << 4) + block.offset;
  uint32_t data_start = static_cast<uint32_t>(platform::kDataSegment) << 4;
  // The block must lie wholly above the data segment's 64 KB or wholly below its start.
  EXPECT_TRUE(start >= data_start + 0x10000 || start + 12'000 <= data_start);
  for (uint16_t offset = 0; offset < 12'000; ++offset)
    ASSERT_EQ(platform::peekb(block.segment, static_cast<uint16_t>(block.offset + offset)), 0) << offset;

  // A second far block starts at or after the end of the first, so the two never overlap.
  platform::FarPtr second = platform::far_calloc(10, 2);
  ASSERT_FALSE(second.is_null());
  EXPECT_GE((static_cast<uint32_t>(second.segment) << 4) + second.offset, start + 12'000);
}

TEST(dos_memory, empty_or_impossible_far_requests_fail) {
  FreshPc pc;
  // A zero count, a zero size, a count-by-size product past 32 bits, and a request larger than the
  // most memory the machine can have all give a null pointer.
  EXPECT_TRUE(platform::far_calloc(0, 2).is_null());
  EXPECT_TRUE(platform::far_calloc(6000, 0).is_null());
  EXPECT_TRUE(platform::far_calloc(0xFFFFFFFF, 0xFFFFFFFF).is_null());
  EXPECT_TRUE(platform::far_calloc(1, platform::kMaxDosFreeBytes).is_null());
}

}  // namespace
