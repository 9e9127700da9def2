// The model file loader: a model file read into the arena, centred and
// scaled to integers for the current display profile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/file_field.h"
#include "core/option_records.h"
#include "platform/dos/dos_file.h"

namespace korvantise {

// Reads the model named in the file field into the arena, centred and scaled
// for the current display profile.  0 when loaded, -1 when the file cannot be
// used (the user has been told and has pressed a key).  A model too large for
// the arena ends the program with "OUT OF MEMORY".
int16_t load_model(const FileField& file_field, const SpotTable& spots, int16_t perspective);

// The reading half of load_model, with no screen work: the model from an
// opened file into the arena, or what is wrong with the file, said for the
// user.  A model too large for the arena ends the program with "OUT OF MEMORY".
std::optional<std::string> read_model(platform::DosTextFile& file, int16_t perspective);

// Largest distance from the centre, in integer model units, that the scale
// gives a model under the current profile and the projection: every vertex
// lies within it, which keeps every projected point on the drawing surface.
double model_radius(int16_t perspective);

}  // namespace korvantise
