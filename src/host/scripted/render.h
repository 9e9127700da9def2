// --render: pictures of a model without a window.  The real program runs
// headless under a script generated here, of the clicks and mouse motions a
// person would make: the adapter and projection on the options screen, SHOW,
// motion to the asked angles, a capture once the program has settled after
// each frame, a button, EXIT.  Every picture is therefore exactly what the
// viewer shows.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "host/pictures/framing.h"
#include "host/pictures/picture_file.h"
#include "host/scripted/headless.h"
#include "view/angles.h"

namespace host {

// The viewing loop's angles, in radians, kept with the same arithmetic as
// the program: a first frame counted as one mickey to the right, then each
// motion's mickeys times the step added to the angle.
class ViewAngles {
 public:
  void move(int dx_mickeys, int dy_mickeys);
  double longitude() const { return longitude_; }
  double latitude() const { return latitude_; }
  // Total mickeys to the right so far, the first frame's one included.
  long long lon_mickeys() const { return lon_mickeys_; }
  long long lat_mickeys() const { return lat_mickeys_; }

  // An angle as the read-out shows it: whole degrees, halves upward.
  static long long readout(double radians);

 private:
  double longitude_ = korvantise::kLonStep;
  double latitude_ = 0.0;
  long long lon_mickeys_ = 1;
  long long lat_mickeys_ = 0;
};

struct Motion {
  int dx = 0;
  int dy = 0;
};

// The motion before each frame's capture (none: the frame needs no
// motion), for a still or a turntable, and the angles each frame shows.
struct FramePlan {
  std::vector<Motion> motions;
  std::vector<ViewAngles> angles;
};
FramePlan plan_frames(const RenderOptions& options);

// The whole generated script for one adapter.
Script render_script(RenderMode mode, Projection projection, const FramePlan& plan);

// The sheet of --mode=all: each adapter's 4:3 picture centred in a cell of
// this size below a band holding its name; EGA/VGA and CGA high resolution
// on top, CGA low resolution and Hercules below.
inline constexpr int kSheetCellWidth = 720;
inline constexpr int kSheetPictureHeight = 540;
inline constexpr int kSheetLabelHeight = 24;

// How a render's options frame its pictures, cut to `box` (nothing: the
// whole picture); a video's frames are enlarged to lines enough for its
// colour format.
Framing render_framing(const RenderOptions& options, std::optional<Box> box);

// The program's entry point, given its command line.
using ProgramMain = std::function<void(const std::vector<std::string>&)>;

// Runs the render; returns the exit status: 0 every picture written, 1 a
// model did not load (in a directory of pictures: any of them), 2 an output
// that cannot be written.  The angles line goes to `out` (for a directory,
// one a picture and a summary naming the models that failed), messages to
// `errors`; `progress` (null: none) gets the progress line.
int run_render(const HostOptions& options, const ProgramMain& program_main, std::ostream& out, std::ostream& errors,
               std::ostream* progress);

// One still of options.render's adapter and angles into `picture`, written
// nowhere; what the program prints goes to `out`.  Returns the exit status
// as run_render does (1: the model did not load).
int render_still(const HostOptions& options, const std::function<void()>& program, std::ostream& out,
                 std::ostream& errors, Picture& picture);

}  // namespace host
