// Mesh files of each format, written by the test, converted by the real
// converter: the drawn edges are the mesh's edges, each once, with the
// fewest pen lifts, and the viewer loads every result.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "convert/files/converter.h"
#include "convert/fixtures.h"
#include "convert/run_support.h"
#include "convert/files/scene_reader.h"

namespace {

using e2e::ScratchDir;
using fixtures::Shape;

struct FormatCase {
  const char* name;
  const char* file;
  std::function<std::string()> write;
  bool all_edges;
  size_t edges;  // of the box, drawn
  bool z_up = false;  // the format's convention: z up, -y front; else y up, +z front
};

// The box's outline as the viewer shows it: turned from the file's frame.
fixtures::Shape in_viewer_frame(fixtures::Shape shape, bool z_up) {
  for (fixtures::Point& p : shape.vertices) p = z_up ? fixtures::Point{p[0], -p[1], p[2]} : fixtures::Point{p[0], p[2], p[1]};
  return shape;
}

std::set<fixtures::Segment> as_set(const std::multiset<fixtures::Segment>& segments) {
  return {segments.begin(), segments.end()};
}

// Every box edge drawn once, with as few runs as the box allows.
class BoxFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(BoxFormats, draws_the_box_edges_once_and_loads) {
  const FormatCase& c = GetParam();
  ScratchDir dir;
  dir.write(c.file, c.write());
  std::vector<std::string> args = {c.file, "box.3d"};
  if (c.all_edges) args.insert(args.begin(), "--all-edges");
  testing_support::ProcessResult run = convert_test::run_converter(args, dir.path.string());
  ASSERT_EQ(run.status, 0) << run.err;
  fixtures::Drawn drawn = fixtures::read_model(dir.read("box.3d"));
  EXPECT_EQ(drawn.segments.size(), c.edges);
  EXPECT_EQ(as_set(drawn.segments).size(), c.edges) << "an edge drawn twice";
  Shape drawn_shape = c.all_edges ? fixtures::box_of_triangles() : fixtures::box_of_quads();
  EXPECT_EQ(as_set(drawn.segments), fixtures::edges_of(in_viewer_frame(drawn_shape, c.z_up)));
  EXPECT_EQ(drawn.vertices.size(), 8u);
  // Eight odd corners with twelve edges; with the diagonals every corner is even.
  EXPECT_EQ(drawn.runs, c.all_edges ? 1 : 4);
  EXPECT_TRUE(drawn.runs_well_formed);
  EXPECT_EQ(drawn.colors, std::set<int>{15});
  EXPECT_TRUE(convert_test::shows_in_viewer(dir, "box.3d"));
}

INSTANTIATE_TEST_SUITE_P(
    formats, BoxFormats,
    ::testing::Values(
        FormatCase{"obj_quads", "box.obj", [] { return fixtures::obj(fixtures::box_of_quads()); }, false, 12},
        FormatCase{"obj_triangles", "box.obj", [] { return fixtures::obj(fixtures::box_of_triangles()); }, false, 12},
        FormatCase{"obj_triangles_all_edges", "box.obj", [] { return fixtures::obj(fixtures::box_of_triangles()); },
                   true, 18},
        FormatCase{"stl_ascii", "box.stl", [] { return fixtures::stl_ascii(fixtures::box_of_quads()); }, false, 12, true},
        FormatCase{"stl_binary", "box.stl", [] { return fixtures::stl_binary(fixtures::box_of_quads()); }, false, 12, true},
        FormatCase{"stl_binary_all_edges", "box.stl", [] { return fixtures::stl_binary(fixtures::box_of_quads()); },
                   true, 18, true},
        FormatCase{"ply_ascii", "box.ply", [] { return fixtures::ply_ascii(fixtures::box_of_quads()); }, false, 12},
        FormatCase{"ply_binary", "box.ply", [] { return fixtures::ply_binary(fixtures::box_of_quads()); }, false, 12},
        FormatCase{"off", "box.off", [] { return fixtures::off(fixtures::box_of_quads()); }, false, 12},
        FormatCase{"gltf", "box.gltf", [] { return fixtures::gltf(fixtures::box_of_quads()); }, false, 12},
        FormatCase{"glb", "box.glb", [] { return fixtures::glb(fixtures::box_of_quads()); }, false, 12},
        FormatCase{"three_ds", "box.3ds", [] { return fixtures::three_ds(fixtures::box_of_quads()); }, false, 12, true},
        FormatCase{"glb_all_edges", "box.glb", [] { return fixtures::glb(fixtures::box_of_quads()); }, true, 18}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

struct WireCase {
  const char* name;
  std::string obj;
  size_t lines;  // drawn segments of nonzero length
  size_t dots;
  int runs;
};

class WireObj : public ::testing::TestWithParam<WireCase> {};

TEST_P(WireObj, draws_lines_and_points) {
  const WireCase& c = GetParam();
  ScratchDir dir;
  dir.write("wire.obj", c.obj);
  testing_support::ProcessResult run = convert_test::run_converter({"wire.obj", "wire.3d"}, dir.path.string());
  ASSERT_EQ(run.status, 0) << run.err;
  fixtures::Drawn drawn = fixtures::read_model(dir.read("wire.3d"));
  size_t dots = 0;
  for (const auto& s : drawn.segments) dots += s.first == s.second;
  EXPECT_EQ(drawn.segments.size() - dots, c.lines);
  EXPECT_EQ(as_set(drawn.segments).size(), drawn.segments.size());
  EXPECT_EQ(dots, c.dots);
  EXPECT_EQ(drawn.runs, c.runs);
  EXPECT_TRUE(drawn.runs_well_formed);
  EXPECT_TRUE(convert_test::shows_in_viewer(dir, "wire.3d"));
}

std::string two_boxes_obj() {
  Shape a = fixtures::box_of_quads();
  Shape b = fixtures::box_of_quads({5, 0, 0});
  for (auto& face : b.faces) {
    for (uint32_t& v : face) v += 8;
  }
  a.vertices.insert(a.vertices.end(), b.vertices.begin(), b.vertices.end());
  a.faces.insert(a.faces.end(), b.faces.begin(), b.faces.end());
  return fixtures::obj(a);
}

INSTANTIATE_TEST_SUITE_P(
    formats, WireObj,
    ::testing::Values(
        WireCase{"two_disjoint_boxes", two_boxes_obj(), 24, 0, 8},
        WireCase{"square_and_a_line", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 3 0 1\nv 4 1 1\nl 1 2 3 4 1\nl 5 6\n", 5, 0, 2},
        WireCase{"points", "v 0 0 0\nv 1 0 0\nv 0 2 0\np 1\np 2 3\n", 0, 3, 3},
        WireCase{"line_with_a_point_on_it", "v 0 0 0\nv 1 0 0\nv 5 5 5\nl 1 2\np 2 3\n", 1, 1, 2}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(formats, same_input_gives_the_same_bytes) {
  ScratchDir dir;
  dir.write("grid.obj", fixtures::obj(fixtures::bumpy_grid(40, 30)));
  ASSERT_EQ(convert_test::run_converter({"grid.obj", "a.3d"}, dir.path.string()).status, 0);
  ASSERT_EQ(convert_test::run_converter({"grid.obj", "b.3d"}, dir.path.string()).status, 0);
  EXPECT_EQ(dir.read("a.3d"), dir.read("b.3d"));
}

// Coordinates far from 1 are brought nearer by a power of two: the viewer
// can scale the model, and the proportions stay exactly.
TEST(formats, huge_and_tiny_coordinates_load) {
  for (const char* scale : {"1e30", "1e-30"}) {
    ScratchDir dir;
    std::string s = scale;
    dir.write("far.obj", "v 0 0 0\nv " + s + " 0 0\nv 0 " + s + " 0\nv 0 0 " + s + "\nf 1 2 3\nf 1 3 4\n");
    testing_support::ProcessResult run = convert_test::run_converter({"far.obj", "far.3d"}, dir.path.string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(convert_test::shows_in_viewer(dir, "far.3d")) << scale;
  }
}

// Assimp reports a reader that ran out of memory (a damaged header that
// declares billions of vertices does it) only by the exception's name.
TEST(formats, reader_errors_read_as_one_line_a_user_can_act_on) {
  const std::pair<std::string, std::string> cases[] = {
      {"std::bad_alloc", "needs more memory than there is; the file may be damaged"},
      {"OFF: bad header\n\r", "OFF: bad header"},
      {"first\nsecond", "first second"},
      {"", "cannot be read"},
      {"OBJ: no texture 'a\x1b]0;x\x07'", "OBJ: no texture 'a\\x1b]0;x\\x07'"},  // a name from the file, escaped
  };
  for (const auto& [assimp_error, message] : cases) EXPECT_EQ(convert::reader_message(assimp_error), message);
}

}  // namespace
