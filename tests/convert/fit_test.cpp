// A mesh of tens of thousands of triangles, far over the arena, takes the
// quick path (clustered on a grid, then simplified with care): what it
// draws still fits, draws each edge once with the fewest pen lifts, keeps
// every colour and the mesh's extent.  A mesh as large whose kept edges fit
// is written as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "convert/convert_mesh.h"
#include "convert/fit.h"
#include "convert/fixtures.h"
#include "convert/mesh.h"
#include "convert/pen_path.h"

namespace {

using convert::Mesh;
using convert::MeshBuilder;

constexpr int kRows = 150, kColumns = 200;  // 59,600 triangles
static_assert(2 * kColumns * (kRows - 1) >= convert::kClusteredFromTriangles, "the sphere takes the quick path");

// A rough sphere (its radius wanders by a few percent, so that its edges
// are creases), in bands of `colors` colours from pole to pole.
Mesh rough_sphere(int colors) {
  MeshBuilder builder;
  std::vector<uint32_t> ring;
  auto at = [&](int r, int c) {
    const double theta = M_PI * r / kRows, phi = 2 * M_PI * c / kColumns;
    const double radius = 1.0 + 0.03 * std::sin(7 * theta + 3 * phi) * std::cos(11 * phi - 5 * theta);
    const double ring_radius = r == 0 || r == kRows ? 0.0 : radius * std::sin(theta);
    return builder.vertex({float(ring_radius * std::cos(phi)), float(ring_radius * std::sin(phi)),
                           float(radius * std::cos(theta))});
  };
  for (int r = 0; r < kRows; ++r) {
    const uint8_t color = static_cast<uint8_t>(9 + r * colors / kRows);
    for (int c = 0; c < kColumns; ++c) {
      const int next = (c + 1) % kColumns;
      const uint32_t a = at(r, c), b = at(r, next), d = at(r + 1, c), e = at(r + 1, next);
      if (r > 0) builder.polygon({a, d, b}, color);
      if (r + 1 < kRows) builder.polygon({b, d, e}, color);
    }
  }
  return builder.take();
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

TEST_P(BigMesh, far_over_the_arena_fits_with_each_edge_once_and_fewest_lifts) {
  const BigCase& c = GetParam();
  convert::ConvertOptions options;
  options.edges.all_edges = c.all_edges;
  std::string error;
  auto conversion = convert::convert_mesh(rough_sphere(c.colors), options, error);
  ASSERT_TRUE(conversion) << error;
  EXPECT_TRUE(conversion->simplified);
  EXPECT_EQ(conversion->triangles_before, size_t(2 * kColumns * (kRows - 1)));
  EXPECT_LE(conversion->bytes, conversion->arena_bytes);
  // Not simplified further than the arena asks: a good share of it is used.
  EXPECT_GT(conversion->bytes, conversion->arena_bytes / 2);

  const fixtures::Drawn drawn = fixtures::read_model(conversion->text);
  EXPECT_TRUE(drawn.runs_well_formed);
  EXPECT_LE(std::max(12 * drawn.vertices.size(), 10 * drawn.vertices.size() + 4 * drawn.strokes.size() + 4),
            conversion->arena_bytes);
  const convert::EdgeGraph graph = drawn_graph(drawn);
  EXPECT_EQ(drawn.segments.size(), std::set<fixtures::Segment>(drawn.segments.begin(), drawn.segments.end()).size())
      << "an edge is drawn twice";
  EXPECT_EQ(size_t(drawn.runs), convert::minimum_runs(graph));
  std::set<int> colors;
  for (int k = 0; k < c.colors; ++k) colors.insert(9 + k);
  EXPECT_EQ(drawn.colors, colors);
  // Still the whole sphere: its poles and its widest ring are there.
  auto [low, high] = extent(drawn.vertices);
  for (int k = 0; k < 3; ++k) {
    EXPECT_LT(low[k], -0.9f) << k;
    EXPECT_GT(high[k], 0.9f) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(fit, BigMesh,
                         ::testing::Values(BigCase{"one_colour", 1, false}, BigCase{"four_colours", 4, false},
                                           BigCase{"four_colours_all_edges", 4, true}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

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
}

}  // namespace
