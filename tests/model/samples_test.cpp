// The sample models: each loads under every profile and projection, and
// every vertex projects onto the picture area at any angle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/option_records.h"
#include "core/state.h"
#include "model/arena.h"
#include "model/loader.h"
#include "model/model_support.h"
#include "platform/machine/machine.h"
#include "support/test_support.h"
#include "view/frame.h"
#include "view/view.h"

namespace {

using korvantise::program;
using namespace model_testing;

// Arena size for every run that names no other. The wave.3d test below finds the boundary: 2 bytes
// less still loads that model, and 3 bytes less does not.
constexpr uint16_t kDefaultArena = 56'400;
// Every sample the package installs: each .3d file of models/.
std::vector<std::string> samples() {
  // std::filesystem::directory_iterator gives no set order.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(testing_support::source_path("models"))) {
    if (entry.path().extension() == ".3d") names.push_back(entry.path().filename().string());
  }
  // Sorting keeps the parameter order, and so the generated test names, the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

// x from the left edge of the picture area to the surface's width, y the
// surface's rows.
struct Surface {
  // The x range is half-open, [left, right), and y runs over [0, bottom). For EGA, x is 160..639,
  // so the picture area is 480 columns wide, which matches that profile's view_width of 480.
  int16_t left, right, bottom;
};
// Indexed by profile id, like the profile table in model_support.h, so entry 0 is unused. Each
// bottom equals that profile's screen_height.
constexpr Surface kSurfaces[5] = {{}, {160, 640, 350}, {0, 480, 200}, {0, 240, 200}, {176, 720, 348}};

struct SampleRun {
  // pc is built from out, which works only because out is declared before pc and members are built
  // in declaration order. use_profile comes first so that it clears the lines and presents
  // recorded by any earlier run.
  explicit SampleRun(int16_t profile, uint16_t arena_size = kDefaultArena) : pc(copying(out)) {
    use_profile(profile);
    make_arena(arena_size);
    // Only the file spot is filled in. The rest of spots stays zero from its initializer.
    spots[korvantise::kSpotFile] = korvantise::kOptionSpots[korvantise::kSpotFile];
  }
  // The copy of stdout is what lets the arena test compare the printed "OUT OF MEMORY" message.
  static platform::MachineConfig copying(std::ostream& out) {
    platform::MachineConfig config;
    config.stdout_copy = &out;
    return config;
  }
  int load(const std::string& sample, int16_t perspective) {
    // The path is made relative so that it fits the 38-byte limit passed to snprintf below.
    std::string path = std::filesystem::relative(testing_support::source_path("models/" + sample)).string();
    std::snprintf(field.name(), 38, "%s", path.c_str());
    // Byte 1 holds the name's length, taken from the full path and not from what snprintf kept.
    field.bytes[1] = static_cast<uint8_t>(path.size());
    // run_program's return value is what the tests check: 0 after a normal load, 1 when the load
    // stops with OUT OF MEMORY.
    return platform::run_program(pc.machine, [&] { result = korvantise::load_model(field, spots, perspective); });
  }
  std::ostringstream out;
  testing_support::FreshPc pc;
  korvantise::FileField field;
  korvantise::SpotTable spots{};
  // 99 marks "never assigned", so a load that ends before load_model returns cannot pass as 0.
  int16_t result = 99;
};

class Sample : public ::testing::TestWithParam<std::string> {};

TEST_P(Sample, loads_and_stays_on_every_surface) {
  for (int16_t profile = kEga; profile <= kHercules; ++profile) {
    for (int16_t perspective = 0; perspective <= 1; ++perspective) {
      // Each pass gets a new run, so its arena, model and recorded lines belong to this profile
      // and perspective alone.
      SampleRun run(profile);
      ASSERT_EQ(run.load(GetParam(), perspective), 0);
      ASSERT_EQ(run.result, 0) << GetParam() << " profile " << profile;
      const Surface& s = kSurfaces[profile];
      korvantise::ViewState& v = program.view;
      // Twelve views are drawn: longitude goes from 0.003 to 0.003 + 0.53·11 = 5.833, and latitude
      // from -1.6 to -1.6 + 0.29·11 = 1.59. The lines of all twelve frames pile up in g_lines.
      for (int i = 0; i < 12; ++i) {
        v.longitude = 0.003 + 0.53 * i;
        v.latitude = -1.6 + 0.29 * i;
        korvantise::build_view_matrix();
        korvantise::draw_frame(v.view_matrix, program.model.vertex_count, program.memory.scratch_floor,
                               program.model.stroke_count, program.model.stroke_list, program.model.screen_points,
                               0, perspective);
      }
      for (const LineCall& line : g_lines) {
        ASSERT_TRUE(line.x1 >= s.left && line.x1 < s.right && line.y1 >= 0 && line.y1 < s.bottom &&
                    line.x2 >= s.left && line.x2 < s.right && line.y2 >= 0 && line.y2 < s.bottom)
            << GetParam() << " profile " << profile << " perspective " << perspective << ": line from " << line.x1
            << "," << line.y1 << " to " << line.x2 << "," << line.y2;
      }
      // Without at least one line, the bounds check above would pass with nothing to check.
      EXPECT_FALSE(g_lines.empty());
      EXPECT_EQ(korvantise::program.arena_faults, 0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, Sample, ::testing::ValuesIn(samples()),
                         [](const auto& test_case) {
                           const std::string& name = test_case.param;
                           // Drops the extension from the name, e.g. "wave.3d" becomes "wave", for
                           // use as the test's name.
                           return name.substr(0, name.find('.'));
                         });

TEST(Models, the_largest_fills_the_default_arena_to_two_bytes) {
  SampleRun fits(kEga, kDefaultArena - 2);
  EXPECT_EQ(fits.load("wave.3d", 1), 0);
  EXPECT_EQ(fits.result, 0);
  EXPECT_GT(program.model.vertex_count, 3000);
  // At 3 bytes short, the load fails and the only output is the out-of-memory line.
  SampleRun short_by_one(kEga, kDefaultArena - 3);
  EXPECT_EQ(short_by_one.load("wave.3d", 1), 1);
  EXPECT_EQ(short_by_one.out.str(), "OUT OF MEMORY\n");
}

}  // namespace
