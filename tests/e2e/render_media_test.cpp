// --render's --size, --crop=model and videos through the real binary: the
// fitted picture's size and sharpness, the cut holding the whole model and
// no read-out, MP4 and WebM as ffprobe reads them, and the refusals.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/cli_run.h"
#include "host/pictures/png.h"
#include "support/gif_frames.h"
#include "support/test_support.h"

namespace {

using e2e::ScratchDir;
using testing_support::ProcessResult;
using testing_support::run_korvantise;

constexpr char kModel[] = "house.3d";

ProcessResult render(const ScratchDir& dir, std::vector<std::string> options) {
  std::filesystem::copy_file(testing_support::source_path(std::string("models/") + kModel), dir.file(kModel),
                             std::filesystem::copy_options::skip_existing);
  options.push_back(kModel);
  return run_korvantise(options, dir.path.string());
}

platform::Image read_picture(const ScratchDir& dir, const std::string& name) {
  platform::Image picture;
  std::string error;
  EXPECT_TRUE(host::read_png(dir.file(name), picture, error)) << error;
  return picture;
}

// The first frame of a GIF.
platform::Image first_gif_frame(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  platform::Image frame;
  if (gif && DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    frame = platform::Image(gif->SWidth, gif->SHeight);
    const SavedImage& image = gif->SavedImages[0];
    for (int i = 0; i < image.ImageDesc.Width * image.ImageDesc.Height; ++i) {
      const GifColorType c = gif->SColorMap->Colors[image.RasterBits[i]];
      frame.set(image.ImageDesc.Left + i % image.ImageDesc.Width, image.ImageDesc.Top + i / image.ImageDesc.Width,
                {c.Red, c.Green, c.Blue});
    }
  }
  if (gif) DGifCloseFile(gif, &error);
  return frame;
}

// Destination index x of D, spread from S source pixels: the source pixel i
// whose share [floor(i*D/S), floor((i+1)*D/S)) holds x.
std::vector<int> spread(int source, int destination) {
  std::vector<int> from(static_cast<size_t>(destination), -1);
  for (long long i = 0; i < source; ++i) {
    for (long long x = i * destination / source; x < (i + 1) * destination / source; ++x) {
      from[static_cast<size_t>(x)] = static_cast<int>(i);
    }
  }
  return from;
}

bool is_black(platform::Rgb c) { return c == platform::Rgb{}; }

// The picture at `size` is the native one fitted as large as its shape
// allows and centred, every pixel taken whole from the native picture by
// the even spread; the rest is black.
void expect_fitted(const platform::Image& out, const platform::Image& native, int shape_w, int shape_h) {
  const bool wide = static_cast<long long>(out.width) * shape_h <= static_cast<long long>(out.height) * shape_w;
  const int w = wide ? out.width : (out.height * shape_w * 2 + shape_h) / (2 * shape_h);
  const int h = wide ? (out.width * shape_h * 2 + shape_w) / (2 * shape_w) : out.height;
  const int left = (out.width - w) / 2;
  const int top = (out.height - h) / 2;
  const std::vector<int> xs = spread(native.width, w);
  const std::vector<int> ys = spread(native.height, h);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const bool inside = x >= left && x < left + w && y >= top && y < top + h;
      const platform::Rgb want =
          inside ? native.at(xs[static_cast<size_t>(x - left)], ys[static_cast<size_t>(y - top)]) : platform::Rgb{};
      ASSERT_EQ(out.at(x, y), want) << "pixel " << x << ", " << y << (inside ? "" : " (border)");
    }
  }
}

TEST(render_media_e2e, a_size_fits_the_picture_sharply_and_centred_on_black) {
  struct Case {
    std::vector<std::string> words;
    int width, height;    // --size
    int shape_w, shape_h;  // the picture's proportions
  };
  const Case cases[] = {
      {{"--mode=ega"}, 1920, 1080, 640, 480},                        // 2.25 x 3.09: spread both ways
      {{"--mode=ega"}, 1080, 1080, 640, 480},                        // letterboxed
      {{"--mode=cga-low"}, 1280, 960, 640, 480},                     // whole factors, 4 x 4.8
      {{"--mode=hercules", "--aspect=native"}, 1440, 696, 720, 348}, // exactly twice
      {{"--mode=cga-high", "--aspect=native"}, 1000, 700, 640, 200}, // 1.5625
      {{"--mode=ega"}, 16, 16, 640, 480},                            // smaller than the mode
  };
  for (const Case& c : cases) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(c.words.front() + " " + size);
    ScratchDir dir;
    std::vector<std::string> native = c.words;
    native.insert(native.end(), {"--render=native.png", "--aspect=native", "--longitude=30", "--latitude=20"});
    ASSERT_EQ(render(dir, native).status, 0);
    std::vector<std::string> sized = c.words;
    sized.insert(sized.end(), {"--render=sized.png", "--size=" + size, "--longitude=30", "--latitude=20"});
    const ProcessResult run = render(dir, sized);
    ASSERT_EQ(run.status, 0) << run.err;
    const platform::Image out = read_picture(dir, "sized.png");
    ASSERT_EQ(out.width, c.width);
    ASSERT_EQ(out.height, c.height);
    expect_fitted(out, read_picture(dir, "native.png"), c.shape_w, c.shape_h);
  }
}

// GIFs, numbered PNGs and the sheet all take the size.
TEST(render_media_e2e, a_size_holds_for_gifs_numbered_frames_and_the_sheet) {
  ScratchDir dir;
  ASSERT_EQ(render(dir, {"--render=still.png", "--size=800x600", "--mode=cga-low"}).status, 0);
  ASSERT_EQ(render(dir, {"--render=turn.gif", "--size=800x600", "--mode=cga-low", "--turntable=3"}).status, 0);
  EXPECT_EQ(first_gif_frame(dir.file("turn.gif")).rgb, read_picture(dir, "still.png").rgb);
  ASSERT_EQ(render(dir, {"--render=f%d.png", "--size=800x600", "--mode=cga-low", "--turntable=2"}).status, 0);
  EXPECT_EQ(read_picture(dir, "f0.png").rgb, read_picture(dir, "still.png").rgb);
  EXPECT_EQ(read_picture(dir, "f1.png").width, 800);

  ASSERT_EQ(render(dir, {"--render=sheet.png", "--mode=all"}).status, 0);
  ASSERT_EQ(render(dir, {"--render=sheet-sized.png", "--mode=all", "--size=2000x1200"}).status, 0);
  const platform::Image sheet = read_picture(dir, "sheet.png");
  const platform::Image sized = read_picture(dir, "sheet-sized.png");
  ASSERT_EQ(sized.width, 2000);
  ASSERT_EQ(sized.height, 1200);
  expect_fitted(sized, sheet, sheet.width, sheet.height);
}

// Where `part` lies in `whole`: the one offset at which it matches.
std::optional<std::pair<int, int>> place_of(const platform::Image& part, const platform::Image& whole) {
  std::optional<std::pair<int, int>> found;
  for (int top = 0; top + part.height <= whole.height; ++top) {
    for (int left = 0; left + part.width <= whole.width; ++left) {
      bool same = true;
      for (int y = 0; same && y < part.height; ++y) {
        for (int x = 0; same && x < part.width; ++x) same = part.at(x, y) == whole.at(left + x, top + y);
      }
      if (same && found) return std::nullopt;  // ambiguous
      if (same) found = std::pair{left, top};
    }
  }
  return found;
}

// The labels and the read-out stand in text columns 0 to 9 on every mode.
constexpr int kReadOutWidth = 80;

// The cut is a part of the whole picture, smaller both ways, holding every
// lit pixel right of the read-out with a black margin round them, and none
// of the read-out's.
TEST(render_media_e2e, a_crop_holds_the_whole_model_and_leaves_out_the_read_out) {
  for (const char* mode : {"ega", "cga-high", "cga-low", "hercules"}) {
    for (const char* angle : {"--longitude=30", "--longitude=-100"}) {
      SCOPED_TRACE(std::string(mode) + " " + angle);
      ScratchDir dir;
      const std::string mode_word = std::string("--mode=") + mode;
      ASSERT_EQ(render(dir, {"--render=whole.png", "--aspect=native", mode_word, angle, "--latitude=25"}).status, 0);
      const ProcessResult run =
          render(dir, {"--render=cut.png", "--aspect=native", "--crop=model", mode_word, angle, "--latitude=25"});
      ASSERT_EQ(run.status, 0) << run.err;
      const platform::Image whole = read_picture(dir, "whole.png");
      const platform::Image cut = read_picture(dir, "cut.png");
      EXPECT_LT(cut.width, whole.width);
      EXPECT_LT(cut.height, whole.height);
      const auto place = place_of(cut, whole);
      ASSERT_TRUE(place);
      const auto [left, top] = *place;
      int read_out = 0;
      for (int y = 0; y < whole.height; ++y) {
        for (int x = 0; x < whole.width; ++x) {
          if (is_black(whole.at(x, y))) continue;
          const bool in_margin = x >= left + 2 && x < left + cut.width - 2 && y >= top + 2 && y < top + cut.height - 2;
          const bool in_cut = x >= left && x < left + cut.width && y >= top && y < top + cut.height;
          if (x < kReadOutWidth) {
            ++read_out;
            ASSERT_FALSE(in_cut) << "the read-out's pixel " << x << ", " << y << " in the cut";
          } else {
            ASSERT_TRUE(in_margin) << "a lit pixel at " << x << ", " << y << " outside the cut's margin";
          }
        }
      }
      EXPECT_GT(read_out, 0);
    }
  }
}

// A turntable is cut to one box for all its frames, which holds the model
// in each; at 4:3 the cut is a part of the 4:3 picture.
TEST(render_media_e2e, a_cropped_turntable_has_one_box_for_every_frame) {
  ScratchDir dir;
  ASSERT_EQ(render(dir, {"--render=w%d.png", "--turntable=4", "--latitude=40"}).status, 0);
  const ProcessResult run = render(dir, {"--render=c%d.png", "--turntable=4", "--latitude=40", "--crop=model"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::optional<std::pair<int, int>> first_place;
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const platform::Image whole = read_picture(dir, "w" + std::to_string(k) + ".png");
    const platform::Image cut = read_picture(dir, "c" + std::to_string(k) + ".png");
    const auto place = place_of(cut, whole);
    ASSERT_TRUE(place);
    if (!first_place) first_place = place;
    EXPECT_EQ(place, first_place);
    int lit = 0;
    for (int y = 0; y < whole.height; ++y) {
      for (int x = kReadOutWidth; x < whole.width; ++x) {
        if (is_black(whole.at(x, y))) continue;
        ++lit;
        ASSERT_TRUE(x >= place->first && x < place->first + cut.width && y >= place->second &&
                    y < place->second + cut.height);
      }
    }
    EXPECT_GT(lit, 0);
  }
  ASSERT_EQ(render(dir, {"--render=fit.gif", "--turntable=2", "--crop=model", "--size=600x600"}).status, 0);
  EXPECT_EQ(first_gif_frame(dir.file("fit.gif")).width, 600);
}

// What ffprobe says of a video's stream, by key.
std::map<std::string, std::string> probe(const std::string& path) {
  const std::string command =
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames -of default=noprint_wrappers=1 '" +
      path + "' 2>&1";
  std::map<std::string, std::string> entries;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return entries;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::string text(line);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t equals = text.find('=');
    if (equals != std::string::npos) entries[text.substr(0, equals)] = text.substr(equals + 1);
  }
  return entries;
}

// A video a case asks for, and what ffprobe must find in it.
struct VideoCase {
  std::vector<std::string> words;  // the first is --render=OUT
  std::string codec;
  int frames;
  std::string rate;
  int width, height;  // 0: any, at least 720 lines
};

void expect_video(const ScratchDir& dir, const VideoCase& c) {
  const std::string out = c.words.front().substr(std::string("--render=").size());
  auto entries = probe(dir.file(out));
  EXPECT_EQ(entries["codec_name"], c.codec);
  EXPECT_EQ(entries["pix_fmt"], "yuv420p");
  EXPECT_EQ(entries["nb_read_frames"], std::to_string(c.frames));
  EXPECT_EQ(entries["r_frame_rate"], c.rate);
  const int width = std::atoi(entries["width"].c_str());
  const int height = std::atoi(entries["height"].c_str());
  EXPECT_GE(height, 720);
  EXPECT_EQ(width % 2 + height % 2, 0);
  if (c.width > 0) {
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

TEST(render_media_e2e, videos_are_h264_or_vp9_in_yuv420p_at_the_frame_rate_with_every_frame) {
  using Case = VideoCase;
  const Case cases[] = {
      {{"--render=t.mp4", "--turntable=12", "--fps=24"}, "h264", 12, "24/1", 1280, 960},
      {{"--render=t.webm", "--turntable=10", "--fps=10"}, "vp9", 10, "10/1", 1280, 960},
      {{"--render=s.mp4"}, "h264", 1, "20/1", 1280, 960},
      {{"--render=n.webm", "--aspect=native", "--mode=cga-low"}, "vp9", 1, "20/1", 1280, 800},
      {{"--render=c.mp4", "--crop=model", "--turntable=3", "--fps=30"}, "h264", 3, "30/1", 0, 0},
      {{"--render=z.mp4", "--size=1920x1080", "--turntable=2", "--fps=25"}, "h264", 2, "25/1", 1920, 1080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.front());
    ScratchDir dir;
    const ProcessResult run = render(dir, c.words);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    expect_video(dir, c);
  }
}

// The video's first frame, decoded, is the still enlarged twice, but for
// what the encoding loses: its colours, not swapped or shifted.
TEST(render_media_e2e, a_video_frame_is_the_still_enlarged) {
  for (const char* video : {"v.mp4", "v.webm"}) {
    SCOPED_TRACE(video);
    ScratchDir dir;
    ASSERT_EQ(render(dir, {"--render=still.png", "--scale=2", "--longitude=20"}).status, 0);
    ASSERT_EQ(render(dir, {std::string("--render=") + video, "--longitude=20"}).status, 0);
    const std::string command = "ffmpeg -v error -i '" + dir.file(video) + "' -frames:v 1 '" + dir.file("f.png") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const platform::Image frame = read_picture(dir, "f.png");
    const platform::Image still = read_picture(dir, "still.png");
    ASSERT_EQ(frame.width, still.width);
    ASSERT_EQ(frame.height, still.height);
    long long difference = 0;
    long long lit_difference = 0;
    long long lit = 0;
    for (size_t i = 0; i < still.rgb.size(); i += 3) {
      int pixel = 0;
      for (size_t j = 0; j < 3; ++j) pixel += std::abs(int(frame.rgb[i + j]) - int(still.rgb[i + j]));
      difference += pixel;
      if (still.rgb[i] | still.rgb[i + 1] | still.rgb[i + 2]) {
        lit_difference += pixel;
        ++lit;
      }
    }
    EXPECT_LT(difference / static_cast<long long>(still.rgb.size()), 2);
    ASSERT_GT(lit, 0);
    EXPECT_LT(lit_difference / (3 * lit), 40) << "the lines' colours";
  }
}

TEST(render_media_e2e, refusals_name_the_problem_and_leave_no_file) {
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  const Case cases[] = {
      {{"--render=o.png", "--size=1920x1080", "--scale=2"}, "--size and --scale both set the size: one of them"},
      {{"--render=o.png", "--size=1920x1080", "--scale=1"}, "--size and --scale both set the size"},
      {{"--render=o.png", "--size=8x8"}, "--size needs a size WxH, each side from 16 to 7680, not '8x8'"},
      {{"--render=o.png", "--size=1920"}, "--size needs a size WxH, each side from 16 to 7680, not '1920'"},
      {{"--render=o.png", "--size=7681x100"}, "not '7681x100'"},
      {{"--render=o.png", "--size=-20x100"}, "not '-20x100'"},
      {{"--render=o.mp4", "--size=1921x1080"}, "--size of a video needs even sides, not 1921x1080"},
      {{"--render=o-%d.mp4", "--turntable=3"}, "a video is one file, with no %d in its name"},
      {{"--render=o.png", "--crop=model", "--mode=all"}, "--crop=model cuts one adapter's pictures"},
      {{"--render=o.png", "--crop=box"}, "--crop must be model, not 'box'"},
      {{"--size=640x480"}, "need --render"},
      {{"--crop=model"}, "need --render"},
      {{"--render=o.avi"}, "--render writes .png and .gif files (or a directory of them), not 'o.avi'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    ScratchDir dir;
    const ProcessResult run = render(dir, c.words);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{kModel});
  }
}

// A script with a person's pace: the options screen for 500 ms, the model
// for 950 ms, turned for 30 ms (within one frame of a 10 fps video, so no
// frame of it shows that picture), turned again for 250 ms, and tipped for
// 700 ms: 2430 ms in all.
constexpr char kPacedScript[] =
    "wait 500\n"
    "click 22 21\n"  // SHOW
    "wait 950\n"
    "motion 40 0\n"
    "wait 30\n"
    "motion 40 -20\n"
    "wait 250\n"
    "motion 0 40\n"
    "wait 700\n";

ProcessResult render_script(const ScratchDir& dir, std::vector<std::string> options) {
  dir.write("paced.txt", kPacedScript);
  options.push_back("--script=paced.txt");
  return render(dir, options);
}

// Sum of the channels' differences, over the whole picture.
long long difference(const platform::Image& a, const platform::Image& b) {
  long long sum = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
  return sum;
}

// A script's video has a frame for each 1/fps of the script's waits, each
// the picture on screen at its time, rounded to nothing over the run:
// every decoded frame is nearest the GIF's picture of that time, and close
// to it.
TEST(render_media_e2e, a_scripts_video_shows_at_each_frame_what_its_run_showed_then) {
  ScratchDir dir;
  ASSERT_EQ(render_script(dir, {"--render=held.gif", "--scale=2"}).status, 0);
  const ProcessResult run = render_script(dir, {"--render=paced.mp4", "--fps=10"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("paced.mp4: 25 frames, 2430 ms of the script"), std::string::npos) << run.out;
  const std::vector<testing_support::ShownFrame> held = testing_support::shown_frames(dir.file("held.gif"));
  std::vector<int> delays;
  for (const auto& frame : held) delays.push_back(frame.delay_cs);
  ASSERT_EQ(delays, (std::vector<int>{50, 95, 3, 25, 70}));
  const std::string decode = "ffmpeg -v error -i '" + dir.file("paced.mp4") + "' '" + dir.file("v%02d.png") + "'";
  ASSERT_EQ(std::system(decode.c_str()), 0);
  // Frames 0-4 at 0 to 400 ms, 5-14 at 500 to 1400, 15-17 at 1500 to 1700
  // (the 30 ms picture at 1450 falls between two), 18-24 at 1800 to 2400.
  const std::vector<size_t> expected = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4};
  for (size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    const std::string number = std::to_string(k + 1);
    const platform::Image frame = read_picture(dir, "v" + std::string(2 - number.size(), '0') + number + ".png");
    ASSERT_EQ(frame.width, held[0].picture.width);
    ASSERT_EQ(frame.height, held[0].picture.height);
    size_t nearest = 0;
    for (size_t g = 1; g < held.size(); ++g) {
      if (difference(frame, held[g].picture) < difference(frame, held[nearest].picture)) nearest = g;
    }
    EXPECT_EQ(nearest, expected[k]);
    EXPECT_LT(difference(frame, held[expected[k]].picture) / static_cast<long long>(frame.rgb.size()), 3);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("v26.png")));
}

TEST(render_media_e2e, a_scripts_video_has_its_frame_count_rate_and_size) {
  using Case = VideoCase;
  const Case cases[] = {
      {{"--render=s.mp4", "--fps=24"}, "h264", 59, "24/1", 1280, 960},  // 2430 ms of 1/24 s: 58.3
      {{"--render=s.webm", "--fps=4", "--size=1080x1080"}, "vp9", 10, "4/1", 1080, 1080},
      {{"--render=c.mp4", "--crop=model"}, "h264", 49, "20/1", 0, 0},
      {{"--render=h.mp4", "--mode=hercules", "--aspect=native", "--fps=1"}, "h264", 3, "1/1", 0, 0},  // two picture sizes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.front());
    ScratchDir dir;
    const ProcessResult run = render_script(dir, c.words);
    ASSERT_EQ(run.status, 0) << run.err;
    expect_video(dir, c);
  }
}

// A script's run cut to the model is one box for all its pictures, the
// options screen's too: round every lit pixel the model drew in any of
// them (right of the read-out), widened by 4 % of its sides, at least 2
// pixels.
TEST(render_media_e2e, a_scripts_run_is_cut_to_one_box_round_the_model_in_every_picture) {
  ScratchDir dir;
  ASSERT_EQ(render_script(dir, {"--render=w%d.png", "--aspect=native"}).status, 0);
  const ProcessResult run = render_script(dir, {"--render=c%d.png", "--aspect=native", "--crop=model"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The new pictures: the options screen, then four of the model.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  for (int k : {1, 2, 3, 4}) {
    const platform::Image whole = read_picture(dir, "w" + std::to_string(k) + ".png");
    for (int y = 0; y < whole.height; ++y) {
      for (int x = kReadOutWidth; x < whole.width; ++x) {
        if (is_black(whole.at(x, y))) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  }
  ASSERT_GE(right, left);
  const auto margin = [](int side) { return std::max(2, (side * 4 + 99) / 100); };
  const int mx = margin(right - left + 1);
  const int my = margin(bottom - top + 1);
  const int box_left = left - mx;
  const int box_top = std::max(0, top - my);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const platform::Image whole = read_picture(dir, "w" + std::to_string(k) + ".png");
    const platform::Image cut = read_picture(dir, "c" + std::to_string(k) + ".png");
    ASSERT_EQ(cut.width, std::min(whole.width, right + 1 + mx) - box_left);
    ASSERT_EQ(cut.height, std::min(whole.height, bottom + 1 + my) - box_top);
    for (int y = 0; y < cut.height; ++y) {
      for (int x = 0; x < cut.width; ++x) ASSERT_EQ(cut.at(x, y), whole.at(box_left + x, box_top + y)) << x << ", " << y;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("c5.png")));
}

// A program whose video module is not beside it (nor installed beside its
// bin/) says so before it runs the program, and writes nothing; its other
// pictures need no module.
TEST(render_media_e2e, a_program_without_its_video_module_says_so_and_still_writes_pictures) {
  ScratchDir dir;
  std::filesystem::copy_file(KORV_BINARY, dir.file("korvantise"));
  ASSERT_EQ(render(dir, {"--render=warm.png"}).status, 0);  // copies the model
  const std::string run = "cd '" + dir.path.string() + "' && ./korvantise --render=o.mp4 house.3d >out.txt 2>err.txt";
  const int status = std::system(run.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(dir.read("err.txt").find("korvantise: o.mp4: korvantise's video module is not installed"),
            std::string::npos)
      << dir.read("err.txt");
  EXPECT_FALSE(std::filesystem::exists(dir.file("o.mp4")));
  const std::string still = "cd '" + dir.path.string() + "' && ./korvantise --render=o.png house.3d >out.txt 2>&1";
  EXPECT_EQ(std::system(still.c_str()), 0) << dir.read("out.txt");
}

}  // namespace
