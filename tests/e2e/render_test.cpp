// --render through the real binary: stills equal what a script with the same
// clicks and motions snaps, the angles it reports are the read-out's, GIF
// turntables, numbered sequences, the four-adapter sheet, and every way a
// render can fail without leaving a file behind.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/state.h"
#include "display/graph_text.h"
#include "display/mode.h"
#include "display/profile.h"
#include "e2e/cli_run.h"
#include "host/pictures/aspect.h"
#include "host/pictures/png.h"
#include "host/scripted/render.h"
#include "platform/machine/palette.h"
#include "support/test_support.h"
#include "view/frame.h"

namespace {

using e2e::ScratchDir;
using testing_support::ProcessResult;
using testing_support::run_korvantise;

// Runs the built program with --render in scratch directories and checks each output against a
// separate reference: a headless script's snaps, the read-out drawn by the program's own routine,
// a decoded GIF, or each adapter's solo still. The helpers copy the house model into a directory,
// launch the binary there with the model as the last word, decode PNG and GIF files into images,
// and list what a run left beside the model. The failure tests first place earlier files, then
// check the status, the message and that those files are unchanged. The signal test waits until
// /proc shows an output being written before it sends the signal.
constexpr char kModel[] = "house.3d";

// One row per adapter, tying the command-line name to the render mode, the profile number and the
// spots the tests click or compare.
struct Mode {
  const char* name;      // --mode=NAME
  host::RenderMode mode;
  // Passed to set_profile and enter_graphics in the read-out test and switched on by mode_colors;
  // 4 is the profile drawn without BIOS text.
  int16_t profile;
  int spot_row;          // the adapter's spot on the options screen, column 13
  // Only columns left of this width are compared in the read-out test, so the model drawn beside
  // the labels plays no part.
  int strip_width;       // pixels of the labels' strip
};
// The order matters to the sheet test: index q sits in column q % 2 and row q / 2, so ega is top
// left and hercules is bottom right.
constexpr Mode kModes[] = {{"ega", host::RenderMode::ega, 1, 11, 160},
                           {"cga-high", host::RenderMode::cga_high, 2, 12, 160},
                           {"cga-low", host::RenderMode::cga_low, 3, 13, 80},
                           {"hercules", host::RenderMode::hercules, 4, 14, 176}};

// The copy keeps the same name, so the relative kModel argument resolves with dir as the working
// directory; copy_file with default options throws if the file already exists, so each directory
// gets one call.
void copy_model(const ScratchDir& dir) {
  std::filesystem::copy_file(testing_support::source_path(std::string("models/") + kModel), dir.file(kModel));
}

// A read failure is recorded as a non-fatal failure with read_png's message, and the picture is
// still returned, so the comparisons that follow fail instead of stopping the test.
platform::Image read_picture(const ScratchDir& dir, const std::string& name) {
  platform::Image picture;
  std::string error;
  EXPECT_TRUE(host::read_png(dir.file(name), picture, error)) << error;
  return picture;
}

// The options are taken by value so the model can be appended as the last word; the run's working
// directory is dir, so relative output names land there.
ProcessResult render(const ScratchDir& dir, std::vector<std::string> options) {
  options.push_back(kModel);
  return run_korvantise(options, dir.path.string());
}

struct Gif {
  std::vector<platform::Image> frames;
  std::vector<platform::Rgb> palette;
  bool loops = false;
  // Hundredths of a second, taken from the first frame only; -1 remains when that frame has no
  // graphics control block.
  int delay_cs = -1;
};

// The frames as a viewer shows them: each one drawn over the picture so
// far, as frames that are not disposed ask.
Gif decode_gif(const std::string& path) {
  Gif gif;
  int error = 0;
  // If the file cannot be opened, an empty Gif is returned, so callers' frame-count assertions
  // fail.
  GifFileType* file = DGifOpenFileName(path.c_str(), &error);
  if (!file) return gif;
  // Only the global colour map is read, and local maps are ignored; if the slurp fails or there is
  // no global map, the Gif stays empty.
  if (DGifSlurp(file) == GIF_OK && file->SColorMap) {
    for (int i = 0; i < file->SColorMap->ColorCount; ++i) {
      const GifColorType c = file->SColorMap->Colors[i];
      gif.palette.push_back({c.Red, c.Green, c.Blue});
    }
    // A single canvas is kept for all frames, so each frame is painted over the previous one,
    // which is what the disposal check below demands.
    platform::Image frame(file->SWidth, file->SHeight);
    for (int k = 0; k < file->ImageCount; ++k) {
      const SavedImage& image = file->SavedImages[k];
      const GifImageDesc& at = image.ImageDesc;
      // Any part of the frame's rectangle lying outside the screen stops decoding before a pixel
      // is written out of bounds.
      if (at.Left < 0 || at.Top < 0 || at.Left + at.Width > frame.width || at.Top + at.Height > frame.height) {
        ADD_FAILURE() << "frame " << k << " reaches outside the picture";
        break;
      }
      // Raster index i maps to column i % Width and row i / Width inside the rectangle; for
      // example, width 4 and i = 6 gives (Left + 2, Top + 1). palette.at throws for an index past
      // the global map.
      for (int i = 0; i < at.Width * at.Height; ++i) {
        frame.set(at.Left + i % at.Width, at.Top + i / at.Width, gif.palette.at(image.RasterBits[i]));
      }
      gif.frames.push_back(frame);
      for (int e = 0; e < image.ExtensionBlockCount; ++e) {
        const ExtensionBlock& block = image.ExtensionBlocks[e];
        // Any application extension of 11 bytes counts as the looping block; its contents are not
        // checked.
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11) gif.loops = true;
      }
      GraphicsControlBlock control{};
      // When frame k has no graphics control block, neither its delay nor its disposal is checked.
      if (DGifSavedExtensionToGCB(file, k, &control) == GIF_OK) {
        if (k == 0) gif.delay_cs = control.DelayTime;
        // Any other disposal would make the composited frames above differ from what a viewer
        // shows.
        EXPECT_TRUE(control.DisposalMode == DISPOSE_DO_NOT || control.DisposalMode == DISPOSAL_UNSPECIFIED) << k;
      }
    }
  }
  DGifCloseFile(file, &error);
  return gif;
}

// The files a run left in its directory, beside the model.
std::set<std::string> files_in(const ScratchDir& dir) {
  std::set<std::string> names;
  // The listing is not recursive, so a subdirectory appears as one name; removing the model leaves
  // only what the test or the run added.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) names.insert(entry.path().filename().string());
  names.erase(kModel);
  return names;
}

// A still against a script that makes the same clicks and motion by hand.
TEST(render_e2e, a_still_equals_what_a_script_with_the_same_clicks_and_motion_snaps) {
  struct Angle {
    double longitude;
    double latitude;
    bool orthogonal;
  };
  for (const Mode& mode : kModes) {
    // The four angles cover zero, positive, negative with orthogonal projection, and a fractional
    // longitude.
    for (const Angle angle : {Angle{0, 0, false}, Angle{45, 20, false}, Angle{-100, -35, true}, Angle{0.1, 0, true}}) {
      SCOPED_TRACE(std::string(mode.name) + " at " + std::to_string(angle.longitude) + ", " +
                   std::to_string(angle.latitude));
      ScratchDir dir;
      copy_model(dir);
      host::RenderOptions options;
      options.longitude_deg = angle.longitude;
      options.latitude_deg = angle.latitude;
      // The script replays the first motion that plan_frames makes for these angles, so the script
      // and --render go through the same mouse move.
      const host::Motion motion = host::plan_frames(options).motions.front();
      // Clicks the adapter's spot in column 13, then column 55 at row 11 for perspective or row 12
      // for orthogonal, then column 22 at row 21.
      std::string script = "click 13 " + std::to_string(mode.spot_row) + "\nclick 55 " +
                           (angle.orthogonal ? "12" : "11") + "\nclick 22 21\n";
      if (motion.dx != 0 || motion.dy != 0) {
        script += "motion " + std::to_string(motion.dx) + " " + std::to_string(motion.dy) + "\n";
      }
      // Two snaps: one at native aspect and one at 4:3, each matched below by one render.
      dir.write("s.txt", script + "snap by-hand.png\nsnap by-hand-43.png 4:3\n");
      ProcessResult by_hand = run_korvantise({"--headless", "--script", "s.txt", kModel}, dir.path.string());
      // The scripted headless run is expected to end with status 3, while each render must end
      // with 0.
      ASSERT_EQ(by_hand.status, 3) << by_hand.err;
      const std::vector<std::string> common = {
          std::string("--mode=") + mode.name, "--longitude=" + std::to_string(angle.longitude),
          "--latitude=" + std::to_string(angle.latitude),
          angle.orthogonal ? "--projection=orthogonal" : "--projection=perspective"};
      std::vector<std::string> native = common;
      // The native render passes --aspect=native; the second render leaves the aspect out, and its
      // default is compared with the script's 4:3 snap.
      native.insert(native.begin(), {"--render=still.png", "--aspect=native"});
      ProcessResult still = render(dir, native);
      ASSERT_EQ(still.status, 0) << still.err;
      EXPECT_EQ(still.err, "");
      std::vector<std::string> four_three = common;
      four_three.insert(four_three.begin(), "--render=still-43.png");
      ASSERT_EQ(render(dir, four_three).status, 0);
      EXPECT_EQ(read_picture(dir, "still.png").rgb, read_picture(dir, "by-hand.png").rgb);
      EXPECT_EQ(read_picture(dir, "still-43.png").rgb, read_picture(dir, "by-hand-43.png").rgb);
    }
  }
}

// The read-out drawn by the program's own routine for the whole degrees the
// command reports, beside the labels, is the strip of the rendered picture.
TEST(render_e2e, the_angles_reported_are_the_ones_the_read_out_shows) {
  // Anchored to the end of the output, so the report must be the last line; group 1 is the
  // longitude and group 2 the latitude, each in whole degrees with an optional minus sign.
  const std::regex report(R"(read-out: longitude (-?\d+), latitude (-?\d+)\)\n$)");
  for (const Mode& mode : kModes) {
    // The whole degrees are read from the output rather than predicted, so inputs such as -3000,
    // 123.4 and 89.9 only need to agree with what is drawn.
    for (const char* angles : {"--longitude=0", "--longitude=123.4", "--longitude=-3000", "--latitude=89.9"}) {
      SCOPED_TRACE(std::string(mode.name) + " " + angles);
      ScratchDir dir;
      copy_model(dir);
      ProcessResult run = render(dir, {"--render=p.png", "--aspect=native", std::string("--mode=") + mode.name, angles});
      ASSERT_EQ(run.status, 0) << run.err;
      std::smatch shown;
      ASSERT_TRUE(std::regex_search(run.out, shown, report)) << run.out;
      const platform::Image picture = read_picture(dir, "p.png");

      testing_support::FreshPc pc;
      korvantise::set_profile(mode.profile);
      // Hercules (profile 4) draws without BIOS text, and its labels take 17 and 22 as their
      // second argument instead of 10 and 13.
      korvantise::program.flags.bios_text = mode.profile == 4 ? 0 : 1;
      korvantise::enter_graphics(mode.profile);
      const bool bios = mode.profile != 4;
      korvantise::graph_text("Latitude:", bios ? 10 : 17, 0, 0);
      korvantise::graph_text("Longitude:", bios ? 13 : 22, 0, 0);
      // The reported degrees are turned into radians; show_angles is given the latitude (group 2)
      // first and then the longitude.
      const double per_degree = 1 / korvantise::kDegreesPerRadian;
      korvantise::show_angles(std::stod(shown[2]) * per_degree, std::stod(shown[1]) * per_degree, 0);
      const platform::Image expected = pc.machine.scanout();
      // The reference screen and the native-aspect render must have the same height before their
      // strips are compared row by row.
      ASSERT_EQ(expected.height, picture.height);
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < mode.strip_width; ++x) {
          ASSERT_EQ(picture.at(x, y), expected.at(x, y)) << "pixel " << x << ", " << y;
        }
      }
    }
  }
}

// The global palette the GIF should carry: two colours for profile 2, four for profile 3, black
// and grey for profile 4, and the whole standard table for any other profile.
std::vector<platform::Rgb> mode_colors(const Mode& mode) {
  using platform::kStandardColors;
  switch (mode.profile) {
    case 2: return {kStandardColors[0], kStandardColors[15]};
    case 3: return {kStandardColors[0], kStandardColors[11], kStandardColors[13], kStandardColors[15]};
    case 4: return {kStandardColors[0], {0xC8, 0xC8, 0xC8}};
    default: return {kStandardColors.begin(), kStandardColors.end()};
  }
}

TEST(render_e2e, a_turntable_gif_loops_through_n_frames_in_the_modes_colours_from_the_still) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    ScratchDir dir;
    copy_model(dir);
    const std::string mode_word = std::string("--mode=") + mode.name;
    // Six frames at 25 fps: the delay is 100 / 25 = 4 hundredths, and the read-out longitudes step
    // by 360 / 6 = 60, ending at 5 × 60 = 300.
    ProcessResult run = render(dir, {"--render=turn.gif", "--turntable=6", "--fps=25", "--latitude=15", mode_word});
    ASSERT_EQ(run.status, 0) << run.err;
    // rfind at position 0 returning 0 means the output starts with this text.
    EXPECT_EQ(run.out.rfind("turn.gif: 6 frames, longitude 0.00 to ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("(read-out: longitude 0 to 300, latitude 15)"), std::string::npos) << run.out;
    // A still with the same latitude and the default longitude and aspect must equal the first
    // frame; the second frame must differ, which shows the model turned.
    ASSERT_EQ(render(dir, {"--render=still.png", "--latitude=15", mode_word}).status, 0);
    const Gif gif = decode_gif(dir.file("turn.gif"));
    ASSERT_EQ(gif.frames.size(), 6u);
    EXPECT_TRUE(gif.loops);
    EXPECT_EQ(gif.delay_cs, 4);
    std::vector<platform::Rgb> expected = mode_colors(mode);
    EXPECT_EQ(gif.palette, expected);
    EXPECT_EQ(gif.frames[0].rgb, read_picture(dir, "still.png").rgb);
    EXPECT_NE(gif.frames[1].rgb, gif.frames[0].rgb);
  }
}

TEST(render_e2e, a_still_gif_is_one_frame_at_the_asked_scale) {
  ScratchDir dir;
  copy_model(dir);
  // The upper-case extension still picks GIF; 1280 by 960 is 640 by 480 at scale 2.
  ASSERT_EQ(render(dir, {"--render=still.GIF", "--mode=cga-low", "--scale=2"}).status, 0);
  ASSERT_EQ(render(dir, {"--render=still.png", "--mode=cga-low", "--scale=2"}).status, 0);
  const Gif gif = decode_gif(dir.file("still.GIF"));
  ASSERT_EQ(gif.frames.size(), 1u);
  // A single frame carries no looping extension.
  EXPECT_FALSE(gif.loops);
  EXPECT_EQ(gif.frames[0].width, 1280);
  EXPECT_EQ(gif.frames[0].height, 960);
  EXPECT_EQ(gif.frames[0].rgb, read_picture(dir, "still.png").rgb);
}

TEST(render_e2e, numbered_names_write_one_png_a_frame_equal_to_the_gif_frames) {
  ScratchDir dir;
  copy_model(dir);
  // The GIF and the numbered sequence use the same options, so frame k of each should match.
  ASSERT_EQ(render(dir, {"--render=turn.gif", "--turntable=3", "--mode=hercules", "--mono=green"}).status, 0);
  // "%%" gives a literal percent sign and "%03d" a frame number zero-padded to three digits, so
  // the names are f%-000.png through f%-002.png.
  ProcessResult run = render(dir, {"--render=f%%-%03d.png", "--turntable=3", "--mode=hercules", "--mono=green"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Exactly the three frames appear beside the earlier GIF, with no leftover temporary files.
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"turn.gif", "f%-000.png", "f%-001.png", "f%-002.png"}));
  const Gif gif = decode_gif(dir.file("turn.gif"));
  ASSERT_EQ(gif.frames.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(read_picture(dir, "f%-00" + std::to_string(k) + ".png").rgb, gif.frames[static_cast<size_t>(k)].rgb) << k;
  }
}

// Each quarter of the sheet holds that adapter's 4:3 still, centred below
// its name.
TEST(render_e2e, the_sheet_of_all_modes_puts_each_adapter_in_its_quarter) {
  ScratchDir dir;
  copy_model(dir);
  ProcessResult run = render(dir, {"--render=sheet.png", "--mode=all", "--longitude=30", "--latitude=20"});
  ASSERT_EQ(run.status, 0) << run.err;
  const platform::Image sheet = read_picture(dir, "sheet.png");
  // The sheet is two cells by two, each cell a label band above a picture band.
  const int cell_height = host::kSheetLabelHeight + host::kSheetPictureHeight;
  ASSERT_EQ(sheet.width, 2 * host::kSheetCellWidth);
  ASSERT_EQ(sheet.height, 2 * cell_height);
  for (size_t q = 0; q < std::size(kModes); ++q) {
    SCOPED_TRACE(kModes[q].name);
    const std::string name = std::string(kModes[q].name) + ".png";
    ASSERT_EQ(render(dir, {"--render=" + name, std::string("--mode=") + kModes[q].name, "--longitude=30",
                           "--latitude=20"}).status,
              0);
    const platform::Image alone = read_picture(dir, name);
    // For q = 3 (hercules) this is column 1, so left is kSheetCellWidth plus half the width the
    // still leaves free; integer division floors an odd remainder, as it does for top.
    const int left = static_cast<int>(q % 2) * host::kSheetCellWidth + (host::kSheetCellWidth - alone.width) / 2;
    const int top = static_cast<int>(q / 2) * cell_height + host::kSheetLabelHeight +
                    (host::kSheetPictureHeight - alone.height) / 2;
    int lit_label_pixels = 0;
    const int cell_top = static_cast<int>(q / 2) * cell_height;
    // The label band above the picture, within the picture's columns, must hold at least one pixel
    // that is not black.
    for (int y = cell_top; y < cell_top + host::kSheetLabelHeight; ++y) {
      for (int x = left; x < left + alone.width; ++x) lit_label_pixels += sheet.at(x, y) != platform::Rgb{};
    }
    EXPECT_GT(lit_label_pixels, 0);
    for (int y = 0; y < alone.height; ++y) {
      for (int x = 0; x < alone.width; ++x) ASSERT_EQ(sheet.at(left + x, top + y), alone.at(x, y)) << x << ", " << y;
    }
  }
}

TEST(render_e2e, failures_give_their_status_and_message_and_leave_no_file) {
  struct Case {
    std::vector<std::string> words;  // the model is added unless `no_model`
    int status;
    std::string message;
    bool no_model = false;
  };
  // A missing model fails with status 1 and "File error"; an output directory that does not exist
  // fails with status 2, and for a numbered name the message names the first frame, f-0.png.
  const Case cases[] = {
      {{"--render=out.png", "missing.3d"}, 1, "File error", true},
      {{"--render=out.gif", "--turntable=4", "missing.3d"}, 1, "File error", true},
      {{"--render=out.png", "--mode=all", "missing.3d"}, 1, "File error", true},
      {{"--render=no-such-dir/out.png"}, 2, "korvantise: no-such-dir/out.png: No such file or directory"},
      {{"--render=no-such-dir/f-%d.png", "--turntable=2"}, 2, "no-such-dir/f-0.png: No such file or directory"},
      // The command line's refusals are the parser's (tested there); one
      // shows that a refused one leaves the files as they were.
      {{"--render=out.png", "sub"}, 2, "korvantise: sub: is a directory", true},
  };
  // The model's bytes are read once so that each case can check the run left them unchanged.
  std::ifstream source(testing_support::source_path(std::string("models/") + kModel), std::ios::binary);
  const std::string model((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.front() + " " + c.words.back());
    ScratchDir dir;
    copy_model(dir);
    // Every case starts with the directory sub and an earlier out.png, so the listing check shows
    // any file added or removed.
    std::filesystem::create_directory(dir.path / "sub");
    dir.write("out.png", "an earlier picture");
    std::vector<std::string> words = c.words;
    if (!c.no_model) words.push_back(kModel);
    ProcessResult run = run_korvantise(words, dir.path.string());
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // A failed render prints nothing on standard output.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(files_in(dir), (std::set<std::string>{"out.png", "sub"}));
    EXPECT_EQ(dir.read("out.png"), "an earlier picture");
    EXPECT_EQ(dir.read(kModel), model);
  }
}

TEST(render_e2e, a_numbered_render_that_cannot_write_one_frame_leaves_every_earlier_file) {
  ScratchDir dir;
  copy_model(dir);
  dir.write("f0.png", "old 0");
  dir.write("f1.png", "old 1");
  // With f2.png a directory, the third frame cannot be written; the run fails with status 2,
  // f0.png and f1.png keep their old contents, and no fourth frame or temporary file remains.
  std::filesystem::create_directory(dir.path / "f2.png");
  ProcessResult run = render(dir, {"--render=f%d.png", "--turntable=4"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("f2.png: is a directory"), std::string::npos) << run.err;
  EXPECT_EQ(dir.read("f0.png"), "old 0");
  EXPECT_EQ(dir.read("f1.png"), "old 1");
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"f0.png", "f1.png", "f2.png"}));
}

// Whether `pid` is writing an output in `dir`: a file there with no name,
// which the kernel shows as DIR/#INODE, or where the file system has no
// such files, a hidden temporary one.
bool writes_an_output_in(pid_t pid, const ScratchDir& dir) {
  // A hidden temporary name starting with ".korv-" is checked first, since it needs only the
  // listing.
  const std::set<std::string> names = files_in(dir);
  if (std::any_of(names.begin(), names.end(), [](const std::string& name) { return name.starts_with(".korv-"); }))
    return true;
  std::error_code ec;
  // The canonical path is used so the prefix matches the resolved link targets that /proc shows.
  const std::string unnamed = std::filesystem::canonical(dir.path, ec).string() + "/#";
  // The error_code overloads keep a process that exits during the scan from throwing; the loop
  // just ends.
  std::filesystem::directory_iterator fd("/proc/" + std::to_string(pid) + "/fd", ec);
  for (; !ec && fd != std::filesystem::directory_iterator(); fd.increment(ec)) {
    std::error_code link_ec;
    // A link that cannot be read yields an empty path, which does not match.
    if (std::filesystem::read_symlink(fd->path(), link_ec).string().starts_with(unnamed)) return true;
  }
  return false;
}

// A render ended by a signal, even SIGKILL, leaves no file of its own, the
// output as it was and no process behind, and ends as the signal ends it.
TEST(render_e2e, a_signal_leaves_no_temporary_file_and_the_output_as_it_was) {
  struct Case {
    std::vector<std::string> words;
    int signal;
  };
  // 3600 frames keep the render running when the signal arrives; the cases cover the sheet GIF,
  // numbered PNGs, MP4 and WebM, and the SIGKILL cases cannot be handled by the process at all.
  const Case cases[] = {
      {{"--render=out.gif", "--mode=all", "--turntable=3600"}, SIGINT},
      {{"--render=out-%04d.png", "--turntable=3600"}, SIGTERM},
      {{"--render=out.gif", "--mode=all", "--turntable=3600"}, SIGHUP},
      {{"--render=out.gif", "--mode=all", "--turntable=3600"}, SIGKILL},
      {{"--render=out-%04d.png", "--turntable=3600"}, SIGKILL},
      {{"--render=out.mp4", "--turntable=3600"}, SIGINT},
      {{"--render=out.webm", "--turntable=3600"}, SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.front() + " " + std::to_string(c.signal));
    ScratchDir dir;
    copy_model(dir);
    dir.write("out.gif", "an earlier picture");
    std::vector<std::string> words = c.words;
    words.push_back(kModel);
    const pid_t render = testing_support::start_process(KORV_BINARY, words, dir.path.string());
    // Waits up to 20 seconds until an output is being written, so the signal lands in the middle
    // of a write.
    EXPECT_TRUE(testing_support::within_seconds(20, [&] { return writes_an_output_in(render, dir); }));
    ::kill(render, c.signal);
    int status = 0;
    ::waitpid(render, &status, 0);
    // The status must show death by this very signal, not a normal exit after handling it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    EXPECT_EQ(files_in(dir), std::set<std::string>{"out.gif"});
    EXPECT_EQ(dir.read("out.gif"), "an earlier picture");
    // No child process of the render may remain after the wait.
    EXPECT_TRUE(testing_support::children_of(render).empty());
  }
}

// A link is neither written through (a link to /dev/stdout would take a
// picture on the terminal) nor replaced by a file.
TEST(render_e2e, an_output_that_is_a_symbolic_link_is_refused) {
  // An existing file, the process's own standard output through /proc, and a dangling link.
  for (const char* target : {"real.png", "/proc/self/fd/1", "nowhere.png"}) {
    SCOPED_TRACE(target);
    ScratchDir dir;
    copy_model(dir);
    dir.write("real.png", "an earlier picture");
    std::filesystem::create_symlink(target, dir.path / "out.png");
    ProcessResult run = render(dir, {"--render=out.png"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "korvantise: out.png: is a symbolic link\n");
    EXPECT_EQ(run.out, "");
    // The link itself is untouched and still points at the same target.
    EXPECT_EQ(std::filesystem::read_symlink(dir.path / "out.png"), target);
    EXPECT_EQ(dir.read("real.png"), "an earlier picture");
    EXPECT_EQ(files_in(dir), (std::set<std::string>{"out.png", "real.png"}));
  }
}

// Every frame waits for the last one before it takes its name; a sequence
// longer than the files a process may hold open still ends whole.
TEST(render_e2e, a_numbered_sequence_longer_than_the_open_file_limit_is_written_whole) {
  ScratchDir dir;
  copy_model(dir);
  // The lower limit is inherited by the child, and 80 frames exceed 64, so holding every frame's
  // file open until the end would fail; the old limit is restored right after the run.
  struct rlimit before {};
  ::getrlimit(RLIMIT_NOFILE, &before);
  struct rlimit low = before;
  low.rlim_cur = std::min<rlim_t>(before.rlim_cur, 64);
  ::setrlimit(RLIMIT_NOFILE, &low);
  ProcessResult run = render(dir, {"--render=f-%03d.png", "--turntable=80"});
  ::setrlimit(RLIMIT_NOFILE, &before);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::set<std::string> names = files_in(dir);
  EXPECT_EQ(names.size(), 80u);
  EXPECT_TRUE(std::all_of(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("f-"); }));
}

TEST(render_e2e, an_existing_output_is_replaced_only_by_a_finished_render_without_a_progress_line) {
  ScratchDir dir;
  copy_model(dir);
  dir.write("out.gif", "an earlier picture");
  // The earlier text in out.gif must be replaced by a three-frame GIF, with no other file left.
  ProcessResult run = render(dir, {"--render=out.gif", "--turntable=3"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");  // standard error is no terminal here
  EXPECT_EQ(decode_gif(dir.file("out.gif")).frames.size(), 3u);
  EXPECT_EQ(files_in(dir), std::set<std::string>{"out.gif"});
}

}  // namespace

namespace {

// A person's everyday files: a mesh whose name is longer than the program's
// file field, a photo where a model belongs, a directory of pictures.
TEST(render_e2e, a_long_named_mesh_renders_by_its_dos_name_and_says_what_the_converter_made) {
  ScratchDir dir;
  // The name is longer than the program's file field; the mesh is one triangle whose material
  // library file does not exist.
  const std::string name = "stanford-bunny_reconstructed_res2_v1.obj";
  dir.write("meshes/" + name, "mtllib gone.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  ProcessResult run = run_korvantise({"--render=bunny.png", "meshes/" + name}, dir.path.string());
  ASSERT_EQ(run.status, 0) << run.err;
  // A default render is 640 pixels wide.
  EXPECT_EQ(read_picture(dir, "bunny.png").width, 640);
  // The converter's warning and its summary line, as korvantise-convert prints them.
  EXPECT_NE(run.err.find("korvantise: meshes/" + name + ": "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("gone.mtl"), std::string::npos) << run.err;
  // One triangle gives 3 vertices and 3 edges in the converter's summary line.
  EXPECT_NE(run.err.find(name + " (y up, +z front): 3 vertices, 3 edges -> "), std::string::npos) << run.err;
}

TEST(render_e2e, a_photo_as_the_model_is_neither_a_model_nor_a_mesh) {
  ScratchDir dir;
  // The length is given explicitly so the embedded zero bytes are kept.
  dir.write("photo.jpg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01", 13));
  ProcessResult run = run_korvantise({"--render=out.png", "photo.jpg"}, dir.path.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korvantise: photo.jpg is neither a model nor a mesh file\n");
  // The refusal writes no output at all.
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
}

// Each model pictured in the directory under its own stem, past the one
// that fails; the summary names it and the status says one did.
TEST(render_e2e, several_models_render_into_a_directory_and_the_summary_names_the_failed) {
  // Both a trailing slash with no directory yet and an existing directory without a slash are
  // taken as a directory output.
  for (const char* out : {"pics/", "pics"}) {
    SCOPED_TRACE(out);
    ScratchDir dir;
    copy_model(dir);
    if (std::string(out) == "pics") std::filesystem::create_directory(dir.path / "pics");
    dir.write("box.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    dir.write("photo.jpg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10));
    // The options take their values as separate words; of the three models, the middle one fails.
    ProcessResult run = run_korvantise({"--render", out, "--longitude", "-30", kModel, "photo.jpg", "box.obj"},
                                       dir.path.string());
    // The status is 1 even though two of the three were pictured.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("photo.jpg is neither a model nor a mesh file"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find(std::string(out) + ": 2 of 3 pictured; failed: photo.jpg\n"), std::string::npos) << run.out;
    std::set<std::string> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path / "pics")) {
      pictures.insert(entry.path().filename().string());
    }
    // Each output is named by its model's stem with .png, and the photo leaves nothing.
    EXPECT_EQ(pictures, (std::set<std::string>{"house.png", "box.png"}));
    ASSERT_EQ(render(dir, {"--render=alone.png", "--longitude=-30"}).status, 0);
    // A picture in the directory equals the same model rendered alone with the same longitude.
    EXPECT_EQ(read_picture(dir, "pics/house.png").rgb, read_picture(dir, "alone.png").rgb);
  }
  ScratchDir dir;
  copy_model(dir);
  // With --turntable, a directory output gets the model's stem with .gif.
  ProcessResult turntable = run_korvantise({"--render=turns/", "--turntable=2", kModel}, dir.path.string());
  ASSERT_EQ(turntable.status, 0) << turntable.err;
  EXPECT_EQ(decode_gif(dir.file("turns/house.gif")).frames.size(), 2u);
}

}  // namespace
