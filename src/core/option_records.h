// The options screen's records, owned by the main cycle and passed by
// address: the choices, and the spot table that the screen fills and the
// loader reads to place its notice by the FILE box.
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

inline constexpr int16_t kSpotFile = 7;
inline constexpr int16_t kSpotShow = 8;
inline constexpr int16_t kSpotExit = 9;
inline constexpr int16_t kSpotPerspective = 5;

}  // namespace korvantise
