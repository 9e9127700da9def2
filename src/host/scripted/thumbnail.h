// --thumbnail=SIZE IN OUT: the picture a file manager shows for a mesh or
// model file, and the icons the build draws of a sample.  The real program
// renders the model at a three-quarter view on EGA, as --render would; the
// model's part of that picture is cut square and brought to SIZE pixels.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "platform/machine/image.h"

namespace host {

// The three-quarter view: turned a little past the corner, looked at from
// somewhat above.
inline constexpr double kThumbnailLongitudeDeg = 35.0;
inline constexpr double kThumbnailLatitudeDeg = 25.0;

// The EGA picture's latitude and longitude read-out: a strip this wide at
// the left (20 text columns), beside which the program centres the model.
inline constexpr int kReadOutStripPx = 160;

// The square of `picture` (EGA at 4:3, 640 x 480) around
// what is drawn, at size_px x size_px.  Lines stay visible when shrunk: each
// pixel takes the colour of the lines under it, as bright as the share of
// it they cover, scaled by how far the picture is shrunk.
platform::Image thumbnail_image(const platform::Image& picture, int size_px);

// Runs the program on options.program_args[0] and writes
// options.program_args[1]; returns 0, 1 when the file cannot be shown (no
// output is then left), or 2 when the output cannot be written.
// `program` runs the program with the command line it is given.
int run_thumbnail(const HostOptions& options, const std::function<void(const std::vector<std::string>&)>& program,
                  std::ostream& errors);

}  // namespace host
