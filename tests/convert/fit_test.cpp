// A mesh of tens of thousands of triangles, far over the arena, takes the
// quick path (clustered on a grid, then simplified with care): what it
// draws still fits, draws each edge once with the fewest pen lifts, keeps
// every colour and the mesh's extent.  A mesh as large whose kept edges fit
// is written as it is.  Read from a file, such a mesh is clustered as it is
// read, with the same checks; a flat plate of as many triangles keeps its
// outline, and a large mesh that the clustering would not change, or would
// leave nothing of, is read and written exactly as before.  A surface too
// rough for careful simplifying is simplified coarsely until it fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "convert/core/convert_mesh.h"
#include "convert/files/converter.h"
#include "convert/core/fit.h"
#include "convert/fixtures.h"
#include "convert/core/frame.h"
#include "convert/core/mesh.h"
#include "convert/core/pen_path.h"
#include "convert/run_support.h"
#include "convert/files/scene_reader.h"
#include "e2e/cli_run.h"





namespace {

using convert::Mesh;
using convert::MeshBuilder;

constexpr int kRows = 150, kColumns = 200;  // 59,600 triangles
static_assert(2 * kColumns * (kRows - 1) >= convert::kClusteredFromTriangles, "the sphere takes the quick path");

// A rough sphere (its radius wanders by a few percent, so that its edges
// are creases), in bands of `colors` colours from pole to pole: its faces,
// and each face's colour.
struct BandedShape {
  fixtures::Shape shape;
  std::vector<uint8_t> colors;
};

BandedShape rough_sphere_shape(int colors) {
  BandedShape out;
  for (int r = 0; r <= kRows; ++r) {
    const double theta = M_PI * r / kRows;
    for (int c = 0; c < kColumns; ++c) {
      const double phi = 2 * M_PI * c / kColumns;
      const double radius = 1.0 + 0.03 * std::sin(7 * theta + 3 * phi) * std::cos(11 * phi - 5 * theta);
      const double ring_radius = r == 0 || r == kRows ? 0.0 : radius * std::sin(theta);
      out.shape.vertices.push_back(
          {float(ring_radius * std::cos(phi)), float(ring_radius * std::sin(phi)), float(radius * std::cos(theta))});
    }
  }
  auto at = [](int r, int c) { return uint32_t(r * kColumns + c % kColumns); };
  for (int r = 0; r < kRows; ++r) {
    const uint8_t color = static_cast<uint8_t>(9 + r * colors / kRows);
    for (int c = 0; c < kColumns; ++c) {
      if (r > 0) out.shape.faces.push_back({at(r, c), at(r + 1, c), at(r, c + 1)});
      if (r > 0) out.colors.push_back(color);
      if (r + 1 < kRows) out.shape.faces.push_back({at(r, c + 1), at(r + 1, c), at(r + 1, c + 1)});
      if (r + 1 < kRows) out.colors.push_back(color);
    }
  }
  return out;
}

Mesh rough_sphere(int colors) {
  const BandedShape sphere = rough_sphere_shape(colors);
  MeshBuilder builder;
  for (size_t f = 0; f < sphere.shape.faces.size(); ++f) {
    std::vector<uint32_t> corners;
    for (uint32_t v : sphere.shape.faces[f]) corners.push_back(builder.vertex(sphere.shape.vertices[v]));
    builder.polygon(corners, sphere.colors[f]);
  }
  return builder.take();
}

// The banded shape as OBJ with a material for each band, and the library
// beside it: the EGA colours 9 on (light blue, green, cyan, red).
void write_banded_obj(const e2e::ScratchDir& dir, const BandedShape& banded) {
  constexpr const char* kDiffuse[] = {"0.33 0.33 1", "0.33 1 0.33", "0.33 1 1", "1 0.33 0.33"};
  std::string library, text = "mtllib bands.mtl\n";
  for (int k = 0; k < 4; ++k) library += "newmtl band" + std::to_string(k) + "\nKd " + kDiffuse[k] + "\n";
  for (const fixtures::Point& p : banded.shape.vertices)
    text += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
  int band = -1;
  for (size_t f = 0; f < banded.shape.faces.size(); ++f) {
    if (banded.colors[f] - 9 != band) text += "usemtl band" + std::to_string(band = banded.colors[f] - 9) + "\n";
    text += "f";
    for (uint32_t v : banded.shape.faces[f]) text.append(" ").append(std::to_string(v + 1));
    text += "\n";
  }
  dir.write("bands.mtl", library);
  dir.write("sphere.obj", text);
}

// The drawn lines as an edge graph on the model's own vertex numbers.
convert::EdgeGraph drawn_graph(const fixtures::Drawn& drawn) {
  convert::EdgeGraph graph;
  for (size_t i = 1; i < drawn.strokes.size(); ++i) {
    auto [vertex, color] = drawn.strokes[i];
    if (color == 0) continue;
    const uint32_t a = static_cast<uint32_t>(drawn.strokes[i - 1].first), b = static_cast<uint32_t>(vertex);
    graph.edges.push_back({std::min(a, b), std::max(a, b), static_cast<uint8_t>(color)});
  }
  std::sort(graph.edges.begin(), graph.edges.end(),
            [](const convert::Edge& x, const convert::Edge& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
  return graph;
}

// Per axis, the lowest and highest coordinate.
std::pair<fixtures::Point, fixtures::Point> extent(const std::vector<fixtures::Point>& points) {
  fixtures::Point low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
  for (const fixtures::Point& p : points) {
    for (int k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], p[k]);
      high[k] = std::max(high[k], p[k]);
    }
  }
  return {low, high};
}

struct BigCase {
  const char* name;
  int colors;
  bool all_edges;
};

class BigMesh : public ::testing::TestWithParam<BigCase> {};

std::set<int> band_colors(int colors) {
  std::set<int> out;
  for (int k = 0; k < colors; ++k) out.insert(9 + k);
  return out;
}

// What a mesh far over the arena must give: it fits, using a good share of
// the arena, draws each edge once with the fewest pen lifts, in every colour
// of the bands, and the whole sphere is there.
void expect_fitted_sphere(const convert::Conversion& conversion, const std::set<int>& colors) {
  EXPECT_TRUE(conversion.simplified);
  EXPECT_EQ(conversion.triangles_before, size_t(2 * kColumns * (kRows - 1)));
  EXPECT_LE(conversion.bytes, conversion.arena_bytes);
  // Not simplified further than the arena asks: a good share of it is used.
  EXPECT_GT(conversion.bytes, conversion.arena_bytes / 2);

  const fixtures::Drawn drawn = fixtures::read_model(conversion.text);
  EXPECT_TRUE(drawn.runs_well_formed);
  EXPECT_LE(std::max(12 * drawn.vertices.size(), 10 * drawn.vertices.size() + 4 * drawn.strokes.size() + 4),
            conversion.arena_bytes);
  const convert::EdgeGraph graph = drawn_graph(drawn);
  EXPECT_EQ(drawn.segments.size(), std::set<fixtures::Segment>(drawn.segments.begin(), drawn.segments.end()).size())
      << "an edge is drawn twice";
  EXPECT_EQ(size_t(drawn.runs), convert::minimum_runs(graph));
  EXPECT_EQ(drawn.colors, colors);
  auto [low, high] = extent(drawn.vertices);
  for (int k = 0; k < 3; ++k) {
    EXPECT_LT(low[k], -0.9f) << k;
    EXPECT_GT(high[k], 0.9f) << k;
  }
}

TEST_P(BigMesh, far_over_the_arena_fits_with_each_edge_once_and_fewest_lifts) {
  const BigCase& c = GetParam();
  convert::ConvertOptions options;
  options.edges.all_edges = c.all_edges;
  std::string error;
  auto conversion = convert::convert_mesh(rough_sphere(c.colors), options, error);
  ASSERT_TRUE(conversion) << error;
  EXPECT_FALSE(conversion->clustered_while_read);
  expect_fitted_sphere(*conversion, band_colors(c.colors));
}

INSTANTIATE_TEST_SUITE_P(fit, BigMesh,
                         ::testing::Values(BigCase{"one_colour", 1, false}, BigCase{"four_colours", 4, false},
                                           BigCase{"four_colours_all_edges", 4, true}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// The same spheres read from files are clustered as they are read, and
// pass the same checks; the summary names the file's triangles.
TEST_P(BigMesh, far_over_the_arena_in_a_file_is_clustered_as_it_is_read) {
  const BigCase& c = GetParam();
  e2e::ScratchDir dir;
  const BandedShape sphere = rough_sphere_shape(c.colors);
  if (c.colors == 1) dir.write("sphere.stl", fixtures::stl_binary(sphere.shape));
  else write_banded_obj(dir, sphere);
  const std::string name = c.colors == 1 ? "sphere.stl" : "sphere.obj";
  convert::ConvertOptions options;
  options.edges.all_edges = c.all_edges;
  std::string error;
  auto conversion = convert::convert_file(dir.file(name), options, error);
  ASSERT_TRUE(conversion) << error;
  EXPECT_TRUE(conversion->clustered_while_read);
  // An STL file has no colours: white.
  expect_fitted_sphere(*conversion, c.colors == 1 ? std::set<int>{convert::kWhite} : band_colors(c.colors));
  const std::string summary = convert::summary_line(name, *conversion);
  EXPECT_NE(summary.find("): 59,600 triangles -> "), std::string::npos) << summary;
  EXPECT_NE(summary.find(", simplified to " + convert::with_commas(conversion->triangles_after) + " triangles; "),
            std::string::npos)
      << summary;
}

// A file that names each triangle's corners apart (STL) and one that names
// each position once (PLY) draw the same lines: the cell's vertex does not
// lean toward positions named more often.
TEST(fit, clustered_as_read_alike_from_separate_and_shared_corners) {
  e2e::ScratchDir dir;
  const fixtures::Shape sphere = rough_sphere_shape(1).shape;
  dir.write("sphere.stl", fixtures::stl_binary(sphere));
  dir.write("sphere.ply", fixtures::ply_binary(sphere));
  convert::ConvertOptions options;
  options.frame = {convert::parse_direction("+z"), convert::parse_direction("-y")};
  std::string error;
  auto separate = convert::convert_file(dir.file("sphere.stl"), options, error);
  ASSERT_TRUE(separate) << error;
  auto shared = convert::convert_file(dir.file("sphere.ply"), options, error);
  ASSERT_TRUE(shared) << error;
  EXPECT_TRUE(separate->clustered_while_read);
  EXPECT_EQ(fixtures::read_model(separate->text).segments, fixtures::read_model(shared->text).segments);
}

// The converter says so too, from its reading child.
TEST(fit, far_over_the_arena_summary_names_the_files_triangles) {
  e2e::ScratchDir dir;
  dir.write("sphere.stl", fixtures::stl_binary(rough_sphere_shape(1).shape));
  testing_support::ProcessResult run = convert_test::run_converter({"sphere.stl", "sphere.3d"}, dir.path.string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.rfind("sphere.stl (z up, -y front): 59,600 triangles -> ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(" triangles; "), std::string::npos) << run.err;
  EXPECT_TRUE(convert_test::shows_in_viewer(dir, "sphere.3d"));
}

// A flat plate of 60,000 triangles draws only its outline, which fits as it
// is; clustered as it is read it is still the plate's outline, a grid cell
// at most inside it, and nothing across it.
TEST(fit, flat_plate_far_over_the_arena_keeps_its_outline) {
  constexpr int kWide = 200, kDeep = 150;
  fixtures::Shape plate;
  for (int j = 0; j <= kDeep; ++j) {
    for (int i = 0; i <= kWide; ++i) plate.vertices.push_back({float(i), float(j), 0.0f});
  }
  auto at = [](int i, int j) { return uint32_t(j * (kWide + 1) + i); };
  for (int j = 0; j < kDeep; ++j) {
    for (int i = 0; i < kWide; ++i) {
      plate.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      plate.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  e2e::ScratchDir dir;
  dir.write("plate.stl", fixtures::stl_binary(plate));
  std::string error;
  auto conversion = convert::convert_file(dir.file("plate.stl"), {}, error);
  ASSERT_TRUE(conversion) << error;
  EXPECT_TRUE(conversion->clustered_while_read);
  EXPECT_LE(conversion->bytes, conversion->arena_bytes);
  const fixtures::Drawn drawn = fixtures::read_model(conversion->text);
  // The viewer's frame: the plate's x stays x, its y (depth) is the viewer's y.
  const float cell = float(kWide) / 128;  // of the finest grid clustering while reading uses
  auto [low, high] = extent(drawn.vertices);
  EXPECT_LT(low[0], cell);
  EXPECT_GT(high[0], kWide - cell);
  for (const fixtures::Point& p : drawn.vertices) {
    const float x = p[0], y = std::abs(p[1]);
    const bool near_border = x < cell || x > kWide - cell || y < cell || y > kDeep - cell;
    EXPECT_TRUE(near_border) << x << " " << y;
  }
  EXPECT_EQ(drawn.runs, 1);  // one closed outline
}

// Triangles far apart and each far smaller than a grid cell all collapse
// when clustered: the file is welded exactly, and refused as too large,
// not as having nothing to draw.
TEST(fit, soup_of_tiny_triangles_far_over_the_arena_is_too_large) {
  fixtures::Shape soup;
  for (uint32_t i = 0; i < 60'000; ++i) {
    const float x = float(i % 40) * 2.5f, y = float(i / 40 % 40) * 2.5f, z = float(i / 1600) * 2.5f;
    soup.vertices.insert(soup.vertices.end(), {{x, y, z}, {x + 1e-3f, y, z}, {x, y + 1e-3f, z}});
    soup.faces.push_back({3 * i, 3 * i + 1, 3 * i + 2});
  }
  e2e::ScratchDir dir;
  dir.write("soup.stl", fixtures::stl_binary(soup));
  std::string error;
  EXPECT_FALSE(convert::convert_file(dir.file("soup.stl"), {}, error));
  EXPECT_NE(error.find("too large for the viewer's memory even simplified"), std::string::npos) << error;
}

// Lines are never simplified: a surface beside more lines than fit is
// refused however far it is simplified, and the message says why.
TEST(fit, surface_beside_lines_over_the_arena_is_too_large_for_its_lines) {
  MeshBuilder builder;
  const fixtures::Shape grid = fixtures::bumpy_grid(20, 20);
  std::vector<uint32_t> numbers;
  for (const fixtures::Point& p : grid.vertices) numbers.push_back(builder.vertex({p[0], p[1], p[2]}));
  for (const auto& face : grid.faces) {
    std::vector<uint32_t> corners;
    for (uint32_t v : face) corners.push_back(numbers[v]);
    builder.polygon(corners, convert::kWhite);
  }
  for (uint32_t i = 0; i < 8'000; ++i) {
    const float x = 30.0f + float(i % 100), y = float(i / 100);
    builder.segment(builder.vertex({x, y, 0}), builder.vertex({x, y, 1}), convert::kWhite);
  }
  Mesh mesh = builder.take();
  std::string error;
  EXPECT_FALSE(convert::fit_drawing(mesh, {}, 56'400, error));
  EXPECT_NE(error.find("even simplified"), std::string::npos) << error;
  EXPECT_NE(error.find("as its lines and points are kept whole"), std::string::npos) << error;
}

// A cube of 60,000 triangles in flat faces: its kept edges are the cube's
// twelve, cut where the triangles meet them, and they fit as they are.
TEST(fit, big_mesh_whose_kept_edges_fit_is_written_as_it_is) {
  constexpr int n = 50;
  fixtures::Shape cube;
  std::map<fixtures::Point, uint32_t> index;
  auto vertex = [&](int axis, int side, int i, int j) {
    fixtures::Point p{};
    p[axis] = float(side);
    p[(axis + 1) % 3] = float(i);
    p[(axis + 2) % 3] = float(j);
    auto [it, added] = index.try_emplace(p, uint32_t(cube.vertices.size()));
    if (added) cube.vertices.push_back(p);
    return it->second;
  };
  for (int axis = 0; axis < 3; ++axis) {
    for (int side : {0, n}) {
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
          std::vector<uint32_t> q{vertex(axis, side, i, j), vertex(axis, side, i + 1, j), vertex(axis, side, i + 1, j + 1),
                                  vertex(axis, side, i, j + 1)};
          if (side == 0) std::reverse(q.begin(), q.end());
          cube.faces.push_back({q[0], q[1], q[2]});
          cube.faces.push_back({q[0], q[2], q[3]});
        }
      }
    }
  }
  MeshBuilder builder;
  for (const auto& face : cube.faces) {
    std::vector<uint32_t> corners;
    for (uint32_t v : face) corners.push_back(builder.vertex(cube.vertices[v]));
    builder.polygon(corners, convert::kWhite);
  }
  std::string error;
  auto conversion = convert::convert_mesh(builder.take(), {}, error);
  ASSERT_TRUE(conversion) << error;
  EXPECT_FALSE(conversion->simplified);
  EXPECT_EQ(conversion->output.edges, size_t(12 * n));
  EXPECT_EQ(conversion->output.vertices, size_t(12 * n - 4));

  // As a file, its vertices are too few for clustering to join any, and it
  // is read and written exactly as the mesh welded whole.
  e2e::ScratchDir dir;
  dir.write("cube.stl", fixtures::stl_binary(cube));
  auto from_file = convert::convert_file(dir.file("cube.stl"), {}, error);
  ASSERT_TRUE(from_file) << error;
  EXPECT_FALSE(from_file->clustered_while_read);
  std::optional<Mesh> welded = convert::read_scene_file(dir.file("cube.stl"), error);
  ASSERT_TRUE(welded) << error;
  auto exact = convert::convert_mesh(std::move(*welded), {}, error);
  ASSERT_TRUE(exact) << error;
  EXPECT_EQ(from_file->text, exact->text);
}

// Careful simplifying stalls far over the arena on a surface this rough (a
// scan of 300,000 triangles); it is then simplified coarsely until it fits,
// over the whole plate, and the summary says how far it went.
TEST(fit, noisy_height_field_is_simplified_coarsely_until_it_fits) {
  e2e::ScratchDir dir;
  dir.write("scan.ply", fixtures::ply_binary(fixtures::noisy_height_field(388, 0.015f)));
  std::string error;
  auto conversion = convert::convert_file(dir.file("scan.ply"), {}, error);
  ASSERT_TRUE(conversion) << error;
  EXPECT_LE(conversion->bytes, conversion->arena_bytes);
  EXPECT_GT(conversion->careful_triangles, conversion->triangles_after);
  const std::string summary = convert::summary_line("scan.ply", *conversion);
  EXPECT_NE(summary.find(", coarsely past the " + convert::with_commas(conversion->careful_triangles) +
                         " careful simplifying kept"),
            std::string::npos)
      << summary;
  auto [low, high] = extent(fixtures::read_model(conversion->text).vertices);
  EXPECT_LT(low[0], 0.1f);
  EXPECT_GT(high[0], 0.9f);
}

}  // namespace
