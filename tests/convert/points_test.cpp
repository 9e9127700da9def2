// Files of vertices alone (a point cloud, a scan) are drawn as dots; more
// than the arena holds are thinned to an even spatial sample.
#include <gtest/gtest.h>

#include <string>

#include "convert/fixtures.h"
#include "convert/run_support.h"

namespace {

using e2e::ScratchDir;

// Dots the default arena holds: each is a vertex and two strokes, 18 bytes,
// and the model's 4.
constexpr int kDotsThatFit = (56'400 - 4) / 18;

// `dense` points in a cube of side 1 and `sparse` points along a line 100
// long beside it, as OBJ "v" lines.
std::string cloud_obj(int dense, int sparse) {
  std::string text;
  for (int i = 0; i < dense; ++i)
    text += "v " + std::to_string(i % 23 / 23.0) + " " + std::to_string(i / 23 % 23 / 23.0) + " " +
            std::to_string(i / 529 / 23.0) + "\n";
  for (int i = 0; i < sparse; ++i) text += "v " + std::to_string(10 + i * 100.0 / sparse) + " 0 0\n";
  return text;
}

std::string cloud_ply(int points) {
  std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(points) +
                     "\nproperty float x\nproperty float y\nproperty float z\nend_header\n";
  for (int i = 0; i < points; ++i) text += std::to_string(i) + " " + std::to_string(i % 7) + " 1\n";
  return text;
}

TEST(points, a_cloud_that_fits_is_drawn_whole) {
  ScratchDir dir;
  dir.write("cloud.obj", cloud_obj(kDotsThatFit, 0));
  dir.write("scan.ply", cloud_ply(50));
  for (auto [input, dots] : {std::pair{"cloud.obj", kDotsThatFit}, {"scan.ply", 50}}) {
    testing_support::ProcessResult run = convert_test::run_converter({input, "out.3d", "--force"}, dir.path.string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("sample"), std::string::npos) << run.err;
    const fixtures::Drawn drawn = fixtures::read_model(dir.read("out.3d"));
    EXPECT_EQ(drawn.vertices.size(), size_t(dots)) << input;
    EXPECT_EQ(drawn.runs, dots) << input;
    EXPECT_TRUE(convert_test::shows_in_viewer(dir, "out.3d"));
  }
}

TEST(points, a_cloud_beyond_the_arena_keeps_an_even_sample) {
  ScratchDir dir;
  dir.write("cloud.obj", cloud_obj(20'000, 400));
  testing_support::ProcessResult run = convert_test::run_converter({"cloud.obj", "cloud.3d"}, dir.path.string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("20,400 dots ->"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(", an even sample of the dots;"), std::string::npos) << run.err;
  const fixtures::Drawn drawn = fixtures::read_model(dir.read("cloud.3d"));
  EXPECT_LE(drawn.vertices.size(), size_t(kDotsThatFit));
  EXPECT_GT(drawn.vertices.size(), size_t(kDotsThatFit) / 2);
  // The sparse line is not crowded out by the dense cube.
  size_t on_the_line = 0;
  for (const fixtures::Point& p : drawn.vertices) on_the_line += p[0] >= 10;
  EXPECT_GT(on_the_line, 100u);
  EXPECT_TRUE(convert_test::shows_in_viewer(dir, "cloud.3d"));
}

}  // namespace
