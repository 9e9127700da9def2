// Pen colours: a material's diffuse or base colour as the nearest EGA colour
// 1 to 15, white without a material, one colour for all with --color; a
// vertex's own colour (PLY, OBJ, glTF) for its dot, and the mean of an
// edge's two ends for the edge, also when a large mesh is clustered as read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "convert/files/converter.h"
#include "convert/core/ega_color.h"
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

// Vertex colours: bytes rounded from 0 to 1, and an edge's pen the one
// nearest its two ends' mean, however often the table of answers is reused.
TEST(ega_color, vertex_colours_and_their_means) {
  EXPECT_EQ(convert::packed_rgb(1, 0.5, 0), 0xFF8000u);
  EXPECT_EQ(convert::packed_rgb(2, -1, NAN), 0xFF0000u);  // clamped; not a number is 0
  convert::VertexPens pens;
  for (int pass = 0; pass < 3; ++pass) {  // the same colours again: answers from the table
    uint32_t state = 7;
    auto random_rgb = [&state] {
      state = state * 1664525u + 1013904223u;
      return state >> 8;
    };
    for (int i = 0; i < 8'000; ++i) {
      const uint32_t a = random_rgb(), b = i % 3 ? random_rgb() : a;
      auto mean = [&](int shift) { return ((a >> shift & 0xFF) + (b >> shift & 0xFF)) / 510.0; };
      ASSERT_EQ(pens.of_mean(a, b), convert::nearest_ega_color(mean(16), mean(8), mean(0))) << std::hex << a << " " << b;
    }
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

// The colour a shape's vertex at x has: its column's (colored_point_cloud's).
fixtures::Rgb column_color(float x) {
  constexpr fixtures::Rgb kColumns[] = {{255, 0, 0}, {0, 200, 0}, {0, 0, 255}, {255, 0, 0}};
  return kColumns[static_cast<int>(std::lround(x)) % 4];
}

int pen_of(fixtures::Rgb a, fixtures::Rgb b) {
  return convert::nearest_ega_color((a[0] + b[0]) / 510.0, (a[1] + b[1]) / 510.0, (a[2] + b[2]) / 510.0);
}

// Every stroke drawn (a dot is a stroke from a point to itself) is in the
// pen colour of the mean of its two ends' colours, found by their columns.
void expect_strokes_in_their_vertices_colours(const fixtures::Drawn& drawn, const std::string& input) {
  ASSERT_FALSE(drawn.strokes.empty()) << input;
  int from = 0;
  for (auto [vertex, color] : drawn.strokes) {
    if (color != 0) {
      const fixtures::Rgb a = column_color(drawn.vertices[from - 1][0]), b = column_color(drawn.vertices[vertex - 1][0]);
      EXPECT_EQ(color, pen_of(a, b)) << input << " to vertex " << vertex;
    }
    from = vertex;
  }
}

fixtures::Shape painted(fixtures::Shape shape) {
  for (const fixtures::Point& p : shape.vertices) shape.colors.push_back(column_color(p[0]));
  return shape;
}

TEST(vertex_colors, become_the_pen_colours_of_points_and_edges_in_each_format) {
  ScratchDir dir;
  const fixtures::Shape cloud = fixtures::colored_point_cloud();
  fixtures::Shape floats = painted(fixtures::bumpy_grid(5, 3));
  floats.ply_float_colors = true;
  const fixtures::Shape grid = painted(fixtures::bumpy_grid(5, 3));
  dir.write("cloud.ply", fixtures::ply_ascii(cloud));
  dir.write("cloudbin.ply", fixtures::ply_binary(cloud));
  dir.write("cloud.obj", fixtures::obj(cloud));
  dir.write("floats.ply", fixtures::ply_ascii(floats));
  dir.write("grid.ply", fixtures::ply_binary(grid));
  dir.write("grid.obj", fixtures::obj(grid));
  dir.write("grid.gltf", fixtures::gltf(grid, {0.1f, 0.7f, 0.1f}));  // the vertices' colours go before the material's
  const std::set<int> pure = {pen_of({255, 0, 0}, {255, 0, 0}), pen_of({0, 200, 0}, {0, 200, 0}),
                              pen_of({0, 0, 255}, {0, 0, 255})};
  for (const char* input : {"cloud.ply", "cloudbin.ply", "cloud.obj", "floats.ply", "grid.ply", "grid.obj", "grid.gltf"}) {
    testing_support::ProcessResult run = convert_test::run_converter({input, "out.3d", "--force"}, dir.path.string());
    ASSERT_EQ(run.status, 0) << input << ": " << run.err;
    const fixtures::Drawn drawn = fixtures::read_model(dir.read("out.3d"));
    expect_strokes_in_their_vertices_colours(drawn, input);
    for (int color : pure) EXPECT_TRUE(drawn.colors.count(color)) << input << " lacks " << color;
  }
  // --color still paints everything.
  ASSERT_EQ(convert_test::run_converter({"--color=14", "grid.ply", "out.3d", "--force"}, dir.path.string()).status, 0);
  EXPECT_EQ(drawn_colors(dir, "out.3d"), std::set<int>{14});
}

// A mesh far over the arena is clustered as it is read: each cell's vertex
// keeps its own colour, and the edges drawn are in their ends' colours.
TEST(vertex_colors, survive_clustering_a_large_mesh_as_it_is_read) {
  ScratchDir dir;
  fixtures::Shape grid = fixtures::bumpy_grid(260, 200);  // 52,000 quads
  for (const fixtures::Point& p : grid.vertices) grid.colors.push_back(p[0] < 130 ? fixtures::Rgb{255, 0, 0} : fixtures::Rgb{0, 0, 255});
  dir.write("scan.ply", fixtures::ply_binary(grid));
  std::string error;
  std::optional<convert::Conversion> conversion = convert::convert_file(dir.file("scan.ply"), {}, error);
  ASSERT_TRUE(conversion) << error;
  ASSERT_TRUE(conversion->clustered_while_read);
  const fixtures::Drawn drawn = fixtures::read_model(conversion->text);
  const int red = pen_of({255, 0, 0}, {255, 0, 0}), blue = pen_of({0, 0, 255}, {0, 0, 255});
  const int between = pen_of({255, 0, 0}, {0, 0, 255});
  EXPECT_TRUE(drawn.colors.count(red) && drawn.colors.count(blue));
  for (int color : drawn.colors) EXPECT_TRUE(color == red || color == blue || color == between) << color;
}

}  // namespace
