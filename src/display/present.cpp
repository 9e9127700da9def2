#include "display/present.h"

#include "core/state.h"
#include "display/mode.h"
#include "platform/dos/bios.h"
#include "platform/shared/video_memory.h"

namespace korvantise {

namespace {

constexpr int16_t kEgaFirst = 20;
constexpr int16_t kEgaBytes = 60;
constexpr int16_t kEgaRows = platform::kEgaHeight;
constexpr int16_t kHercFirst = 22;
constexpr int16_t kHercBytes = 68;
constexpr int16_t kHercRows = platform::kHercHeight;
constexpr int16_t kCgaFirst = 20;
// The two CGA banks as segments, so that each starts at offset 0.
constexpr uint16_t kCgaEvenBank = platform::kCgaSegment;
constexpr uint16_t kCgaOddBank = platform::kCgaSegment + platform::kCgaOddBank / 16;

int16_t other_page(int16_t page) { return page == 0 ? 1 : 0; }

// Stores zero words upward from `address`; returns the address after them.
uint16_t store_zero_words(uint16_t segment, uint16_t address, int16_t words) {
  for (int16_t i = 0; i < words; ++i, address = static_cast<uint16_t>(address + 2)) platform::pokew(segment, address, 0);
  return address;
}

// One bank's half of cga_copy: every other bitmap row from `source`.
void copy_alternate_rows(uint16_t bank, int16_t first, platform::FarPtr source, int16_t bytes, int16_t rows) {
  uint16_t target = static_cast<uint16_t>(first);
  uint16_t from = source.offset;
  for (int16_t row = 0; row < rows / 2; ++row) {
    for (int16_t word = 0; word < bytes / 2; ++word) {
      platform::pokew(bank, target, platform::peekw(source.segment, from));
      target = static_cast<uint16_t>(target + 2);
      from = static_cast<uint16_t>(from + 2);
    }
    from = static_cast<uint16_t>(from + bytes);
    target = static_cast<uint16_t>(target + platform::kCgaLineBytes - bytes);
  }
}

}  // namespace

void ega_present(int16_t page) {
  platform::bios_select_page(static_cast<uint8_t>(page));
  ega_clear(kEgaFirst, kEgaBytes, kEgaRows, video_segments[kEgaPageSegments + other_page(page)]);
}

void cga_present(int16_t) {
  cga_copy(kCgaFirst, program.memory.offscreen, kOffscreenRowBytes, kOffscreenRows);
  fill_words(program.memory.offscreen, kOffscreenWords, 0);
}

void herc_present(int16_t page) {
  herc_show_page(page);
  herc_clear(kHercFirst, kHercBytes, kHercRows, video_segments[kHercPageSegments + other_page(page)]);
}

// The stores go through the graphics controller as the line routines and
// the BIOS leave it (replace, bit mask FFh, all planes): each zero byte
// clears eight pixels in all four planes.
void ega_clear(int16_t first, int16_t bytes, int16_t rows, uint16_t segment) {
  int16_t words = static_cast<int16_t>(bytes / 2);
  uint16_t skip = static_cast<uint16_t>(platform::kEgaLineBytes - 2 * words);
  uint16_t address = static_cast<uint16_t>(first);
  for (int16_t row = 0; row < rows; ++row)
    address = static_cast<uint16_t>(store_zero_words(segment, address, words) + skip);
}

// Each row starts at the same column one scan line down, in the next bank.
void herc_clear(int16_t first, int16_t bytes, int16_t rows, uint16_t segment) {
  int16_t words = static_cast<int16_t>(bytes / 2);
  uint16_t address = static_cast<uint16_t>(first);
  for (int16_t row = 0; row < rows; ++row) {
    store_zero_words(segment, address, words);
    address = platform::herc_line_down(address);
  }
}

void cga_copy(int16_t first, platform::FarPtr bitmap, int16_t bytes, int16_t rows) {
  copy_alternate_rows(kCgaEvenBank, first, bitmap, bytes, rows);
  platform::FarPtr odd_rows{bitmap.segment, static_cast<uint16_t>(bitmap.offset + bytes)};
  copy_alternate_rows(kCgaOddBank, first, odd_rows, bytes, rows);
}

void fill_words(platform::FarPtr address, uint16_t count, uint16_t value) {
  uint16_t at = address.offset;
  for (uint16_t i = 0; i < count; ++i, at = static_cast<uint16_t>(at + 2)) platform::pokew(address.segment, at, value);
}

}  // namespace korvantise
