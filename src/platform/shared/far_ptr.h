// Far pointers and the program's data segment: the words a DOS program and
// the machine under it both speak.
#pragma once

#include <cstdint>

namespace platform {

struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;
  bool is_null() const { return segment == 0 && offset == 0; }
  friend bool operator==(const FarPtr&, const FarPtr&) = default;
};

// The program's one data segment (DS = SS); near pointers are offsets in it.
inline constexpr uint16_t kDataSegment = 0x1000;

}  // namespace platform
