// Welding: a batch of positions gets the vertex numbers that adding them
// one at a time gives, across the batch's runs and the table's growth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "convert/core/mesh.h"

namespace {

using convert::MeshBuilder;
using convert::Point3;

// Repeats near (the recent cache) and far (the table), both zeros and a
// not-a-number among them, enough to grow the table several times.
std::vector<Point3> positions_with_repeats() {
  std::vector<Point3> positions;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int i = 0; i < 3000; ++i) {
    const float x = static_cast<float>(i % 700);
    positions.push_back({x, std::sin(x), static_cast<float>(i % 3)});
    if (i % 5 == 0) {
      const Point3 again = positions[positions.size() / 2];  // a copy: the vector may move
      positions.push_back(again);
    }
    if (i % 97 == 0) positions.push_back({0.0f, -0.0f, nan});
    if (i % 89 == 0) positions.push_back({-0.0f, 0.0f, nan});
  }
  return positions;
}

TEST(mesh_builder, batch_welds_as_one_at_a_time) {
  const std::vector<Point3> positions = positions_with_repeats();
  MeshBuilder one_by_one;
  std::vector<uint32_t> expected;
  for (const Point3& p : positions) expected.push_back(one_by_one.vertex(p));
  for (size_t split : {size_t{1}, size_t{63}, size_t{64}, size_t{1000}, positions.size()}) {
    MeshBuilder batched;
    std::vector<uint32_t> numbers(positions.size());
    for (size_t at = 0; at < positions.size(); at += split) {
      const size_t count = std::min(split, positions.size() - at);
      batched.vertices(std::span(positions).subspan(at, count), std::span(numbers).subspan(at, count));
    }
    EXPECT_EQ(numbers, expected) << "in batches of " << split;
    const std::vector<Point3>& welded = batched.mesh().positions;
    ASSERT_EQ(welded.size(), one_by_one.mesh().positions.size());
    EXPECT_EQ(std::memcmp(welded.data(), one_by_one.mesh().positions.data(), welded.size() * sizeof(Point3)), 0);
  }
}

}  // namespace
