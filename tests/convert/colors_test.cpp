// Pen colours: a material's diffuse or base colour as the nearest EGA colour
// 1 to 15, white without a material, one colour for all with --color.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "convert/ega_color.h"
#include "convert/fixtures.h"
#include "convert/run_support.h"
#include "host/pictures/png.h"
#include "platform/machine/palette.h"

namespace {

using e2e::ScratchDir;

TEST(ega_color, each_palette_colour_is_its_own_number) {
  for (uint8_t i = 1; i < 16; ++i) {
    const platform::Rgb& c = platform::kStandardColors[i];
    EXPECT_EQ(convert::nearest_ega_color(c.r / 255.0, c.g / 255.0, c.b / 255.0), i);
  }
}

TEST(ega_color, colours_between_go_to_the_nearest_that_draws) {
  struct Case {
    double r, g, b;
    uint8_t color;
  };
  for (Case c : {Case{0, 0, 0, 8},        // black would not draw: dark grey
                 Case{1, 0, 0, 4},        // pure red
                 Case{0.9, 0.9, 0.85, 15},
                 Case{1, 0.6, 0.1, 6},    // orange: brown, the dark yellow
                 Case{0.45, 0.2, 0.05, 6},
                 Case{0.3, 0.3, 1, 9},
                 Case{2, -1, 0.5, convert::nearest_ega_color(1, 0, 0.5)}}) {  // clamped
    EXPECT_EQ(convert::nearest_ega_color(c.r, c.g, c.b), c.color) << c.r << " " << c.g << " " << c.b;
  }
}

std::set<int> drawn_colors(const ScratchDir& dir, const std::string& model) {
  return fixtures::read_model(dir.read(model)).colors;
}

TEST(colors, obj_materials_give_each_face_its_colour) {
  ScratchDir dir;
  dir.write("two.mtl", "newmtl red\nKd 0.667 0 0\nnewmtl cyan\nKd 0.333 1 1\n");
  dir.write("two.obj",
            "mtllib two.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\n"
            "usemtl red\nf 1 2 3 4\nusemtl cyan\nf 1 2 6 5\n");
  testing_support::ProcessResult run = convert_test::run_converter({"two.obj", "two.3d"}, dir.path.string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(drawn_colors(dir, "two.3d"), (std::set<int>{4, 11}));
  EXPECT_TRUE(convert_test::shows_in_viewer(dir, "two.3d"));
}

TEST(colors, gltf_base_colour_and_missing_material) {
  ScratchDir dir;
  dir.write("green.gltf", fixtures::gltf(fixtures::box_of_quads(), {0.1f, 0.7f, 0.1f}));
  dir.write("plain.gltf", fixtures::gltf(fixtures::box_of_quads()));
  dir.write("plain.stl", fixtures::stl_binary(fixtures::box_of_quads()));
  dir.write("plain.obj", fixtures::obj(fixtures::box_of_quads()));
  for (auto [input, color] : {std::pair{"green.gltf", 2}, {"plain.gltf", 15}, {"plain.stl", 15}, {"plain.obj", 15}}) {
    testing_support::ProcessResult run = convert_test::run_converter({input, "out.3d", "--force"}, dir.path.string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(drawn_colors(dir, "out.3d"), std::set<int>{color}) << input;
  }
}

// A checkerboard of bright green-blue and blue-green, whose mean is cyan
// (0, 170, 170) though neither of its colours is near it.
std::string cyan_on_average_png(const ScratchDir& dir) {
  platform::Image image(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) image.set(x, y, (x + y) % 2 ? platform::Rgb{0, 255, 85} : platform::Rgb{0, 85, 255});
  }
  std::string error;
  EXPECT_TRUE(host::write_png(dir.file("texture.png"), image, error)) << error;
  return dir.read("texture.png");
}

TEST(colors, a_texture_gives_its_mean_colour) {
  ScratchDir dir;
  dir.write("boxed.glb", fixtures::glb(fixtures::box_of_quads(), cyan_on_average_png(dir)));
  dir.write("beside.mtl", "newmtl painted\nmap_Kd texture.png\n");
  dir.write("beside.obj", "mtllib beside.mtl\nusemtl painted\n" + fixtures::obj(fixtures::box_of_quads()));
  for (const char* input : {"boxed.glb", "beside.obj"}) {
    testing_support::ProcessResult run = convert_test::run_converter({input, "out.3d", "--force"}, dir.path.string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(drawn_colors(dir, "out.3d"), std::set<int>{3}) << input;
  }
}

TEST(colors, a_missing_material_library_is_named_once) {
  ScratchDir dir;
  dir.write("lost.obj", "mtllib gone.mtl\nusemtl red\n" + fixtures::obj(fixtures::box_of_quads()));
  testing_support::ProcessResult run = convert_test::run_converter({"lost.obj", "lost.3d"}, dir.path.string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
            "korvantise-convert: lost.obj: material library gone.mtl is missing; the model is drawn without its "
            "colours\n");
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
}

TEST(colors, color_option_paints_everything) {
  ScratchDir dir;
  dir.write("two.mtl", "newmtl red\nKd 1 0 0\n");
  dir.write("two.obj", "mtllib two.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 5 5 5\nusemtl red\nf 1 2 3\np 4\n");
  testing_support::ProcessResult run =
      convert_test::run_converter({"--color=3", "two.obj", "two.3d"}, dir.path.string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(drawn_colors(dir, "two.3d"), std::set<int>{3});
}

}  // namespace
