// Textures are judged before they are decoded: a picture that declares
// gigapixels, is not PNG or JPEG, is one too many, or cannot be read is left
// out at once, said in one warning line, and its material keeps its colour.
#include "convert/files/texture_color.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "convert/fixtures.h"
#include "convert/run_support.h"

namespace {

using e2e::ScratchDir;

constexpr char kLeftOut[] = "; its material is drawn in its own colour\n";

struct Timed {
  testing_support::ProcessResult result;
  double seconds = 0;
};

Timed convert(const ScratchDir& dir, const std::string& input) {
  const auto start = std::chrono::steady_clock::now();
  Timed run{convert_test::run_converter({input, "out.3d", "--force"}, dir.path.string())};
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

// The converter's one warning line and its summary, nothing more.
void expect_one_warning(const Timed& run, const std::string& input, const std::string& warning) {
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const std::string& err = run.result.err;
  EXPECT_EQ(err.substr(0, err.find('\n') + 1), "korvantise-convert: " + input + ": " + warning + kLeftOut);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

// A 40-byte PSD or a 2 MB PNG declaring some 500 megapixels took seconds
// and gigabytes to be decoded for one mean colour, four of them 19 s.
TEST(texture_color, a_picture_declaring_gigapixels_is_left_out_at_once) {
  const fixtures::Shape box = fixtures::box_of_quads();
  const std::string psd = fixtures::psd_header(23170, 23170);
  const std::string png = fixtures::black_png(18900, 18900);
  const std::string psd_uri = fixtures::data_uri("image/vnd.adobe.photoshop", psd);
  struct Case {
    std::string input;
    std::string model;
    std::string warning;
  };
  const std::string huge_png = "texture huge.png is 18900 x 18900 pixels, over 16 megapixels";
  const Case cases[] = {
      {"psd.glb", fixtures::glb(box, psd), "texture embedded in the file (*0) is not a PNG or JPEG picture"},
      {"psd.gltf", fixtures::gltf_textured(box, {psd_uri}),
       "texture embedded in the file (*0) is not a PNG or JPEG picture"},
      {"png.glb", fixtures::glb(box, png), "texture embedded in the file (*0) is 18900 x 18900 pixels, over 16 megapixels"},
      {"beside.gltf", fixtures::gltf_textured(box, {"huge.png"}), huge_png},
      {"four.gltf", fixtures::gltf_textured(box, {psd_uri, "huge.png", psd_uri, "huge.png"}),
       "texture embedded in the file (*0) is not a PNG or JPEG picture"},
  };
  ScratchDir dir;
  dir.write("huge.png", png);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    dir.write(c.input, c.model);
    const Timed run = convert(dir, c.input);
    expect_one_warning(run, c.input, c.warning);
    EXPECT_LT(run.seconds, 2.0);
    EXPECT_EQ(fixtures::read_model(dir.read("out.3d")).colors, std::set<int>{15});
  }
}

// Each tiny texture is a different picture, as a model of many materials has.
TEST(texture_color, textures_past_the_most_for_one_model_are_left_out) {
  std::vector<std::string> uris;
  for (int i = 0; i <= convert::kMostTextures; ++i) uris.push_back(fixtures::data_uri("image/png", fixtures::black_png(1 + i, 1)));
  ScratchDir dir;
  dir.write("most.gltf", fixtures::gltf_textured(fixtures::box_of_quads(), {uris.begin(), uris.end() - 1}));
  dir.write("past.gltf", fixtures::gltf_textured(fixtures::box_of_quads(), uris));
  const Timed most = convert(dir, "most.gltf");
  ASSERT_EQ(most.result.status, 0) << most.result.err;
  EXPECT_EQ(std::count(most.result.err.begin(), most.result.err.end(), '\n'), 1) << most.result.err;
  expect_one_warning(convert(dir, "past.gltf"), "past.gltf",
                     "texture embedded in the file (*16) is past the 16 textures decoded for one model");
}

// A texture named by a path that is not there was dropped without a word; a
// FIFO would be waited on; a name outside is told the same way whether it
// exists or not, and a name is shown with its control characters escaped.
TEST(texture_color, a_texture_that_cannot_be_read_is_one_warning) {
  struct Case {
    std::string name;  // as the material library gives it
    std::string warning;
  };
  const Case cases[] = {
      {"gone.png", "texture gone.png is missing"},
      {"../outside.png", "texture ../outside.png lies outside the model's directory"},
      {"../absent.png", "texture ../absent.png lies outside the model's directory"},
      {"/etc/passwd", "texture /etc/passwd lies outside the model's directory"},
      {".cache/secret.png", "texture .cache/secret.png is hidden (a name starting with a dot), which is not followed"},
      {"fifo.png", "texture fifo.png is not a regular file"},
      {"notes.txt", "texture notes.txt is not a PNG or JPEG picture"},
      {"\x1b]0;owned\x07.png", "texture \\x1b]0;owned\\x07.png is missing"},
  };
  ScratchDir dir;
  dir.write("outside.png", fixtures::black_png(2, 2));
  dir.write("model/.cache/secret.png", fixtures::black_png(2, 2));
  dir.write("model/notes.txt", "not a picture\n");
  ASSERT_EQ(::mkfifo(dir.file("model/fifo.png").c_str(), 0600), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("model/painted.mtl", "newmtl painted\nKd 1 0 0\nmap_Kd " + c.name + "\n");
    dir.write("model/painted.obj", "mtllib painted.mtl\nusemtl painted\n" + fixtures::obj(fixtures::box_of_quads()));
    const Timed run = convert(dir, "model/painted.obj");
    expect_one_warning(run, "model/painted.obj", c.warning);
    EXPECT_LT(run.seconds, 5.0);
  }
}

}  // namespace
