#include "host/scripted/script_render.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

#include "core/adapter.h"
#include "host/driver/option_clicks.h"
#include "host/pictures/frame_names.h"
#include "host/pictures/framing.h"
#include "host/pictures/held_gif.h"
#include "host/pictures/model_box.h"
#include "host/pictures/output_file.h"
#include "host/pictures/picture_file.h"
#include "host/pictures/video.h"
#include "host/scripted/headless.h"
#include "host/scripted/render.h"

namespace host {

namespace {

korvantise::Adapter program_adapter(RenderMode mode) {
  switch (mode) {
    case RenderMode::cga_high: return korvantise::Adapter::cga_high;
    case RenderMode::cga_low: return korvantise::Adapter::cga_low;
    case RenderMode::hercules: return korvantise::Adapter::hercules;
    case RenderMode::ega:
    case RenderMode::all: break;
  }
  return korvantise::Adapter::ega_vga;
}

// --mode's click on its adapter, before the script's own steps.
std::vector<ScriptStep> adapter_steps(RenderMode mode) {
  driver::Gestures gestures;
  driver::click_adapter(gestures, program_adapter(mode));
  std::vector<ScriptStep> steps;
  for (const driver::Gesture& g : gestures) {
    switch (g.kind) {
      case driver::Gesture::Kind::move: steps.push_back({.verb = Verb::move, .x = g.x, .y = g.y}); break;
      case driver::Gesture::Kind::press: steps.push_back({.verb = Verb::press, .buttons = g.buttons}); break;
      case driver::Gesture::Kind::release: steps.push_back({.verb = Verb::release, .buttons = g.buttons}); break;
      case driver::Gesture::Kind::motion: steps.push_back({.verb = Verb::motion, .x = g.x, .y = g.y}); break;
    }
  }
  return steps;
}

// The part of the screen a cropped run is cut to: the box round the
// model's lines in every graphics picture of the run, kept for each
// picture size and taken as a part of the whole screen, so that a picture
// of another size (the options screen's text, another adapter's mode) is
// cut to the same part of the screen as the model's.
class ScreenBox {
 public:
  void add(const platform::Image& native) {
    for (Sized& sized : boxes_) {
      if (sized.width == native.width && sized.height == native.height) {
        sized.box.add(native);
        return;
      }
    }
    boxes_.push_back({native.width, native.height, {}});
    boxes_.back().box.add(native);
  }

  // The box in a picture of width x height, widened outward to whole
  // pixels; nothing when no picture showed a line.
  std::optional<Box> box_for(int width, int height) const {
    std::optional<Box> cut;
    for (const Sized& sized : boxes_) {
      const std::optional<Box> box = sized.box.box();
      if (!box) continue;
      const Box here{{below(box->columns.first, width, sized.width), above(box->columns.end, width, sized.width)},
                     {below(box->rows.first, height, sized.height), above(box->rows.end, height, sized.height)}};
      if (!cut) {
        cut = here;
        continue;
      }
      cut->columns = {std::min(cut->columns.first, here.columns.first), std::max(cut->columns.end, here.columns.end)};
      cut->rows = {std::min(cut->rows.first, here.rows.first), std::max(cut->rows.end, here.rows.end)};
    }
    return cut;
  }

 private:
  struct Sized {
    int width = 0;
    int height = 0;
    ModelBox box;
  };
  static int below(int at, int to, int from) { return static_cast<int>(int64_t{at} * to / from); }
  static int above(int at, int to, int from) { return static_cast<int>((int64_t{at} * to + from - 1) / from); }

  std::vector<Sized> boxes_;
};

// Where each picture size stands in the run's frames, worked out once a
// size.  A video's frames are all of one size: a picture whose own framing
// would give another canvas (the options screen beside a mode of other
// proportions) is fitted into the first picture's, centred on black.
class RunMaps {
 public:
  RunMaps(Framing framing, const ScreenBox* cut, bool one_canvas)
      : framing_(std::move(framing)), cut_(cut), one_canvas_(one_canvas) {}

  const ScaleMap& map_for(int width, int height) {
    for (const Sized& sized : maps_) {
      if (sized.width == width && sized.height == height) return sized.map;
    }
    Framing framing = framing_;
    if (cut_) framing.box = cut_->box_for(width, height);
    ScaleMap map = frame_map(width, height, framing);
    if (one_canvas_ && !maps_.empty()) {
      const PictureSize canvas = maps_.front().map.canvas();
      if (map.canvas().width != canvas.width || map.canvas().height != canvas.height) {
        framing.size = canvas;
        map = frame_map(width, height, framing);
      }
    }
    maps_.push_back({width, height, std::move(map)});
    return maps_.back().map;
  }

 private:
  struct Sized {
    int width = 0;
    int height = 0;
    ScaleMap map;
  };
  Framing framing_;
  const ScreenBox* cut_;
  bool one_canvas_;
  std::deque<Sized> maps_;  // a deque keeps the maps handed out where they are
};

// A video of pictures each held on screen for a time: frame k shows the
// picture on screen at k/fps seconds, the last one shown then or before.
// Frames are counted, not timed, so that rounding never adds up over a
// long run; a picture is scaled and encoded once, then repeated, and only
// the picture on screen is kept.
class SteadyVideo {
 public:
  SteadyVideo(std::string name, int fps) : name_(std::move(name)), fps_(fps) {}

  bool show(platform::Image native, std::vector<platform::Rgb> colors, const ScaleMap& map, int fd, int64_t at_ms,
            std::string& error) {
    if (!held_ && !writer_.open(fd, name_, map.canvas().width, map.canvas().height, fps_, error)) return false;
    if (held_ && !frames_until(at_ms, error)) return false;
    if (held_ && held_->map == &map && held_->picture.rgb == native.rgb && held_->colors == colors) return true;
    held_ = Held{std::move(native), std::move(colors), &map, false};
    return true;
  }

  // The last picture stays until `end_ms`; a run of no time at all still
  // has its one frame.
  bool finish(int64_t end_ms, std::string& error) {
    if (!held_) {
      error = name_ + ": no picture to write";
      return false;
    }
    if (!frames_until(end_ms, error)) return false;
    if (frames_ == 0 && !put(error)) return false;
    return writer_.close(error);
  }

  int64_t frames() const { return frames_; }

 private:
  struct Held {
    platform::Image picture;
    std::vector<platform::Rgb> colors;
    const ScaleMap* map = nullptr;
    bool encoded = false;
  };

  bool frames_until(int64_t at_ms, std::string& error) {
    while (frames_ * 1000 < at_ms * fps_) {
      if (!put(error)) return false;
    }
    return true;
  }

  bool put(std::string& error) {
    const bool added = held_->encoded ? writer_.repeat(error)
                                      : writer_.add(held_->picture, *held_->map, held_->colors, error);
    held_->encoded = true;
    ++frames_;
    return added;
  }

  std::string name_;
  int fps_ = 1;
  VideoWriter writer_;
  std::optional<Held> held_;
  int64_t frames_ = 0;
};

// Where the pictures go, by OUT's name, each framed as the options and the
// crop's box say.
class ScriptFrames {
 public:
  ScriptFrames(const RenderOptions& render, const ScreenBox* cut)
      : out_(render.out),
        numbered_(name_pattern(out_) == NamePattern::numbered),
        video_(is_video_name(out_)),
        gif_(!numbered_ && !video_ && is_gif_name(out_)),
        maps_(render_framing(render, std::nullopt), cut, video_),
        steady_(out_, render.fps) {}

  // Claims the output before the program runs, so that an output that
  // cannot be written, or a video this machine cannot encode, is known at
  // once.
  bool open(std::string& error) {
    if (video_) {
      if (auto missing = missing_video_encoder(out_)) {
        error = out_ + ": " + *missing;
        return false;
      }
    }
    if (numbered_) return true;
    if (!file_.open(out_, error)) return false;
    if (gif_) held_.open(file_.stream(), out_);
    return true;
  }

  bool show(platform::Image native, std::vector<platform::Rgb> colors, int64_t at_ms, std::string& error) {
    const ScaleMap& map = maps_.map_for(native.width, native.height);
    if (video_) return steady_.show(std::move(native), std::move(colors), map, ::fileno(file_.stream()), at_ms, error);
    if (map.has_border()) colors.push_back(platform::Rgb{});
    platform::Image picture;
    scale_into(native, map, picture);
    if (gif_) return held_.show(std::move(picture), colors, at_ms, error);
    if (last_ && last_->image.rgb == picture.rgb) return true;
    last_ = Picture{std::move(picture), std::move(colors)};
    ++pictures_;
    return !numbered_ || write_numbered(error);
  }

  bool finish(int64_t end_ms, std::string& error) {
    if (video_) return steady_.finish(end_ms, error) && file_.commit(error);
    if (gif_) return held_.finish(end_ms, error) && file_.commit(error);
    if (numbered_) return true;
    if (!last_) {
      error = out_ + ": no picture to write";
      return false;
    }
    return write_picture_to(file_.stream(), out_, last_->image, last_->colors, error) && file_.commit(error);
  }

  int64_t frames() const { return video_ ? steady_.frames() : gif_ ? held_.frames() : pictures_; }

 private:
  bool write_numbered(std::string& error) {
    const std::string name = numbered_name(out_, pictures_ - 1);
    PendingFile file;
    return file.open(name, error) && write_picture_to(file.stream(), name, last_->image, last_->colors, error) &&
           file.commit(error);
  }

  std::string out_;
  bool numbered_ = false;
  bool video_ = false;
  bool gif_ = false;
  RunMaps maps_;
  PendingFile file_;
  HeldGif held_;
  SteadyVideo steady_;
  std::optional<Picture> last_;
  int pictures_ = 0;
};

// Hands the settled machine's picture, as the window's F12 takes it
// (without the text screen's pointer), to `take` at each wait and at the
// script's end, with the time the script has run.
using TakePicture = std::function<bool(const platform::Machine&, int64_t at_ms, std::string& error)>;

struct Played {
  int status = 0;
  int64_t end_ms = 0;
};

// One run of the program under the script.  A used-up script is this
// run's end, not a fault: its message is left out.
Played play(const HostOptions& options, const Script& script, const std::function<void()>& program,
            std::ostream& out, std::ostream& errors, const TakePicture& take) {
  platform::MachineConfig config = options.machine;
  config.stdout_copy = &out;
  config.stderr_copy = &errors;
  platform::Machine machine(config);
  Played played;
  auto picture = [&](platform::Machine& m) {
    std::string error;
    if (take(m, played.end_ms, error)) return 0;
    errors << "korvantise: " << error << "\n";
    return 2;
  };
  std::ostringstream host_errors;
  HeadlessHost host(script, host_errors, [&](platform::Machine& m, int) { return picture(m); },
                    [&](platform::Machine& m, int ms) {
                      const int status = picture(m);
                      played.end_ms += ms;
                      return status;
                    });
  machine.set_host(&host);
  played.status = platform::run_program(machine, program);
  out.flush();
  if (played.status == 0) played.status = host.finish(machine);
  if (played.status == 2) errors << host_errors.str();
  return played;
}

// The script as it plays: --mode's click first, and a picture at its end
// when it has no wait to take one.
std::optional<Script> script_to_play(const HostOptions& options, std::ostream& errors) {
  std::string error;
  std::optional<Script> script = load_script(options.script, error);
  if (!script) {
    errors << error << "\n";
    return std::nullopt;
  }
  if (options.render.mode_given) {
    std::vector<ScriptStep> steps = adapter_steps(options.render.mode);
    steps.insert(steps.end(), script->steps.begin(), script->steps.end());
    script->steps = std::move(steps);
  }
  const bool waits = std::any_of(script->steps.begin(), script->steps.end(),
                                 [](const ScriptStep& step) { return step.verb == Verb::wait; });
  if (!waits) script->steps.push_back({.verb = Verb::capture});
  return script;
}

}  // namespace

int render_script_run(const HostOptions& options, const std::function<void()>& program, std::ostream& out,
                      std::ostream& errors) {
  std::optional<Script> script = script_to_play(options, errors);
  if (!script) return 2;
  // The box is known only once the whole run has been seen: a first run,
  // quiet, finds it, so that no picture of a long run need be kept.  A
  // replay is the same run every time.
  std::optional<ScreenBox> cut;
  if (options.render.crop == Crop::model) cut.emplace();
  ScriptFrames frames(options.render, cut ? &*cut : nullptr);
  std::string error;
  if (!frames.open(error)) {
    errors << "korvantise: " << error << "\n";
    return 2;
  }
  if (cut) {
    std::ostringstream quiet;
    const Played seen = play(options, *script, program, quiet, quiet, [&](const platform::Machine& m, int64_t, std::string&) {
      if (m.shows_graphics()) cut->add(m.scanout(platform::PointerCell::left_out));
      return true;
    });
    if (seen.status == 2) {
      errors << quiet.str();
      return 2;
    }
  }
  const Played played =
      play(options, *script, program, out, errors, [&](const platform::Machine& m, int64_t at_ms, std::string& e) {
        return frames.show(m.scanout(platform::PointerCell::left_out), m.scanout_colors(), at_ms, e);
      });
  if (played.status == 2) return 2;
  if (!frames.finish(played.end_ms, error)) {
    errors << "korvantise: " << error << "\n";
    return 2;
  }
  out << options.render.out << ": " << frames.frames() << " frames, " << played.end_ms << " ms of the script\n";
  return played.status == 3 ? 0 : played.status;
}

}  // namespace host
