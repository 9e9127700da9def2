// Viewing runs through the real program on each adapter: SHOW with a sample
// model named on the command line, the first frame, a frame after motion,
// and a button back to the options screen with the choices kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/cli_run.h"
#include "host/pictures/png.h"
#include "support/test_support.h"

namespace {

using e2e::golden_path;
using e2e::ScratchDir;

struct ViewCase {
  const char* name;   // script view_NAME.txt, goldens view_NAME_*
  const char* model;  // from models/
};

class ViewRun : public ::testing::TestWithParam<ViewCase> {};

::testing::AssertionResult snap_matches(const ScratchDir& dir, const std::string& snap, const std::string& golden) {
  platform::Image picture;
  std::string error;
  if (!host::read_png(dir.file(snap), picture, error)) return ::testing::AssertionFailure() << error;
  return testing_support::matches_golden_png(golden_path(golden), picture);
}

TEST_P(ViewRun, first_frame_motion_and_back_to_the_options) {
  const ViewCase& c = GetParam();
  ScratchDir dir;
  std::filesystem::copy_file(testing_support::source_path(std::string("models/") + c.model), dir.file(c.model));
  testing_support::ProcessResult run = e2e::run_script(dir, std::string("view_") + c.name + ".txt", {c.model});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.err, e2e::kScriptEnded);
  EXPECT_EQ(run.out, "");
  std::string prefix = std::string("view_") + c.name;
  EXPECT_TRUE(snap_matches(dir, "first.png", prefix + "_first.png"));
  EXPECT_TRUE(snap_matches(dir, "turned.png", prefix + "_turned.png"));
  EXPECT_TRUE(testing_support::matches_golden_text(golden_path(prefix + "_back.txt"), dir.read("back.txt")));
}

INSTANTIATE_TEST_SUITE_P(view_e2e, ViewRun,
                         ::testing::Values(ViewCase{"ega", "house.3d"}, ViewCase{"cga_high", "torus.3d"},
                                           ViewCase{"cga_low", "axes.3d"}, ViewCase{"hercules", "sphere.3d"}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(view_e2e, largest_sample_shows_with_the_default_memory) {
  ScratchDir dir;
  std::filesystem::copy_file(testing_support::source_path("models/wave.3d"), dir.file("wave.3d"));
  testing_support::ProcessResult run = e2e::run_script(dir, "view_ega.txt", {"wave.3d"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(snap_matches(dir, "turned.png", "view_wave_turned.png"));
}

}  // namespace
