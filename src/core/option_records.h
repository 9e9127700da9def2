// The options screen's records, owned by the main cycle and passed by
// address: the choices, and the spot table that the screen fills and the
// loader reads to place its notice by the FILE box; and where the screen
// puts its spots, which the host's --render clicks as a person would.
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

inline constexpr int16_t kSpotPerspective = 5;
inline constexpr int16_t kSpotOrthogonal = 6;
inline constexpr int16_t kSpotFile = 7;
inline constexpr int16_t kSpotShow = 8;
inline constexpr int16_t kSpotExit = 9;

// The spots as the options screen places them (column, row, group): 1 to 4
// the adapters, each numbered as its profile id (the Adapter enum); 5 and 6
// the projections, then FILE, SHOW and EXIT.
inline constexpr SpotTable kOptionSpots = {{
    {.column = 0, .row = 0, .group = 0},
    {.column = 13, .row = 11, .group = 1},
    {.column = 13, .row = 12, .group = 1},
    {.column = 13, .row = 13, .group = 1},
    {.column = 13, .row = 14, .group = 1},
    {.column = 55, .row = 11, .group = 2},
    {.column = 55, .row = 12, .group = 2},
    {.column = 17, .row = 17, .group = 3},
    {.column = 22, .row = 21, .group = 4},
    {.column = 43, .row = 21, .group = 4},
}};

}  // namespace korvantise
