// What a run of korvantise was asked for: the options the command line sets
// and the hosts read (the window's size and scaling, --render's and
// --thumbnail's pictures, the machine, the mesh options), with their bounds.
// The parser fills them; the hosts take them without knowing the parser.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "host/pictures/aspect.h"
#include "platform/machine/machine.h"

namespace host {

// How the window scales the picture: whole multiples of the mode's rows with
// borders, or the whole 4:3 box the window offers; automatic takes integer
// whenever the rows fit at least twice.
enum class Scaling { automatic, integer, fit };

struct WindowSize {
  int width = 0;
  int height = 0;
};

// --crop: the whole picture, or the box the model's lines take up.
enum class Crop { none, model };

// The adapters as the options screen lists them, and all four on one sheet.
enum class RenderMode { ega, cga_high, cga_low, hercules, all };
enum class Projection { perspective, orthogonal };

// --render=OUT and the options that shape its pictures.
struct RenderOptions {
  std::string out;  // empty: no render
  RenderMode mode = RenderMode::ega;
  bool mode_given = false;  // --mode named the adapter (a script's render clicks it first)
  Projection projection = Projection::perspective;
  double longitude_deg = 0.0;
  double latitude_deg = 0.0;
  int turntable_frames = 0;  // 0: a still
  int fps = 20;
  Aspect aspect = Aspect::four_by_three;
  int scale = 1;
  std::optional<PictureSize> size;  // --size=WxH: fitted into it, centred on black
  Crop crop = Crop::none;
  // OUT names a directory: every MODEL, each pictured there as
  // picture_in_directory names it.
  std::vector<std::string> models;
};

inline constexpr double kMaxRenderAngleDeg = 3600.0;
inline constexpr int kMaxTurntableFrames = 3600;
inline constexpr int kMaxFps = 100;
inline constexpr int kMaxScale = 8;
inline constexpr int kMinRenderSide = 16;
inline constexpr int kMaxRenderSide = 7680;

inline constexpr int kMinThumbnailPx = 16;
inline constexpr int kMaxThumbnailPx = 1024;

struct HostOptions {
  bool headless = false;
  int thumbnail_px = 0;  // --thumbnail=SIZE IN OUT (0: none); IN and OUT are program_args
  std::string script;  // --script FILE (headless), "-" for standard input
  RenderOptions render;
  platform::MachineConfig machine;  // --drive, --memory, --card, --no-mouse, --no-mouse-driver, --mono
  double sensitivity = 1.0;         // --sensitivity (window)
  Scaling scaling = Scaling::automatic;    // --scale (window)
  std::optional<WindowSize> window_size;   // --window=WxH (window)
  bool fullscreen = false;                 // --fullscreen (window)
  std::string shot_dir;                    // --shot-dir (window; empty: the pictures folder)
  std::string record;                      // --record (window; empty: none)
  convert::ConvertOptions mesh;            // --up, --front, --crease, --all-edges, --color (mesh files)
  std::vector<std::string> program_args;
  bool drive_given = false;  // --drive named the drive
  std::string model_file;    // MODEL on the host, as named; the program may know it by its DOS name
};

}  // namespace host
