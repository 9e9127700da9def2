// Helpers for the text-mode interface tests: the text screen as bytes, mouse
// steps for a QueueHost, and a scratch stack laid out in the data segment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/machine/machine.h"
#include "platform/machine/mouse_driver.h"
#include "platform/dos/pc.h"
#include "platform/shared/text_screen.h"
#include "platform/shared/video_modes.h"
#include "support/test_support.h"

namespace ui_testing {

inline constexpr uint16_t kTextSegment = platform::known_mode(platform::kTextMode80x25).segment;

inline uint8_t char_at(int column, int row) {
  return platform::peekb(kTextSegment, static_cast<uint16_t>(platform::text_cell_offset(column, row)));
}
inline uint8_t attr_at(int column, int row) {
  return platform::peekb(kTextSegment, static_cast<uint16_t>(platform::text_cell_offset(column, row) + 1));
}

// Characters of one row from `left` to `right`, inclusive.
inline std::string row_text(int row, int left, int right) {
  std::string out;
  for (int column = left; column <= right; ++column) out += static_cast<char>(char_at(column, row));
  return out;
}

inline std::vector<uint8_t> screen_bytes() {
  std::vector<uint8_t> out(platform::kTextScreenBytes);
  for (uint16_t i = 0; i < out.size(); ++i) out[i] = platform::peekb(kTextSegment, i);
  return out;
}

// Every cell different, so that a restore that misses one shows.
inline void fill_screen_with_pattern() {
  for (uint16_t cell = 0; cell < platform::kTextColumns * platform::kTextRows; ++cell) {
    const auto at = static_cast<uint16_t>(cell * platform::kTextCellBytes);
    platform::pokeb(kTextSegment, at, static_cast<uint8_t>('!' + cell % 90));
    platform::pokeb(kTextSegment, static_cast<uint16_t>(at + 1), static_cast<uint8_t>(cell % 127 + 1));
  }
}

// A scratch stack from `floor` to `top` (near addresses).
inline void set_scratch(uint16_t floor, uint16_t top) {
  korvantise::program.memory.scratch_floor = floor;
  korvantise::program.memory.scratch_top = top;
}

// The pointer on a text cell, the buttons as given.
inline testing_support::QueueHost::Step mouse_at(int column, int row, uint16_t buttons = 0) {
  return [=](platform::Machine& machine) {
    machine.mouse().host_move_to(platform::mouse_pixel_of_cell(column), platform::mouse_pixel_of_cell(row));
    machine.mouse().host_set_buttons(buttons);
  };
}

// A step that runs `check` first: it sees the effect of every earlier reading.
template <typename Check>
testing_support::QueueHost::Step check_then(Check check, testing_support::QueueHost::Step step) {
  return [=](platform::Machine& machine) {
    check(machine);
    step(machine);
  };
}

}  // namespace ui_testing
