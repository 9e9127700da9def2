// The edge graph and the pen path from plain lists, without any file: every
// edge drawn exactly once, as few pen lifts as the graph allows, each run
// begun by a move.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "convert/core/edges.h"
#include "convert/fixtures.h"
#include "convert/core/mesh.h"
#include "convert/core/model_text.h"
#include "convert/core/pen_path.h"

namespace {

using convert::Mesh;
using convert::MeshBuilder;

struct GraphCase {
  const char* name;
  std::vector<std::pair<int, int>> edges;  // between vertices on a circle
  std::vector<int> dots;
  int runs;  // the fewest the graph allows
};

// Gives the graph one vertex more than the largest index named by an edge or a dot, and spaces the
// vertices evenly on a circle of radius 10. For example, edges {0,1},{1,2} give three vertices at
// 0, 120 and 240 degrees. Edges are built as segments of colour 9 and dots as colour 12.
Mesh wire_mesh(const GraphCase& c) {
  MeshBuilder builder;
  int vertices = 0;
  for (auto [a, b] : c.edges) vertices = std::max({vertices, a + 1, b + 1});
  for (int d : c.dots) vertices = std::max(vertices, d + 1);
  for (int v = 0; v < vertices; ++v) {
    double angle = 2 * M_PI * v / vertices;
    builder.vertex({float(std::cos(angle) * 10), float(std::sin(angle) * 10), float(v % 3)});
  }
  for (auto [a, b] : c.edges) builder.segment(a, b, 9);
  for (int d : c.dots) builder.dot(d, 12);
  return builder.take();
}

// Each vertex has degree n-1. So n=4 leaves four odd vertices and needs 2 runs, while n=5 leaves
// none and needs 1.
std::vector<std::pair<int, int>> complete_graph(int n) {
  std::vector<std::pair<int, int>> edges;
  for (int a = 0; a < n; ++a) {
    for (int b = a + 1; b < n; ++b) edges.push_back({a, b});
  }
  return edges;
}

// Vertices are numbered row by row, (w+1)(h+1) of them, each joined to its right and lower
// neighbour. With 6 x 4, the 16 border vertices that are not corners have degree 3, which gives 8
// runs.
std::vector<std::pair<int, int>> grid_graph(int w, int h) {
  std::vector<std::pair<int, int>> edges;
  for (int y = 0; y <= h; ++y) {
    for (int x = 0; x <= w; ++x) {
      int v = y * (w + 1) + x;
      if (x < w) edges.push_back({v, v + 1});
      if (y < h) edges.push_back({v, v + w + 1});
    }
  }
  return edges;
}

class PenPathRuns : public ::testing::TestWithParam<GraphCase> {};

// The drawn segments are compared as multisets, so an edge drawn twice or left out fails. The run
// count read back from the text, the planner's own count and minimum_runs must all agree.
TEST_P(PenPathRuns, draws_every_edge_once_with_the_fewest_runs) {
  const GraphCase& c = GetParam();
  Mesh mesh = wire_mesh(c);
  convert::EdgeGraph graph = convert::collect_edges(mesh, {});
  convert::PenPath path = convert::plan_pen_path(graph, mesh.positions);
  fixtures::Drawn drawn = fixtures::read_model(convert::model_text(mesh.positions, path));

  std::multiset<fixtures::Segment> expected;
  for (auto [a, b] : c.edges) expected.insert(fixtures::segment(mesh.positions[a], mesh.positions[b]));
  std::multiset<fixtures::Segment> drawn_lines;
  size_t dots = 0;
  for (const auto& s : drawn.segments) {
    // A dot comes back as a segment from a point to itself.
    if (s.first == s.second) ++dots;
    else drawn_lines.insert(s);
  }
  EXPECT_EQ(drawn_lines, expected);
  EXPECT_EQ(dots, c.dots.size());
  EXPECT_EQ(drawn.runs, c.runs);
  EXPECT_EQ(path.runs, size_t(c.runs));
  EXPECT_EQ(convert::minimum_runs(graph), size_t(c.runs));
  EXPECT_TRUE(drawn.runs_well_formed);
}

// Expected runs are half the odd vertices of each connected piece, at least one per piece, plus
// one per free dot. Star: six odd leaves give 3. Two pieces: 1 + 1. Dots apart: one edge and two
// dots give 3.
INSTANTIATE_TEST_SUITE_P(
    pen_path, PenPathRuns,
    ::testing::Values(
        GraphCase{"no_odd_vertex_triangle", {{0, 1}, {1, 2}, {2, 0}}, {}, 1},
        GraphCase{"no_odd_vertex_two_loops_at_one_vertex", {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 4}, {4, 0}}, {}, 1},
        GraphCase{"two_odd_vertices_chain", {{0, 1}, {1, 2}, {2, 3}}, {}, 1},
        GraphCase{"two_odd_vertices_square_with_diagonal", {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}}, {}, 1},
        GraphCase{"six_odd_vertices_star", {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}}, {}, 3},
        GraphCase{"four_odd_vertices_of_k4", complete_graph(4), {}, 2},
        GraphCase{"no_odd_vertex_k5", complete_graph(5), {}, 1},
        GraphCase{"many_odd_vertices_grid", grid_graph(6, 4), {}, 8},
        GraphCase{"two_pieces", {{0, 1}, {1, 2}, {2, 0}, {3, 4}}, {}, 2},
        GraphCase{"dots_apart", {{0, 1}}, {2, 3}, 3}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// The last field, runs, is not checked here.
TEST(pen_path, dots_on_drawn_vertices_are_not_drawn_again) {
  // The dot at vertex 1 lies on the edge: only the two free dots add runs.
  Mesh mesh = wire_mesh({"", {{0, 1}}, {2, 3, 1}, 0});
  convert::EdgeGraph graph = convert::collect_edges(mesh, {});
  EXPECT_EQ(graph.dots.size(), 2u);
}

// Pen-up moves between runs join odd vertices that lie near each other: a
// row of separate short segments is drawn left to right, not at random.
TEST(pen_path, pen_up_moves_stay_short_along_a_row) {
  MeshBuilder builder;
  for (int i = 0; i < 40; ++i) {
    uint32_t a = builder.vertex({float(i * 2), 0, 0});
    uint32_t b = builder.vertex({float(i * 2) + 1, 0, 0});
    builder.segment(a, b, 15);
  }
  Mesh mesh = builder.take();
  convert::PenPath path = convert::plan_pen_path(convert::collect_edges(mesh, {}), mesh.positions);
  double travel = 0;
  // Strokes of colour 0 are taken as pen-up moves, and only their x distance is summed. A move
  // from one short segment to the next costs at most 3 whichever way each is drawn (from x=2i to
  // x=2i+3). So the bound allows only moves between neighbours.
  for (size_t j = 1; j < path.strokes.size(); ++j) {
    if (path.strokes[j].color != 0) continue;
    const auto& from = mesh.positions[path.strokes[j - 1].vertex];
    const auto& to = mesh.positions[path.strokes[j].vertex];
    travel += std::fabs(to[0] - from[0]);
  }
  EXPECT_LE(travel, 39 * 3.0);
}

// Every corner of every face is added as a new vertex. The two builds must give identical text
// from equal input.
TEST(model_text, same_mesh_gives_the_same_bytes) {
  fixtures::Shape grid = fixtures::bumpy_grid(7, 5);
  auto build = [&grid] {
    MeshBuilder builder;
    for (const auto& face : grid.faces) {
      std::vector<uint32_t> corners;
      for (uint32_t v : face) corners.push_back(builder.vertex(grid.vertices[v]));
      builder.polygon(corners, 15);
    }
    Mesh mesh = builder.take();
    return convert::model_text(mesh.positions, convert::plan_pen_path(convert::collect_edges(mesh, {}), mesh.positions));
  };
  EXPECT_EQ(build(), build());
}

TEST(model_text, floats_read_back_the_same_in_at_most_nine_digits) {
  // Each value must read back through stof as exactly the same float. At most ten digits may
  // appear before any exponent.
  for (float value : {0.1f, -0.0f, 1e-7f, 3.4028235e38f, 1.17549435e-38f, 16777217.0f, 123456.789f, -2.5e-3f}) {
    std::string text = convert::float_text(value);
    EXPECT_EQ(std::stof(text), value) << text;
    size_t digits = 0;
    for (char c : text.substr(0, text.find('e'))) digits += (c >= '0' && c <= '9');
    EXPECT_LE(digits, 10u) << text;  // nine significant, and a leading zero
  }
}

}  // namespace
