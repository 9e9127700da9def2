#include "host/scripted/script_render.h"

#include <algorithm>
#include <cstdint>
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
#include "host/pictures/output_file.h"
#include "host/pictures/picture_file.h"
#include "host/scripted/headless.h"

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

// Where the pictures go, by OUT's name.
class ScriptFrames {
 public:
  explicit ScriptFrames(const std::string& out)
      : out_(out), numbered_(name_pattern(out) == NamePattern::numbered), gif_(!numbered_ && is_gif_name(out)) {}

  bool open(std::string& error) {
    if (numbered_) return true;
    if (!file_.open(out_, error)) return false;
    if (gif_) held_.open(file_.stream(), out_);
    return true;
  }

  bool show(platform::Image picture, const std::vector<platform::Rgb>& colors, int64_t at_ms, std::string& error) {
    if (gif_) return held_.show(std::move(picture), colors, at_ms, error);
    if (last_ && last_->image.rgb == picture.rgb) return true;
    last_ = Picture{std::move(picture), colors};
    ++pictures_;
    return !numbered_ || write_numbered(error);
  }

  bool finish(int64_t end_ms, std::string& error) {
    if (gif_) return held_.finish(end_ms, error) && file_.commit(error);
    if (numbered_) return true;
    if (!last_) {
      error = out_ + ": no picture to write";
      return false;
    }
    return write_picture_to(file_.stream(), out_, last_->image, last_->colors, error) && file_.commit(error);
  }

  int frames() const { return gif_ ? held_.frames() : pictures_; }

 private:
  bool write_numbered(std::string& error) {
    const std::string name = numbered_name(out_, pictures_ - 1);
    PendingFile file;
    return file.open(name, error) && write_picture_to(file.stream(), name, last_->image, last_->colors, error) &&
           file.commit(error);
  }

  std::string out_;
  bool numbered_ = false;
  bool gif_ = false;
  PendingFile file_;
  HeldGif held_;
  std::optional<Picture> last_;
  int pictures_ = 0;
};

struct ScriptRun {
  const HostOptions& options;
  ScriptFrames& frames;
  std::ostream& errors;
  int64_t now_ms = 0;

  // The picture the settled machine shows, as the window's F12 takes it:
  // without the text screen's pointer.
  int take(platform::Machine& machine) {
    const RenderOptions& render = options.render;
    std::string error;
    const platform::Image native = machine.scanout(platform::PointerCell::left_out);
    std::vector<platform::Rgb> colors = machine.scanout_colors();
    const ScaleMap map = frame_map(native.width, native.height,
                                   Framing{.aspect = render.aspect, .scale = render.scale, .size = render.size});
    if (map.has_border()) colors.push_back(platform::Rgb{});
    platform::Image picture;
    scale_into(native, map, picture);
    if (frames.show(std::move(picture), colors, now_ms, error)) return 0;
    errors << "korvantise: " << error << "\n";
    return 2;
  }

  int pause(platform::Machine& machine, int ms) {
    const int status = take(machine);
    now_ms += ms;
    return status;
  }
};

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
  ScriptFrames frames(options.render.out);
  std::string error;
  if (!frames.open(error)) {
    errors << "korvantise: " << error << "\n";
    return 2;
  }
  platform::MachineConfig config = options.machine;
  config.stdout_copy = &out;
  config.stderr_copy = &errors;
  platform::Machine machine(config);
  ScriptRun run{options, frames, errors};
  // A used-up script is this run's end, not a fault: its message is left out.
  std::ostringstream host_errors;
  HeadlessHost host(*script, host_errors, [&](platform::Machine& m, int) { return run.take(m); },
                    [&](platform::Machine& m, int ms) { return run.pause(m, ms); });
  machine.set_host(&host);
  int status = platform::run_program(machine, program);
  out.flush();
  if (status == 0) status = host.finish(machine);
  if (status == 2) {
    errors << host_errors.str();
    return status;
  }
  if (!frames.finish(run.now_ms, error)) {
    errors << "korvantise: " << error << "\n";
    return 2;
  }
  out << options.render.out << ": " << frames.frames() << " frames, " << run.now_ms << " ms of the script\n";
  return status == 3 ? 0 : status;
}

}  // namespace host
