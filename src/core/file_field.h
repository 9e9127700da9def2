// The file field: the model file's name as start-up, the options screen and
// the loader share it, kept as a DOS buffered-input record.  Its capacity is
// the longest model file name the program takes, and so the longest a front
// end may hand it.
#pragma once

#include <cstdint>

namespace korvantise {

// Capacity byte, length byte, then the NUL-terminated name.
struct FileField {
  static constexpr uint8_t kCapacity = 37;
  uint8_t bytes[kCapacity + 3] = {};
  uint8_t length() const { return bytes[1]; }
  char* name() { return reinterpret_cast<char*>(bytes + 2); }
  const char* name() const { return reinterpret_cast<const char*>(bytes + 2); }
};

}  // namespace korvantise
