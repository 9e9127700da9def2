// The options screen: its page, the picks on it, and FILE's picker.
#pragma once

#include <cstdint>

#include "core/file_field.h"
#include "core/option_records.h"

namespace korvantise {

// The version shown on the options screen; the build defines it.
inline constexpr char kVersion[] = KORV_VERSION;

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
