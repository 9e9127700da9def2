// The options screen's records, owned by the main cycle and passed by address.
#pragma once

#include <array>
#include <cstdint>

#include "core/file_field.h"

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

// The version shown on the options screen; the build defines it.
inline constexpr char kVersion[] = KORV_VERSION;

inline constexpr int16_t kSpotFile = 7;
inline constexpr int16_t kSpotShow = 8;
inline constexpr int16_t kSpotExit = 9;
inline constexpr int16_t kSpotPerspective = 5;

// Group 1 from adapter detection (4 for Hercules, else 1), perspective,
// no file or action chosen.
void default_options(Options& options);
// Clears the screen, draws the page, fills the spot table, marks the choices
// and puts the mouse pointer on SHOW when a file is named, else on FILE.
void options_screen(const Options& options, SpotTable& spots, const FileField& file_field);
// One mouse reading: 0 when no button is down or the pointer is on no spot's
// mark, else the spot number, already recorded in `options` and marked.
int16_t pick_option(const SpotTable& spots, Options& options);
// Runs the file picker for FILE and shows a picked name in the FILE box.
void choose_file(Options& options, const SpotTable& spots, FileField& file_field);

}  // namespace korvantise
