// Model data lives in the arena, in the program's data segment.  The loader
// and the frame drawing reach it only through an ArenaView, which checks every
// access against the arena's bounds: an access outside is refused (a read
// gives 0, a write does nothing) and counted, so no model, however damaged,
// can touch memory beyond the arena, and a test can see that none tried.
#pragma once

#include <cstdint>

namespace korvantise {

class ArenaView {
 public:
  // The arena of program.memory as it is now.
  ArenaView();

  // Addresses are near addresses in the data segment; values little endian.
  int16_t read16(uint16_t address) const;
  void write16(uint16_t address, int16_t value);
  float read_float(uint16_t address) const;
  void write_float(uint16_t address, float value);

 private:
  bool holds(uint16_t address, uint32_t bytes) const;

  uint8_t* segment_ = nullptr;
  uint32_t first_ = 0;  // the arena is [first_, end_) of the segment
  uint32_t end_ = 0;
};

// Accesses refused since the program started (or since the last reset).
uint32_t arena_faults();
void reset_arena_faults();

}  // namespace korvantise
