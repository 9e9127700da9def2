// The options screen's records, owned by the main cycle and passed by address.
#pragma once

#include <array>
#include <cstdint>

namespace korvantise {

struct OptionSpot {
  int16_t column = 0;
  int16_t row = 0;
  int16_t group = 0;
};

// Entries 1 to 4 hold the chosen spot of groups 1 (adapter), 2 (projection),
// 3 (file) and 4 (action); entries 0 and 5 carry no meaning.
using Options = std::array<int16_t, 6>;
// Entries 1 to 9; entry 0 is not used.
using SpotTable = std::array<OptionSpot, 10>;

// A console-input style buffer: capacity byte (37), length byte, then the
// NUL-terminated name.
struct FileField {
  static constexpr uint8_t kCapacity = 37;
  uint8_t bytes[40] = {};
  uint8_t length() const { return bytes[1]; }
  char* name() { return reinterpret_cast<char*>(bytes + 2); }
  const char* name() const { return reinterpret_cast<const char*>(bytes + 2); }
};

inline constexpr int16_t kSpotFile = 7;
inline constexpr int16_t kSpotShow = 8;
inline constexpr int16_t kSpotExit = 9;
inline constexpr int16_t kSpotPerspective = 5;

void default_options(Options& options);
void options_screen(const Options& options, SpotTable& spots, const FileField& file_field);
int16_t pick_option(const SpotTable& spots, Options& options);
void choose_file(Options& options, const SpotTable& spots, FileField& file_field);

}  // namespace korvantise
