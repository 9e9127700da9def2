// --render with --script: the pictures of a script's run, such as a
// recording the window made.  The program starts as a window starts it
// (the options screen, MODEL in the FILE box) and plays the script; at each
// `wait` it settles and its picture is held for the wait, so an OUT.gif of
// a recording's script shows the recording's own frames at their own pace.
// A picture like the one before is no new frame; a script without a wait
// gives the picture it ends on.
//
// --mode clicks its adapter before the script's first step; a script that
// clicks an adapter itself has the last word.  --aspect, --scale and --size
// shape the frames as they shape any render's.  OUT.mp4 or OUT.webm is a
// video at a steady --fps: frame k shows what the run showed k/fps seconds
// in.  --crop=model cuts every frame to one box, round the model's lines
// in every picture of the run; a first, quiet run of the script finds it,
// so that no frame of a long run is kept.
#pragma once

#include <functional>
#include <iosfwd>

#include "host/host_options.h"

namespace host {

// OUT.gif (held frames), OUT.png (the last picture), a name with %d (one
// PNG for each new picture) or a video.  Returns 0, or 2 when the script cannot be read
// or an output cannot be written; a line saying what was written goes to
// `out`.
int render_script_run(const HostOptions& options, const std::function<void()>& program, std::ostream& out,
                      std::ostream& errors);

}  // namespace host
