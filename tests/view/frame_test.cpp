/*
 * Checks draw_frame and format_angle by writing a small model straight into the data-segment arena
 * and reading back what they produce. place puts each vertex as three 16-bit words from the
 * scratch floor, then a screen-point table of four bytes per vertex plus one spare slot, then the
 * stroke list as (vertex, colour) word pairs. draw hands these addresses to draw_frame, and
 * point(k) reads slot k of the table, with vertices numbered from 1. Drawn lines and presented
 * pages are checked through g_lines and g_presents.
 */
#include "view/frame.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/state.h"
#include "platform/dos/pc.h"
#include "model/arena.h"
#include "model/model_support.h"
#include "support/test_support.h"

namespace {

using korvantise::program;
using namespace model_testing;

using Vertex = std::array<int16_t, 3>;
using Stroke = std::pair<int16_t, int16_t>;  // vertex number, mapped colour

// 128 on the diagonal stands for 1, so x and z reach the screen unscaled, as the orthogonal test
// expects.
constexpr int16_t kFlat[9] = {128, 0, 0, 0, 128, 0, 0, 0, 128};  // longitude and latitude 0

// A model laid out in the arena as the loader leaves it.
void place(const std::vector<Vertex>& vertices, const std::vector<Stroke>& strokes) {
  make_arena(4000);
  korvantise::ModelState& model = program.model;
  model.vertex_count = static_cast<int16_t>(vertices.size());
  model.stroke_count = static_cast<int16_t>(strokes.size());
  uint16_t floor = program.memory.scratch_floor;
  // Vertices are numbered from 1, so slots 1 to n need one slot more than n; three vertices, for
  // example, take 16 bytes.
  model.screen_points = static_cast<uint16_t>(floor + 6 * vertices.size());
  model.stroke_list = static_cast<uint16_t>(model.screen_points + 4 * vertices.size() + 4);
  for (size_t k = 0; k < vertices.size(); ++k)
    for (int axis = 0; axis < 3; ++axis)
      platform::near_write16(static_cast<uint16_t>(floor + 6 * k + 2 * axis), vertices[k][axis]);
  for (size_t j = 0; j < strokes.size(); ++j) {
    platform::near_write16(static_cast<uint16_t>(model.stroke_list + 4 * j), strokes[j].first);
    platform::near_write16(static_cast<uint16_t>(model.stroke_list + 4 * j + 2), strokes[j].second);
  }
}

void draw(const int16_t matrix[9], int16_t page = 0, int16_t perspective = 0) {
  const korvantise::ModelState& model = program.model;
  korvantise::draw_frame(matrix, model.vertex_count, program.memory.scratch_floor, model.stroke_count,
                         model.stroke_list, model.screen_points, page, perspective);
}

std::pair<int16_t, int16_t> point(int k) {
  uint16_t at = static_cast<uint16_t>(program.model.screen_points + 4 * k);
  return {platform::near_read16(at), platform::near_read16(static_cast<uint16_t>(at + 2))};
}

class OrthogonalFlat : public ::testing::TestWithParam<int16_t> {};

// Only x and z reach the point. On EGA/VGA vertex 1 lands at 400 + 10 = 410 and 175 - 30 x 5 / 7 =
// 175 - 21 = 154.
TEST_P(OrthogonalFlat, point_is_x_plus_centre_and_centre_minus_stretched_z) {
  testing_support::FreshPc pc;
  use_profile(GetParam());
  const std::vector<Vertex> vertices = {{10, 20, 30}, {-7, 5, -11}, {-118, 90, 118}, {0, -237, 1}};
  place(vertices, {});
  draw(kFlat);
  const korvantise::DisplayProfile& p = program.profile;
  for (size_t k = 0; k < vertices.size(); ++k) {
    int16_t x = vertices[k][0];
    int16_t z = vertices[k][2];
    EXPECT_EQ(point(static_cast<int>(k + 1)),
              std::make_pair(static_cast<int16_t>(x + p.center_x),
                             static_cast<int16_t>(p.center_y - z * p.aspect_num / p.aspect_den)))
        << "vertex " << k + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Frame, OrthogonalFlat, ::testing::Values(kEga, kCgaHigh, kCgaLow, kHercules));

TEST(Frame, perspective_divides_by_the_depth_first_then_stretches) {
  testing_support::FreshPc pc;
  use_profile(kEga);
  // e = 128 x 144 = 18432; 18432 / 1440 = 12; d = 116.
  // x: 12800 / 116 = 110; t: -6400 / 116 = -55; -55 x 5 / 7 = -39.
  // Behind the centre, e = -18432 gives d = 140: 12800 / 140 = 91, -6400 / 140 = -45, -32.
  place({{100, 144, 50}, {100, -144, 50}}, {});
  draw(kFlat, 0, 1);
  // Adding the results to the EGA/VGA centre (400, 175) gives 400 + 110 = 510 and 175 - 39 = 136,
  // and for the second vertex 400 + 91 and 175 - 32.
  EXPECT_EQ(point(1), std::make_pair(int16_t{510}, int16_t{136}));
  EXPECT_EQ(point(2), std::make_pair(int16_t{491}, int16_t{143}));
}

TEST(Frame, hercules_sums_beyond_sixteen_bits_still_land_on_the_page) {
  testing_support::FreshPc pc;
  use_profile(kHercules);
  // A long model along z, at latitude 0: 128 x 259 = 33152 leaves the 16-bit range.
  place({{0, 0, 259}, {0, 0, -259}, {259, 0, 0}, {-259, 0, 0}}, {});
  draw(kFlat);
  // All four points lie symmetrically about (450, 174), x by 259 and z by 166 either way, which
  // shows the oversized product did not wrap.
  EXPECT_EQ(point(1), std::make_pair(int16_t{450}, int16_t{8}));
  EXPECT_EQ(point(2), std::make_pair(int16_t{450}, int16_t{340}));
  EXPECT_EQ(point(3), std::make_pair(int16_t{709}, int16_t{174}));
  EXPECT_EQ(point(4), std::make_pair(int16_t{191}, int16_t{174}));
}

struct WalkCase {
  const char* name;
  std::vector<Stroke> strokes;
  std::vector<LineCall> lines;
};

class StrokeWalk : public ::testing::TestWithParam<WalkCase> {};

// Vertices 1 to 3 project to (400,175), (410,175) and (400,170) at longitude
// and latitude 0 on EGA/VGA.
TEST_P(StrokeWalk, draws_coloured_entries_from_the_pen_position) {
  // A colour of 0 moves the pen without drawing. Any other colour draws from the pen to the vertex
  // on page 1, the last field of each expected line. A coloured entry before any move starts from
  // its own vertex and gives a point. Vertex numbers of 0, below 0 or above the count are skipped
  // without moving the pen.
  const WalkCase& c = GetParam();
  testing_support::FreshPc pc;
  use_profile(kEga);
  place({{0, 0, 0}, {10, 0, 0}, {0, 0, 7}}, c.strokes);
  draw(kFlat, 1);
  EXPECT_EQ(g_lines, c.lines);
  EXPECT_EQ(g_presents, std::vector<int16_t>{1}) << "presented once, whatever was drawn";
  EXPECT_EQ(korvantise::program.arena_faults, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Frame, StrokeWalk,
    ::testing::Values(
        WalkCase{"no_strokes", {}, {}},
        WalkCase{"first_entry_coloured_is_a_point", {{2, 3}}, {{410, 175, 410, 175, 3, 1}}},
        WalkCase{"square_path", {{1, 0}, {2, 1}, {3, 2}, {1, 4}},
                 {{400, 175, 410, 175, 1, 1}, {410, 175, 400, 170, 2, 1}, {400, 170, 400, 175, 4, 1}}},
        WalkCase{"two_moves_in_a_row", {{1, 0}, {2, 0}, {3, 5}}, {{410, 175, 400, 170, 5, 1}}},
        WalkCase{"only_moves", {{1, 0}, {2, 0}}, {}},
        WalkCase{"entries_outside_the_vertices_are_passed_over", {{1, 0}, {9, 1}, {0, 1}, {-3, 0}, {2, 1}},
                 {{400, 175, 410, 175, 1, 1}}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Frame, empty_model_still_presents) {
  testing_support::FreshPc pc;
  use_profile(kCgaLow);
  place({}, {});
  draw(kFlat, 0);
  EXPECT_TRUE(g_lines.empty());
  EXPECT_EQ(g_presents, std::vector<int16_t>{0});
}

TEST(Frame, model_addresses_outside_the_arena_are_refused) {
  testing_support::FreshPc pc;
  use_profile(kEga);
  place({{1, 2, 3}}, {{1, 1}});
  // Vertex 1's slot starts at beyond + 4, wholly past the arena. The byte at beyond + 2, the first
  // one outside it, must come through unchanged.
  uint16_t beyond = static_cast<uint16_t>(program.memory.arena + program.memory.arena_size - 2);
  uint8_t* segment = platform::data_segment();
  uint8_t guard = segment[beyond + 2];
  korvantise::draw_frame(kFlat, 1, program.memory.scratch_floor, 1, program.model.stroke_list, beyond, 0, 0);
  EXPECT_GT(korvantise::program.arena_faults, 0u);
  EXPECT_EQ(segment[beyond + 2], guard);
}

struct ReadoutCase {
  double radians;
  int16_t bios_text;
  const char* text;
};

class Readout : public ::testing::TestWithParam<ReadoutCase> {};

// Degrees round to the nearest whole number with halves going up: -0.045 rad, about -2.58 degrees,
// shows -3, half a degree shows 1, and minus half shows 0 with no sign. Values are held at 32767
// and -32768 and right-aligned in six characters, and bios_text 1 appends the 0xF8 byte.
TEST_P(Readout, whole_degrees_six_places_and_the_sign) {
  const ReadoutCase& c = GetParam();
  char text[korvantise::kAngleTextBytes] = {};
  korvantise::format_angle(c.radians, c.bios_text, text);
  EXPECT_EQ(std::string(text), c.text) << c.radians;
}

INSTANTIATE_TEST_SUITE_P(
    Frame, Readout,
    ::testing::Values(ReadoutCase{0.003, 1, "     0\xF8"}, ReadoutCase{0.0, 0, "     0"},
                      ReadoutCase{-0.036, 1, "    -2\xF8"}, ReadoutCase{-0.045, 1, "    -3\xF8"},
                      ReadoutCase{-0.006, 0, "     0"}, ReadoutCase{2 * M_PI, 1, "   360\xF8"},
                      ReadoutCase{10 * M_PI, 0, "  1800"}, ReadoutCase{0.5 / 57.296, 0, "     1"},
                      ReadoutCase{-0.5 / 57.296, 0, "     0"}, ReadoutCase{1e9, 1, " 32767\xF8"},
                      ReadoutCase{-1e9, 1, "-32768\xF8"}));

}  // namespace
