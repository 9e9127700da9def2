#include "host/command_line.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

#include "convert/convert.h"
#include "host/drive/model_place.h"
#include "host/pictures/frame_names.h"
#include "host/pictures/picture_file.h"
#include "host/pictures/video.h"
#include "host/process/thumbnail_budget.h"
#include "platform/machine/dos_names.h"

namespace host {

namespace {

constexpr double kMaxSensitivity = 100.0;

using cli::OptionRow;
using cli::ValueKind;
static_assert(kThumbnailSeconds == 5 && kThumbnailMemoryBytes == uint64_t{512} << 20 &&
                  kThumbnailFileBytes == uint64_t{128} << 20,
              "the --thumbnail row below states the thumbnail's budget");
// The options, one row each (an option with two meanings, such as --scale,
// has a row for each): --help, the man page and the shell completions are
// all made from this table.
// The angles' and the render's frame counts' bounds only keep a render
// within reason: --help leaves them out.
constexpr cli::Range kDegrees{.low = -kMaxRenderAngleDeg, .high = kMaxRenderAngleDeg, .unstated = true};
constexpr cli::Range wholes(int low, int high, bool unstated = false) {
  return {.low = double(low), .high = double(high), .whole = true, .unstated = unstated};
}

constexpr OptionRow kOptionRows[] = {
    cli::path("--drive", "DIR", ValueKind::directory,
              "the directory that is the PC's disk: FILE lists it and\n"
              "MODEL is found on it (default: MODEL's directory, which\n"
              "leaves MODEL its bare name; with no MODEL, the current\n"
              "directory if it holds a model, else the installed\n"
              "samples)"),
    cli::flag("--headless",
              "run without a window (needs --script to get anywhere;\n"
              "for a picture, --render)"),
    cli::path("--script", "FILE", ValueKind::file,
              "headless: feed mouse and keyboard from FILE (- for\n"
              "standard input) and take snapshots (also --script=FILE);\n"
              "with --render, the pictures of its run, held for its waits",
              "", true),
    cli::path("--record", "FILE", ValueKind::file,
              "window: write the session to FILE as a script when the\n"
              "window closes (--render=OUT.gif --script=FILE replays it)",
              "an output file name"),
    cli::path("--render", "OUT", ValueKind::file,
              "picture MODEL without a window: OUT.png, OUT.gif, or\n"
              "a name with %d (frame-%03d.png) for one PNG a frame;\n"
              "a directory (DIR/) for NAME.png of each MODEL; a video,\n"
              "OUT.mp4 (H.264) or OUT.webm (VP9)",
              "an output file name"),
    // A choice's words are its enum's values, in order.
    cli::choice("--mode", "ega|cga-high|cga-low|hercules|all", "render: the adapter; all: a 2 x 2 sheet")
        .defaulting_to("ega"),
    cli::choice("--projection", "perspective|orthogonal", "render: the projection").defaulting_to("perspective"),
    cli::number("--longitude", "DEG", kDegrees, "degrees", "render: the view's longitude").defaulting_to("0"),
    cli::number("--latitude", "DEG", kDegrees, "degrees", "render: the view's latitude").defaulting_to("0"),
    cli::number("--turntable", "N", wholes(1, kMaxTurntableFrames, true), "a whole number",
                "render: N frames of one turn of longitude"),
    cli::number("--fps", "N", wholes(1, kMaxFps, true), "a whole number",
                "render: frames a second of an animated GIF or a video")
        .defaulting_to("20"),
    cli::choice("--aspect", "native|4:3", "render: the mode's own pixels, or 4:3").defaulting_to("4:3"),
    cli::number("--scale", "N", wholes(1, kMaxScale), "a whole number", "render: enlarge by a whole factor")
        .defaulting_to("1"),
    // Two sides, each read by this row's range.
    cli::number("--size", "WxH", wholes(kMinRenderSide, kMaxRenderSide), "a size WxH, each side",
                "render: the picture as large as fits in W x H pixels,\n"
                "sharp, centred on black; not with --scale; a side"),
    // Crop's values after none.
    cli::choice("--crop", "model",
                "render: cut every frame to one box round the model's\n"
                "lines, leaving out the read-out"),
    cli::number("--thumbnail", "SIZE", wholes(kMinThumbnailPx, kMaxThumbnailPx), "a size in pixels",
                "followed by MODEL OUT.png: MODEL at a three-quarter\n"
                "view for file managers; exit 1 and no file when MODEL\n"
                "cannot be shown, is over 128 MB, or takes over 5 s or\n"
                "512 MB to show; SIZE x SIZE pixels"),
    cli::number("--memory", "BYTES", wholes(0, platform::kMaxDosFreeBytes), "a byte count",
                "free DOS memory when the program starts")
        .defaulting_to(convert::kDefaultMemory),
    cli::choice("--card", "vga|ega|cga|hercules|none", "what adapter detection reports").defaulting_to("vga"),
    cli::choice("--mono", "white|green|amber", "tint of the Hercules picture").defaulting_to("white"),
    cli::flag("--no-mouse", "a mouse driver whose reset finds no mouse"),
    cli::flag("--no-mouse-driver", "no mouse driver at all"),
    cli::number("--sensitivity", "X", {.low = 0, .high = kMaxSensitivity, .above_low = true}, "a number",
                "window: mickeys per pixel of pointer motion")
        .defaulting_to("1.0"),
    // Scaling's values after automatic.
    cli::choice("--scale", "integer|fit",
                "window: whole multiples of the mode's rows, bordered,\n"
                "or the whole window, sharp (default: integer whenever\n"
                "the rows fit twice, else fit)",
                "", "", ", or a whole factor for --render"),
    // Two numbers, read by window_size.
    cli::number("--window", "WxH", {}, "a size WxH",
                "window: its size at start; it grows to hold the mode's\n"
                "picture at 4:3 (640x480 for the text screen)"),
    cli::flag("--fullscreen", "window: start fullscreen"),
    cli::path("--shot-dir", "DIR", ValueKind::directory,
              "window: where F12 saves pictures (default\n"
              "$XDG_PICTURES_DIR/korvantise or ~/Pictures/korvantise)"),
    // How a mesh file (not a .3d model) is drawn, as korvantise-convert draws it.
    convert::mesh_row("--up",
                      "meshes: the file's up (+x, -x, +y, -y, +z, -z; default:\n"
                      "what the file says, else its format's convention)"),
    convert::mesh_row("--front", "meshes: the way the file's model faces, likewise"),
    convert::mesh_row("--crease",
                      "meshes: leave out edges between faces meeting at less\n"
                      "than DEG degrees"),
    convert::mesh_row("--all-edges", "meshes: keep every edge"),
    convert::mesh_row("--color", "meshes: draw everything in colour N"),
    cli::flag("--help", "show this help and exit"),
    cli::flag("--version", "show the version and exit"),
    cli::flag("--", "end of options: what follows is MODEL and its arguments"),
};

ParseResult usage_error(const std::string& message) {
  return {std::nullopt, 2, "", "korvantise: " + message + "\nTry 'korvantise --help'.\n"};
}

// What an option sets, once its row has read the value.  An option with
// two rows (--scale) sets by the row that read it.
struct Setter {
  std::string_view name;
  ValueKind kind = ValueKind::none;
  bool shapes_render = false;  // means nothing without --render
  void (*set)(HostOptions&, const cli::Reading&) = nullptr;
};

constexpr size_t words_of(std::string_view name) {
  for (const OptionRow& row : kOptionRows) {
    if (row.name == name && row.kind == ValueKind::choice) return cli::word_count(row.choices);
  }
  return 0;
}

// chosen() takes a choice's place among its row's words for its enum value:
// a word for every value, in the enum's order.
static_assert(words_of("--mode") == size_t(RenderMode::all) + 1 &&
                  words_of("--projection") == size_t(Projection::orthogonal) + 1 &&
                  words_of("--aspect") == size_t(Aspect::four_by_three) + 1 &&
                  words_of("--card") == size_t(platform::Card::none) + 1 &&
                  words_of("--mono") == size_t(platform::MonoTint::amber) + 1 &&
                  words_of("--scale") == size_t(Scaling::fit) && words_of("--crop") == size_t(Crop::model),
              "a choice row has a word for each of its enum's values");

template <typename Enum>
Enum chosen(const cli::Reading& reading, size_t first = 0) {
  return static_cast<Enum>(reading.choice + first);
}
int whole(const cli::Reading& reading) { return static_cast<int>(reading.number); }

// "WxH" as two whole numbers, or nothing.
std::optional<PictureSize> two_sides(std::string_view text) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto width = cli::parse_number<int>(text.substr(0, x));
  auto height = cli::parse_number<int>(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return PictureSize{*width, *height};
}

// A WxH row's value: each side must be a value of the row's own range.
cli::Reading read_sides(const OptionRow& row, std::string_view text) {
  cli::Reading reading{.row = &row, .text = text};
  const size_t x = text.find('x');
  if (x == std::string_view::npos || cli::read_value(row, text.substr(0, x)).refusal ||
      cli::read_value(row, text.substr(x + 1)).refusal) {
    reading.refusal = cli::refusal(row, text);
  }
  return reading;
}

using R = const cli::Reading&;
constexpr Setter kSetters[] = {
    {"--drive", ValueKind::directory, false,
     [](HostOptions& o, R r) {
       o.machine.drive_dir = r.text;
       o.drive_given = true;
     }},
    {"--headless", ValueKind::none, false, [](HostOptions& o, R) { o.headless = true; }},
    {"--script", ValueKind::file, false, [](HostOptions& o, R r) { o.script = r.text; }},
    {"--record", ValueKind::file, false, [](HostOptions& o, R r) { o.record = r.text; }},
    {"--render", ValueKind::file, false, [](HostOptions& o, R r) { o.render.out = r.text; }},
    {"--mode", ValueKind::choice, true,
     [](HostOptions& o, R r) {
       o.render.mode = chosen<RenderMode>(r);
       o.render.mode_given = true;
     }},
    {"--projection", ValueKind::choice, true, [](HostOptions& o, R r) { o.render.projection = chosen<Projection>(r); }},
    {"--longitude", ValueKind::number, true, [](HostOptions& o, R r) { o.render.longitude_deg = r.number; }},
    {"--latitude", ValueKind::number, true, [](HostOptions& o, R r) { o.render.latitude_deg = r.number; }},
    {"--turntable", ValueKind::number, true, [](HostOptions& o, R r) { o.render.turntable_frames = whole(r); }},
    {"--fps", ValueKind::number, true, [](HostOptions& o, R r) { o.render.fps = whole(r); }},
    {"--aspect", ValueKind::choice, true, [](HostOptions& o, R r) { o.render.aspect = chosen<Aspect>(r); }},
    {"--scale", ValueKind::number, true, [](HostOptions& o, R r) { o.render.scale = whole(r); }},
    {"--size", ValueKind::number, true, [](HostOptions& o, R r) { o.render.size = two_sides(r.text); }},
    {"--crop", ValueKind::choice, true, [](HostOptions& o, R r) { o.render.crop = chosen<Crop>(r, 1); }},
    {"--thumbnail", ValueKind::number, false, [](HostOptions& o, R r) { o.thumbnail_px = whole(r); }},
    {"--memory", ValueKind::number, false,
     [](HostOptions& o, R r) { o.machine.dos_free_bytes = static_cast<uint32_t>(r.number); }},
    {"--card", ValueKind::choice, false, [](HostOptions& o, R r) { o.machine.card = chosen<platform::Card>(r); }},
    {"--mono", ValueKind::choice, false,
     [](HostOptions& o, R r) { o.machine.mono_tint = chosen<platform::MonoTint>(r); }},
    {"--no-mouse", ValueKind::none, false, [](HostOptions& o, R) { o.machine.mouse = platform::MouseSetup::no_mouse; }},
    {"--no-mouse-driver", ValueKind::none, false,
     [](HostOptions& o, R) { o.machine.mouse = platform::MouseSetup::no_driver; }},
    {"--sensitivity", ValueKind::number, false, [](HostOptions& o, R r) { o.sensitivity = r.number; }},
    {"--scale", ValueKind::choice, false, [](HostOptions& o, R r) { o.scaling = chosen<Scaling>(r, 1); }},
    {"--fullscreen", ValueKind::none, false, [](HostOptions& o, R) { o.fullscreen = true; }},
    {"--shot-dir", ValueKind::directory, false, [](HostOptions& o, R r) { o.shot_dir = r.text; }},
};

const Setter* setter_of(const OptionRow& row) {
  for (const Setter& setter : kSetters) {
    if (setter.name == row.name && setter.kind == row.kind) return &setter;
  }
  return nullptr;
}

// "--mode, --projection, ... and --scale", the options that shape a render.
std::string render_shaping_names() {
  std::vector<std::string_view> names;
  for (const Setter& setter : kSetters) {
    if (setter.shapes_render) names.push_back(setter.name);
  }
  return cli::listed(names, "and");
}

constexpr int kMinWindowWidth = 320;
constexpr int kMinWindowHeight = 240;
constexpr int kMaxWindowSide = 16384;

std::optional<int> parse_side(std::string_view text, int low) {
  auto value = cli::parse_number<int>(text);
  if (!value || *value < low || *value > kMaxWindowSide) return std::nullopt;
  return value;
}

// "WxH", both sides whole numbers within the bounds.
std::optional<WindowSize> parse_window_size(std::string_view text) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto width = parse_side(text.substr(0, x), kMinWindowWidth);
  auto height = parse_side(text.substr(x + 1), kMinWindowHeight);
  if (!width || !height) return std::nullopt;
  return WindowSize{*width, *height};
}

// Reads the host's words in order; a result from an option ends the parse
// (--help, --version, an error).
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& words) : words_(words) {}
  ParseResult run();

 private:
  std::optional<ParseResult> option(std::string_view word);
  std::optional<ParseResult> take(const OptionRow& row, std::optional<std::string_view> value);
  std::optional<ParseResult> window_size(std::string_view value);
  std::optional<ParseResult> check_render() const;
  std::optional<ParseResult> check_render_mode() const;
  std::optional<ParseResult> check_render_script() const;
  std::optional<ParseResult> check_thumbnail() const;
  bool render_shaped_ = false;  // an option that shapes a render was given
  bool scale_given_ = false;    // --scale=N, even at its default
  std::optional<ParseResult> check_render_size() const;
  std::optional<ParseResult> check_drive() const;
  std::optional<ParseResult> check_dashed_model() const;
  std::optional<ParseResult> check_render_models();
  std::optional<std::string> place_the_model();

  const std::vector<std::string>& words_;
  size_t next_ = 0;  // the word after the one being read
  bool options_ended_ = false;  // "--" came before the program's words
  HostOptions options_;
};

ParseResult Parser::run() {
  while (next_ < words_.size()) {
    std::string_view word = words_[next_];
    if (word.substr(0, 2) != "--") break;
    ++next_;
    if (word == "--") {
      options_ended_ = true;
      break;
    }
    if (auto ended = option(word)) return *ended;
  }
  options_.program_args.assign(words_.begin() + static_cast<std::ptrdiff_t>(next_), words_.end());
  if (options_.thumbnail_px > 0) {
    if (auto refused = check_thumbnail()) return *refused;
    return {options_, 0, "", ""};
  }
  if (auto refused = check_drive()) return *refused;
  if (auto refused = check_dashed_model()) return *refused;
  if (auto refused = check_render_models()) return *refused;
  if (options_.render.models.empty()) {
    if (auto problem = place_the_model()) return usage_error(*problem);
  }
  // A render may replay a script (a recording's): it then drives the
  // program by the script instead of its own clicks.
  if (!options_.script.empty() && !options_.headless && options_.render.out.empty()) {
    return usage_error("--script needs --headless");
  }
  if (!options_.record.empty() && (options_.headless || !options_.render.out.empty())) {
    return usage_error("--record is the window's: no --headless or --render");
  }
  if (auto problem = convert::check_mesh_options(options_.mesh)) return usage_error(*problem);
  if (auto refused = check_render()) return *refused;
  return {options_, 0, "", ""};
}

std::optional<ParseResult> Parser::check_drive() const {
  if (!options_.drive_given || can_be_the_drive(options_.machine.drive_dir)) return std::nullopt;
  return usage_error("--drive needs a readable directory, not '" + options_.machine.drive_dir + "'");
}

// A word like "-x" where the model belongs is far more likely a mistyped
// option than a model file; taking it as the model would quietly drop every
// option after it.  A file of that name is still a model, and so is any name
// after "--".
std::optional<ParseResult> Parser::check_dashed_model() const {
  if (options_.program_args.empty() || options_ended_) return std::nullopt;
  const std::string& model = options_.program_args.front();
  std::error_code ec;
  if (!model.starts_with('-') || std::filesystem::exists(std::filesystem::path(options_.machine.drive_dir) / model, ec))
    return std::nullopt;
  return usage_error("unknown option '" + model + "' (a model whose name starts with '-' follows '--': korvantise -- " +
                     model + ")");
}

bool is_a_directory(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

// --render takes every word after the options as a model.  Several of them
// want OUT to be a directory, where each picture is named after its model,
// and two models may not make one picture.
std::optional<ParseResult> Parser::check_render_models() {
  RenderOptions& render = options_.render;
  if (render.out.empty()) return std::nullopt;
  for (const std::string& model : options_.program_args) {
    if (is_a_directory(model_host_path(options_.machine.drive_dir, options_.drive_given, model))) {
      return usage_error(model + ": is a directory (--render pictures model and mesh files)");
    }
  }
  if (!names_a_directory(render.out)) {
    if (options_.program_args.size() < 2) return std::nullopt;
    return usage_error("--render=" + render.out + " is one picture for " +
                       std::to_string(options_.program_args.size()) +
                       " models: name a directory (--render=DIR/) for one picture each");
  }
  std::set<std::string> pictures;
  for (const std::string& model : options_.program_args) {
    const std::string picture = picture_in_directory(render, model);
    if (!pictures.insert(picture).second) return usage_error("two models would both be pictured as " + picture);
  }
  render.models = options_.program_args;
  return std::nullopt;
}

// The one MODEL of a run on the drive; a render of several models places
// each as it comes to it.
std::optional<std::string> Parser::place_the_model() {
  std::vector<std::string>& args = options_.program_args;
  ModelPlace place{.drive_dir = options_.machine.drive_dir, .drive_given = options_.drive_given};
  if (!args.empty()) place.model = args.front();
  auto problem = place_model(place, options_.machine.dos_free_bytes, options_.mesh);
  options_.machine.drive_dir = place.drive_dir;
  options_.model_file = place.host_path;
  if (!args.empty()) args.front() = *place.model;
  return problem;
}

// "--name=VALUE", or "--name VALUE" as GNU programs take it.
std::optional<ParseResult> Parser::option(std::string_view word) {
  const size_t equals = word.find('=');
  const std::string_view name = word.substr(0, equals);
  std::optional<std::string_view> value;
  if (equals != std::string_view::npos) {
    value = word.substr(equals + 1);
  } else if (cli::takes_value(kOptionRows, name)) {
    if (next_ >= words_.size() || !cli::is_spaced_value(kOptionRows, name, words_[next_])) {
      return usage_error(std::string(name) + " needs a value: " + std::string(name) + " VALUE or " +
                         std::string(name) + "=VALUE");
    }
    value = words_[next_++];
  }
  if (convert::is_mesh_option(name)) {
    if (auto problem = convert::read_mesh_option(name, value, options_.mesh)) return usage_error(*problem);
    return std::nullopt;
  }
  const OptionRow* row = cli::find_row(kOptionRows, name, value.value_or(""));
  if (!row) return usage_error("unknown option '" + std::string(name) + "'");
  return take(*row, value);
}

std::optional<ParseResult> Parser::take(const OptionRow& row, std::optional<std::string_view> value) {
  if (value && row.kind == ValueKind::none) return usage_error(cli::refusal(row, *value));
  if (row.name == "--help") return ParseResult{std::nullopt, 0, usage_text(), ""};
  if (row.name == "--version") {
    // What the kernel lets the reading child give up, said once here rather
    // than on every run on a kernel without it; on the error stream, as it
    // is this machine's and not the program's (the man page is made from
    // the output).
    const std::string_view sandbox = convert::reader_sandbox_name(convert::reader_sandbox_available());
    return ParseResult{std::nullopt, 0, std::string("korvantise ") + KORV_VERSION + "\n",
                       "reader sandbox: " + std::string(sandbox) + "\n"};
  }
  if (row.name == "--window") return window_size(*value);
  const bool sides = row.name == "--size";
  const cli::Reading reading = !value ? cli::Reading{.row = &row}
                               : sides ? read_sides(row, *value)
                                       : cli::read_value(row, *value);
  if (reading.refusal) return usage_error(*reading.refusal);
  const Setter* setter = setter_of(row);
  if (!setter) return usage_error("unknown option '" + std::string(row.name) + "'");
  render_shaped_ = render_shaped_ || setter->shapes_render;
  scale_given_ = scale_given_ || (row.name == "--scale" && row.kind == ValueKind::number);
  setter->set(options_, reading);
  return std::nullopt;
}

std::optional<ParseResult> Parser::window_size(std::string_view value) {
  auto size = parse_window_size(value);
  if (!size) {
    return usage_error("--window needs a size WxH from 320x240 to 16384x16384, not '" + std::string(value) + "'");
  }
  options_.window_size = size;
  return std::nullopt;
}

// What a render needs beyond each option on its own: a model, an output
// name that says how to write the frames, and no script of its own.
std::optional<ParseResult> Parser::check_render() const {
  const RenderOptions& render = options_.render;
  if (render.out.empty()) {
    if (render_shaped_) return usage_error(render_shaping_names() + " need --render");
    return std::nullopt;
  }
  if (!options_.script.empty() && options_.headless) return usage_error("--render drives the program itself: no --script");
  if (!options_.script.empty()) {
    if (auto refused = check_render_script()) return refused;
  }
  // Quietly rendering at 1x would hide the mistake: a render's scale is a factor.
  if (options_.scaling != Scaling::automatic) {
    return usage_error("--scale=integer and --scale=fit are the window's: --render takes --scale=N, 1 to " +
                       std::to_string(kMaxScale));
  }
  if (options_.program_args.empty()) return usage_error("--render needs a MODEL");
  if (!render.models.empty()) return check_render_mode();
  const NamePattern pattern = name_pattern(render.out);
  if (pattern == NamePattern::malformed) {
    return usage_error("--render: '%' in OUT must be one %d (or %03d, ...) or %%: " + render.out);
  }
  const bool video = is_video_name(render.out);
  if (video && pattern == NamePattern::numbered) {
    return usage_error("--render: a video is one file, with no %d in its name: " + render.out);
  }
  if (!video && !is_picture_name(numbered_name(render.out, 0))) {
    return usage_error(std::string("--render writes ") + kPictureKinds + " files (or a directory of them), not '" +
                       render.out + "' (videos: .mp4 and .webm)");
  }
  if (render.turntable_frames > 0 && pattern == NamePattern::plain && !is_gif_name(render.out) && !video) {
    return usage_error("--turntable needs OUT ending in .gif, .mp4 or .webm, or a name with %d for one PNG a frame");
  }
  // yuv420p halves the colour both ways, so a video's sides are even.
  if (video && render.size && (render.size->width % 2 != 0 || render.size->height % 2 != 0)) {
    return usage_error("--size of a video needs even sides, not " + std::to_string(render.size->width) + "x" +
                       std::to_string(render.size->height));
  }
  return check_render_mode();
}

// A script's run is one run on one adapter, and the script says where the
// view turns and how long each picture stays: of the render's options only
// the adapter, the picture's shape and size, the cut and a video's rate
// mean anything to it.
std::optional<ParseResult> Parser::check_render_script() const {
  const RenderOptions& render = options_.render;
  const RenderOptions defaults;
  if (!render.models.empty() || render.mode == RenderMode::all || render.turntable_frames > 0 ||
      render.longitude_deg != defaults.longitude_deg || render.latitude_deg != defaults.latitude_deg ||
      render.projection != defaults.projection) {
    return usage_error("--render with --script pictures the script's run: one OUT, and only --mode (not all), "
                       "--aspect, --scale, --size, --crop and a video's --fps");
  }
  if (render.fps != defaults.fps && !is_video_name(render.out)) {
    return usage_error("--render with --script holds each picture for its script's waits: --fps is a video's");
  }
  return std::nullopt;
}

std::optional<ParseResult> Parser::check_render_mode() const {
  if (options_.render.mode == RenderMode::all && options_.render.aspect == Aspect::native) {
    return usage_error("--mode=all puts every adapter at 4:3: no --aspect=native");
  }
  return check_render_size();
}

// The size and the cut decide the picture's pixels themselves.
std::optional<ParseResult> Parser::check_render_size() const {
  if (options_.render.size && scale_given_) return usage_error("--size and --scale both set the size: one of them");
  if (options_.render.crop == Crop::model && options_.render.mode == RenderMode::all) {
    return usage_error("--crop=model cuts one adapter's pictures: not with --mode=all");
  }
  return std::nullopt;
}

// A thumbnail is a file manager's call: the mesh or model and the picture's
// name, whatever their length, and nothing that would open a window or take
// a script.
std::optional<ParseResult> Parser::check_thumbnail() const {
  if (options_.program_args.size() != 2) return usage_error("--thumbnail=SIZE needs a MODEL and an OUT.png after it");
  if (options_.program_args[0].empty() || options_.program_args[1].empty()) {
    return usage_error("--thumbnail: a file name is empty");
  }
  if (!options_.render.out.empty() || render_shaped_ || options_.headless || !options_.script.empty()) {
    return usage_error("--thumbnail takes no --render, --headless or --script, nor their options");
  }
  return std::nullopt;
}

}  // namespace

bool names_a_directory(const std::string& out) { return out.ends_with('/') || is_a_directory(out); }

std::string picture_in_directory(const RenderOptions& render, const std::string& model) {
  std::string dir = render.out;
  if (!dir.ends_with('/')) dir += '/';
  return dir + std::filesystem::path(model).stem().string() + (render.turntable_frames > 0 ? ".gif" : ".png");
}

ParseResult parse_command_line(const std::vector<std::string>& words) { return Parser(words).run(); }

std::span<const cli::OptionRow> option_rows() { return kOptionRows; }

bool wants_error_box(const std::vector<std::string>& words, bool stderr_is_terminal) {
  if (stderr_is_terminal) return false;
  for (std::string_view word : words) {
    if (word == "--") break;
    const std::string_view name = word.substr(0, word.find('='));
    for (std::string_view no_window : {"--headless", "--render", "--thumbnail", "--help", "--version"}) {
      if (name == no_window) return false;
    }
  }
  return true;
}

std::string error_box_text(const std::string& err) {
  std::string text = err.substr(0, err.find("Try 'korvantise --help'."));
  if (text.starts_with("korvantise: ")) text.erase(0, std::string_view("korvantise: ").size());
  while (text.ends_with('\n')) text.pop_back();
  return text;
}

std::optional<std::string> missing_model_note(const HostOptions& options) {
  if (options.program_args.empty()) return std::nullopt;
  const std::string& name = options.program_args.front();
  const std::string& dir = options.machine.drive_dir;
  std::error_code ec;
  const std::filesystem::path looked_for = std::filesystem::path(dir) / name;
  if (std::filesystem::exists(looked_for, ec)) return std::nullopt;
  const platform::DosDirectory drive = platform::DosDirectory::read(dir, options.machine.translator.get());
  if (drive.find(name)) return std::nullopt;
  const std::string where = dir.empty() ? " is not in the current directory, the drive"
                                        : " is not there; the drive is " + dir;
  return "korvantise: " + looked_for.string() + where + " (--drive=DIR chooses another)\n";
}

}  // namespace host
