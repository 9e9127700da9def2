#include "host/scripted/render.h"

#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <utility>

#include "core/adapter.h"
#include "convert/convert.h"
#include "core/option_records.h"
#include "host/command_line.h"
#include "host/drive/model_place.h"
#include "host/driver/option_clicks.h"
#include "host/pictures/frame_names.h"
#include "host/pictures/framing.h"
#include "host/pictures/gif.h"
#include "host/pictures/gif_animation.h"
#include "host/pictures/model_box.h"
#include "host/pictures/output_file.h"
#include "host/pictures/picture_file.h"
#include "host/pictures/video.h"
#include "host/scripted/script_render.h"
#include "platform/machine/fonts.h"

namespace host {

namespace {

using Steps = std::vector<ScriptStep>;

constexpr std::array<RenderMode, 4> kAdapters = {RenderMode::ega, RenderMode::cga_high, RenderMode::cga_low,
                                                 RenderMode::hercules};
// The program's adapter for each of kAdapters: its spot on the options
// screen is its profile id.
constexpr std::array<korvantise::Adapter, 4> kProgramAdapters = {
    korvantise::Adapter::ega_vga, korvantise::Adapter::cga_high, korvantise::Adapter::cga_low,
    korvantise::Adapter::hercules};

const char* adapter_name(RenderMode mode) {
  return korvantise::adapter_name(kProgramAdapters[static_cast<size_t>(mode)]);
}

long long mickeys_for(double degrees) {
  return std::llround(degrees / korvantise::kDegreesPerRadian / korvantise::kLonStep);
}

// The driver's gestures as steps of the generated script.
void add_gestures(Steps& steps, const driver::Gestures& gestures) {
  for (const driver::Gesture& g : gestures) steps.push_back(step_of(g));
}

std::string degrees_text(double radians) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(2) << radians * korvantise::kDegreesPerRadian;
  return text.str();
}

// A video's frames are enlarged by a whole factor to at least this many
// lines: yuv420p keeps one colour for every 2 x 2 pixels, which would smear
// a line one pixel wide into its neighbours.
constexpr int kVideoMinLines = 720;

}  // namespace

Framing render_framing(const RenderOptions& options, std::optional<Box> box) {
  Framing framing{.aspect = options.mode == RenderMode::all ? Aspect::native : options.aspect,
                  .scale = options.scale,
                  .size = options.size,
                  .box = box};
  if (is_video_name(options.out) && !options.size) {
    framing.min_lines = kVideoMinLines;
    framing.max_side = kMaxRenderSide;
    framing.even = true;
  }
  return framing;
}

void ViewAngles::move(int dx_mickeys, int dy_mickeys) {
  if (dx_mickeys == 0 && dy_mickeys == 0) return;
  longitude_ = dx_mickeys * korvantise::kLonStep + longitude_;
  latitude_ = dy_mickeys * korvantise::kLatStep + latitude_;
  lon_mickeys_ += dx_mickeys;
  lat_mickeys_ -= dy_mickeys;
}

long long ViewAngles::readout(double radians) {
  return static_cast<long long>(std::floor(korvantise::kDegreesPerRadian * radians + 0.5));
}

// Frame k of n stands at the asked longitude plus k n-ths of a turn; each
// frame's motion is the whole mickeys from where the last one stood.
FramePlan plan_frames(const RenderOptions& options) {
  FramePlan plan;
  ViewAngles angles;
  const int frames = std::max(1, options.turntable_frames);
  const long long up = mickeys_for(options.latitude_deg);
  for (int k = 0; k < frames; ++k) {
    const double longitude_deg = options.longitude_deg + 360.0 * k / frames;
    const Motion motion{static_cast<int>(mickeys_for(longitude_deg) - angles.lon_mickeys()),
                        static_cast<int>(angles.lat_mickeys() - up)};
    angles.move(motion.dx, motion.dy);
    plan.motions.push_back(motion);
    plan.angles.push_back(angles);
  }
  return plan;
}

Script render_script(RenderMode mode, Projection projection, const FramePlan& plan) {
  Script script;
  script.name = "--render";
  Steps& steps = script.steps;
  driver::Gestures to_show;
  driver::click_adapter(to_show, kProgramAdapters[static_cast<size_t>(mode)]);
  driver::click_spot(to_show, projection == Projection::perspective ? korvantise::kSpotPerspective
                                                                    : korvantise::kSpotOrthogonal);
  driver::click_spot(to_show, korvantise::kSpotShow);
  add_gestures(steps, to_show);
  for (size_t k = 0; k < plan.motions.size(); ++k) {
    const Motion& m = plan.motions[k];
    if (m.dx != 0 || m.dy != 0) steps.push_back({.verb = Verb::motion, .x = m.dx, .y = m.dy});
    steps.push_back({.verb = Verb::capture, .x = static_cast<int>(k)});
  }
  driver::Gestures to_exit;
  driver::click_in_place(to_exit);  // ends the viewing run
  driver::click_spot(to_exit, korvantise::kSpotExit);
  add_gestures(steps, to_exit);
  return script;
}

namespace {

// How many finished frames may wait on open descriptors: a quarter of the
// process's limit, leaving the rest to everything else, and no more than 256.
size_t unnamed_frames_allowed() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 256;
  return static_cast<size_t>(std::min<rlim_t>(256, limit.rlim_cur / 4));
}

// Where the frames go: one PNG or GIF still, an animated GIF, a video, or
// one file a frame.  Everything is written into files of its own and named
// as the outputs only by commit(), once every frame is in.
class FrameSink {
 public:
  // `forks`: whether the run may fork (a mesh's reading child).
  FrameSink(const RenderOptions& options, bool forks)
      : options_(options),
        framing_(render_framing(options, std::nullopt)),
        numbered_(name_pattern(options.out) == NamePattern::numbered),
        video_(is_video_name(options.out)),
        forks_(forks) {}

  // Claims the output before the program runs, so that an output that
  // cannot be written, or a video this machine cannot encode, is known at
  // once.  A model file's video module loads while the program starts.
  bool open(std::string& error) {
    if (video_ && !forks_ && !video_writer_.prepare(options_.out, error)) return false;
    if (video_ && forks_) {
      if (auto missing = missing_video_encoder(options_.out)) {
        error = options_.out + ": " + *missing;
        return false;
      }
    }
    if (numbered_) return probe_.open(numbered_name(options_.out, 0), error);
    return file_.open(numbered_name(options_.out, 0), error);
  }

  // The box every frame is cut to (nothing: the whole picture), before the
  // first frame.
  void crop_to(std::optional<Box> box) { framing_ = render_framing(options_, box); }

  bool add(Picture native, int frame, std::string& error) {
    if (frame == 0) map_ = frame_map(native.image.width, native.image.height, framing_);
    if (map_.has_border()) native.colors.push_back(platform::Rgb{});
    if (video_) return add_to_video(native, frame, error);
    if (!numbered_ && is_gif_name(options_.out)) return add_to_gif(std::move(native), frame, error);
    scale_into(native.image, map_, canvas_);
    if (numbered_) return add_numbered(canvas_, native.colors, frame, error);
    return write_picture_to(file_.stream(), options_.out, canvas_, native.colors, error);
  }

  bool commit(std::string& error) {
    if (video_) return video_writer_.close(error) && file_.commit(error);
    if (!numbered_) return (!is_gif_name(options_.out) || gif_.close(error)) && file_.commit(error);
    // Every target is looked at before the first rename, so that a failure
    // leaves every earlier file as it was.
    for (const PendingFile& file : frames_) {
      if (!file.target_writable(error)) return false;
    }
    for (PendingFile& file : frames_) {
      if (!file.commit(error)) return false;
    }
    return true;
  }

 private:
  bool add_to_gif(Picture native, int frame, std::string& error) {
    if (frame == 0) {
      const int delay_cs = static_cast<int>(std::lround(100.0 / options_.fps));
      if (!gif_.open(file_.stream(), options_.out, map_, native.image.width, native.image.height,
                     distinct_colors(native.colors), options_.turntable_frames > 0, delay_cs, error)) {
        return false;
      }
    }
    return gif_.add(std::move(native.image), error);
  }

  // Each frame is encoded as it comes: nothing of a long turntable is kept,
  // and the writer scales it itself, straight into the video's planes.
  bool add_to_video(const Picture& native, int frame, std::string& error) {
    const PictureSize canvas = map_.canvas();
    if (frame == 0 &&
        !video_writer_.open(::fileno(file_.stream()), options_.out, canvas.width, canvas.height, options_.fps, error)) {
      return false;
    }
    return video_writer_.add(native.image, map_, native.colors, error);
  }

  bool add_numbered(const platform::Image& picture, const std::vector<platform::Rgb>& colors, int frame,
                    std::string& error) {
    const std::string name = numbered_name(options_.out, frame);
    PendingFile file = frame == 0 ? std::move(probe_) : PendingFile{};
    if (frame != 0 && !file.open(name, error)) return false;
    if (!write_picture_to(file.stream(), name, picture, colors, error) || !file.finish(error)) return false;
    // Each frame waits, unnamed, on an open descriptor; a long sequence
    // would run out of them, so frames past the first ones wait named.
    if (frames_.size() >= unnamed_frames_ && !file.set_aside(error)) return false;
    frames_.push_back(std::move(file));
    return true;
  }

  const RenderOptions& options_;
  Framing framing_;
  ScaleMap map_;
  platform::Image canvas_;
  bool numbered_ = false;
  bool video_ = false;
  bool forks_ = false;
  PendingFile file_;
  PendingFile probe_;
  GifAnimation gif_;
  VideoWriter video_writer_;
  std::vector<PendingFile> frames_;
  size_t unnamed_frames_ = unnamed_frames_allowed();
};

// A picture kept small while the other adapters render: colour indices,
// deflated.  A wireframe is mostly background, so a frame packs to a few KB.
struct PackedPicture {
  int width = 0;
  int height = 0;
  std::vector<platform::Rgb> colors;
  std::vector<uint8_t> deflated;
};

PackedPicture pack(const Picture& picture) {
  PackedPicture packed{picture.image.width, picture.image.height, distinct_colors(picture.colors), {}};
  std::vector<uint8_t> indices(picture.image.rgb.size() / 3);
  ColorIndex(packed.colors).index_row(picture.image.rgb.data(), static_cast<int>(indices.size()), indices.data());
  uLongf size = compressBound(static_cast<uLong>(indices.size()));
  std::vector<uint8_t> deflated(size);
  compress2(deflated.data(), &size, indices.data(), static_cast<uLong>(indices.size()), Z_BEST_SPEED);
  // Copied out at its own size: a vector that shrinks keeps its capacity, and
  // the bound is a whole picture's worth, kept for every frame of a turntable.
  packed.deflated.assign(deflated.begin(), deflated.begin() + static_cast<std::ptrdiff_t>(size));
  return packed;
}

Picture unpack(const PackedPicture& packed) {
  Picture picture{platform::Image(packed.width, packed.height), packed.colors};
  std::vector<uint8_t> indices(static_cast<size_t>(packed.width) * static_cast<size_t>(packed.height));
  uLongf size = static_cast<uLongf>(indices.size());
  uncompress(indices.data(), &size, packed.deflated.data(), static_cast<uLong>(packed.deflated.size()));
  for (size_t i = 0; i < indices.size(); ++i) {
    const platform::Rgb c = packed.colors.empty() ? platform::Rgb{} : packed.colors[indices[i] % packed.colors.size()];
    picture.image.rgb[3 * i] = c.r;
    picture.image.rgb[3 * i + 1] = c.g;
    picture.image.rgb[3 * i + 2] = c.b;
  }
  return picture;
}

constexpr platform::Rgb kLabelColor{0xFF, 0xFF, 0xFF};
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 14;

void draw_label(platform::Image& sheet, const char* text, int center_x, int top) {
  const int width = static_cast<int>(std::char_traits<char>::length(text)) * kGlyphWidth;
  int x = center_x - width / 2;
  for (const char* c = text; *c; ++c, x += kGlyphWidth) {
    const uint8_t* glyph = platform::kFont8x14[static_cast<unsigned char>(*c)];
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int bit = 0; bit < kGlyphWidth; ++bit) {
        if (glyph[row] & (0x80 >> bit)) sheet.set(x + bit, top + row, kLabelColor);
      }
    }
  }
}

void blit(platform::Image& sheet, const platform::Image& picture, int left, int top) {
  const size_t row_bytes = static_cast<size_t>(picture.width) * 3;
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* from = picture.rgb.data() + static_cast<size_t>(y) * row_bytes;
    uint8_t* to = sheet.rgb.data() + (static_cast<size_t>(top + y) * static_cast<size_t>(sheet.width) +
                                      static_cast<size_t>(left)) * 3;
    std::copy(from, from + row_bytes, to);
  }
}

// The four adapters' pictures of one frame, each at 4:3 in its cell.
Picture compose_sheet(const std::array<Picture, 4>& natives) {
  const int cell_height = kSheetLabelHeight + kSheetPictureHeight;
  Picture sheet{platform::Image(2 * kSheetCellWidth, 2 * cell_height), {platform::Rgb{}, kLabelColor}};
  for (size_t q = 0; q < natives.size(); ++q) {
    const platform::Image picture = scale_picture(natives[q].image, Aspect::four_by_three, 1);
    const int cell_left = static_cast<int>(q % 2) * kSheetCellWidth;
    const int cell_top = static_cast<int>(q / 2) * cell_height;
    draw_label(sheet.image, adapter_name(kAdapters[q]), cell_left + kSheetCellWidth / 2, cell_top + (kSheetLabelHeight - kGlyphHeight) / 2);
    blit(sheet.image, picture, cell_left + (kSheetCellWidth - picture.width) / 2,
         cell_top + kSheetLabelHeight + (kSheetPictureHeight - picture.height) / 2);
    sheet.colors.insert(sheet.colors.end(), natives[q].colors.begin(), natives[q].colors.end());
  }
  sheet.colors = distinct_colors(sheet.colors);
  return sheet;
}

class Progress {
 public:
  Progress(std::ostream* stream, int frames) : stream_(frames > 1 ? stream : nullptr), frames_(frames) {}
  void frame_done(const char* what, int frame) {
    if (!stream_) return;
    *stream_ << "\rrendering " << what << (*what ? " " : "") << "frame " << frame + 1 << " of " << frames_
             << std::flush;
  }
  void done() {
    if (stream_) *stream_ << "\r\x1b[K" << std::flush;
  }

 private:
  std::ostream* stream_;
  int frames_;
};

struct RenderRun {
  const HostOptions& options;
  const std::function<void()>& program;
  std::ostream& out;
  std::ostream& errors;
  FramePlan plan;
  Progress progress;

  // One adapter's run of the program; every settled frame goes to `take`.
  int run_adapter(RenderMode mode, const std::function<bool(Picture, int, std::string&)>& take) {
    platform::MachineConfig config = options.machine;
    config.stdout_copy = &out;
    config.stderr_copy = &errors;
    platform::Machine machine(config);
    auto capture = [&](platform::Machine& m, int frame) {
      // The picture a person sees is a graphics mode's: on the text screen
      // the model did not load (the program has said why, and waits for a key).
      if (!m.shows_graphics()) return 1;
      std::string error;
      if (!take(machine_picture(m), frame, error)) {
        errors << "korvantise: " << error << "\n";
        return 2;
      }
      progress.frame_done(options.render.mode == RenderMode::all ? adapter_name(mode) : "",
                          frame);
      return 0;
    };
    HeadlessHost host(render_script(mode, options.render.projection, plan), errors, capture);
    machine.set_host(&host);
    const int status = platform::run_program(machine, program);
    out.flush();
    return status;
  }

  int run_one(FrameSink& sink) {
    return run_adapter(options.render.mode,
                       [&](Picture p, int frame, std::string& error) { return sink.add(std::move(p), frame, error); });
  }

  // The box is known only once every frame is in, so the frames wait,
  // packed, to be cut.
  int run_cropped(FrameSink& sink) {
    std::vector<PackedPicture> frames;
    ModelBox box;
    const int status = run_adapter(options.render.mode, [&](Picture p, int, std::string&) {
      box.add(p.image);
      frames.push_back(pack(p));
      return true;
    });
    if (status != 0) return status;
    sink.crop_to(box.box());
    for (size_t k = 0; k < frames.size(); ++k) {
      if (!add(sink, unpack(frames[k]), k)) return 2;
    }
    return 0;
  }

  int run_all(FrameSink& sink) {
    std::array<std::vector<PackedPicture>, 4> frames;
    for (size_t q = 0; q < kAdapters.size(); ++q) {
      const int status = run_adapter(kAdapters[q], [&](Picture p, int, std::string&) {
        frames[q].push_back(pack(p));
        return true;
      });
      if (status != 0) return status;
    }
    for (size_t k = 0; k < plan.motions.size(); ++k) {
      std::array<Picture, 4> natives;
      for (size_t q = 0; q < natives.size(); ++q) natives[q] = unpack(frames[q].at(k));
      if (!add(sink, compose_sheet(natives), k)) return 2;
    }
    return 0;
  }

  bool add(FrameSink& sink, Picture picture, size_t frame) {
    std::string error;
    if (sink.add(std::move(picture), static_cast<int>(frame), error)) return true;
    errors << "korvantise: " << error << "\n";
    return false;
  }

  void report_angles() {
    const ViewAngles& first = plan.angles.front();
    const ViewAngles& last = plan.angles.back();
    out << options.render.out << ": ";
    if (plan.angles.size() > 1) {
      out << plan.angles.size() << " frames, longitude " << degrees_text(first.longitude()) << " to "
          << degrees_text(last.longitude());
    } else {
      out << "longitude " << degrees_text(first.longitude());
    }
    out << ", latitude " << degrees_text(first.latitude()) << " degrees (read-out: longitude "
        << ViewAngles::readout(first.longitude());
    if (plan.angles.size() > 1) out << " to " << ViewAngles::readout(last.longitude());
    out << ", latitude " << ViewAngles::readout(first.latitude()) << ")\n";
  }
};

}  // namespace

namespace {

// One model to one output, as the options say.
int render_one(const HostOptions& options, const std::function<void()>& program, std::ostream& out,
               std::ostream& errors, std::ostream* progress) {
  const RenderOptions& render = options.render;
  RenderRun run{options, program, out, errors, plan_frames(render),
                Progress(progress, std::max(1, render.turntable_frames))};
  FrameSink sink(render, convert::reads_file_name(options.model_file));
  std::string error;
  if (!sink.open(error)) {
    errors << "korvantise: " << error << "\n";
    return 2;
  }
  const int status = render.mode == RenderMode::all ? run.run_all(sink)
                     : render.crop == Crop::model   ? run.run_cropped(sink)
                                                    : run.run_one(sink);
  run.progress.done();
  if (status != 0) return status;
  if (!sink.commit(error)) {
    errors << "korvantise: " << error << "\n";
    return 2;
  }
  run.report_angles();
  return 0;
}

// A model file begins with its vertex count; a file that neither does nor
// has a mesh's name (a photo, say) would only get the program's puzzled
// complaint about its first bytes.  A file that cannot be read is left to
// the program to report.
bool is_neither_model_nor_mesh(const std::string& path) {
  if (convert::reads_file_name(path)) return false;
  std::ifstream file(path, std::ios::binary);
  char head[64] = {};
  file.read(head, sizeof head);
  const std::string_view bytes(head, static_cast<size_t>(std::max<std::streamsize>(0, file.gcount())));
  const size_t first = bytes.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  const char c = bytes[first];
  return !(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.');
}

int render_model(const HostOptions& options, const ProgramMain& program_main, std::ostream& out,
                 std::ostream& errors, std::ostream* progress) {
  if (!options.model_file.empty() && is_neither_model_nor_mesh(options.model_file)) {
    errors << "korvantise: " << options.model_file << " is neither a model nor a mesh file\n";
    return 1;
  }
  const std::vector<std::string>& args = options.program_args;
  return render_one(options, [&] { program_main(args); }, out, errors, progress);
}

// Every model in OUT's directory, on and on past one that fails; an
// output that cannot be written ends the whole run.
int render_batch(const HostOptions& options, const ProgramMain& program_main, std::ostream& out,
                 std::ostream& errors, std::ostream* progress) {
  std::error_code ec;
  std::filesystem::create_directory(options.render.out, ec);
  std::vector<std::string> failed;
  for (const std::string& model : options.render.models) {
    ModelPlace place{.drive_dir = options.machine.drive_dir, .drive_given = options.drive_given, .model = model};
    int status = 1;
    if (auto problem = place_model(place, options.machine.dos_free_bytes, options.mesh)) {
      errors << "korvantise: " << *problem << "\n";
    } else {
      HostOptions one = options;
      one.render.models.clear();
      one.render.out = picture_in_directory(options.render, model);
      one.machine.drive_dir = place.drive_dir;
      one.program_args = {*place.model};
      one.model_file = place.host_path;
      if (auto note = missing_model_note(one)) errors << *note;
      status = render_model(one, program_main, out, errors, progress);
    }
    if (status == 2) return 2;
    if (status != 0) failed.push_back(model);
  }
  const size_t pictured = options.render.models.size() - failed.size();
  out << options.render.out << ": " << pictured << " of " << options.render.models.size() << " pictured";
  for (size_t i = 0; i < failed.size(); ++i) out << (i == 0 ? "; failed: " : ", ") << failed[i];
  out << "\n";
  return failed.empty() ? 0 : 1;
}

}  // namespace

int run_render(const HostOptions& options, const ProgramMain& program_main, std::ostream& out, std::ostream& errors,
               std::ostream* progress) {
  if (!options.render.models.empty()) return render_batch(options, program_main, out, errors, progress);
  if (!options.script.empty()) {
    const std::vector<std::string>& args = options.program_args;
    return render_script_run(options, [&] { program_main(args); }, out, errors);
  }
  return render_model(options, program_main, out, errors, progress);
}

int render_still(const HostOptions& options, const std::function<void()>& program, std::ostream& out,
                 std::ostream& errors, Picture& picture) {
  HostOptions still = options;
  still.render.turntable_frames = 0;
  RenderRun run{still, program, out, errors, plan_frames(still.render), Progress(nullptr, 1)};
  return run.run_adapter(still.render.mode, [&picture](Picture p, int, std::string&) {
    picture = std::move(p);
    return true;
  });
}

}  // namespace host
