// The arena a model must fit: the converter's figure is the one the
// viewer's start-up takes, a model exactly at it is written as it is, and
// one edge more makes the converter simplify it until it fits.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/main_cycle.h"
#include "core/state.h"
#include "convert/core/budget.h"
#include "convert/files/converter.h"
#include "convert/fixtures.h"
#include "convert/run_support.h"
#include "platform/machine/machine.h"
#include "support/test_support.h"

namespace {

using e2e::ScratchDir;

// The viewer runs to its first wait for input at each memory size; where it reaches it (status 3)
// the converter's arena must equal the viewer's arena_size, and where start-up fails (status 1)
// the converter must give no arena.
TEST(budget, arena_is_what_the_viewer_takes_at_start_up) {
  for (uint32_t memory : {0u, 9'136u, 9'137u, 60'000u, 77'551u, 77'552u, 300'000u, 560'000u, 589'824u}) {
    std::ostringstream out;
    platform::MachineConfig config;
    config.dos_free_bytes = memory;
    config.stdout_copy = &out;
    testing_support::FreshPc pc(config);
    testing_support::QueueHost host;  // the first wait for input ends the run
    pc.machine.set_host(&host);
    int status = platform::run_program(pc.machine, [] { korvantise::program_main({}); });
    std::optional<uint32_t> arena = convert::arena_for_memory(memory);
    if (status == 3) {
      ASSERT_TRUE(arena) << memory;
      EXPECT_EQ(*arena, korvantise::program.memory.arena_size) << memory;
    } else {
      EXPECT_EQ(status, 1) << memory;
      EXPECT_FALSE(arena) << memory << " " << out.str();
    }
  }
  // The arena with the default free memory.
  EXPECT_EQ(convert::default_arena_bytes(), 56'400u);
}

// A bumpy grid of quads, a separate chain of `chain` vertices (14 bytes
// each: a vertex and a stroke) and `dots` separate points (18 bytes each).
std::string grid_chain_dots(int chain, int dots) {
  // A 24 by 20 quad grid has 25 × 21 vertices; OBJ numbers start at 1, so the chain starts at
  // vertex 526 and the dots follow it.
  std::string text = fixtures::obj(fixtures::bumpy_grid(24, 20));
  const int grid_vertices = 25 * 21;
  for (int i = 0; i < chain; ++i) text += "v " + std::to_string(i * 0.01) + " -3 0\n";
  for (int i = 0; i < dots; ++i) text += "v " + std::to_string(i) + " -6 1\n";
  if (chain > 1) {
    text += "l";
    for (int i = 0; i < chain; ++i) text += " " + std::to_string(grid_vertices + 1 + i);
    text += "\n";
  }
  for (int i = 0; i < dots; ++i) text += "p " + std::to_string(grid_vertices + chain + 1 + i) + "\n";
  return text;
}

// A budget of 1,000,000 bytes keeps anything from being simplified, so the figure is the model's
// full size; a failed conversion fails the test and gives 0.
uint64_t bytes_needed(const ScratchDir& dir, const std::string& text) {
  dir.write("probe.obj", text);
  convert::ConvertOptions options;
  options.edges.all_edges = true;
  options.arena_bytes = 1'000'000;
  std::string error;
  auto conversion = convert::convert_file(dir.file("probe.obj"), options, error);
  EXPECT_TRUE(conversion) << error;
  return conversion ? conversion->bytes : 0;
}

// The search tries 0 to 6 dots until what is left after the base and 18 bytes per dot divides by
// 14; the chain then fills the arena exactly.
TEST(budget, exactly_at_the_arena_is_kept_and_one_edge_more_is_simplified) {
  ScratchDir dir;
  const uint64_t arena = convert::default_arena_bytes();
  const uint64_t base = bytes_needed(dir, grid_chain_dots(0, 0));
  int chain = 0, dots = 0;
  for (; dots < 7; ++dots) {
    uint64_t rest = arena - base - 18 * dots;
    if (rest % 14 == 0) {
      chain = static_cast<int>(rest / 14);
      break;
    }
  }
  ASSERT_EQ(bytes_needed(dir, grid_chain_dots(chain, dots)), arena) << "the fixture misses the arena";

  // At the arena the converter reports 56,400 of 56,400 bytes and does not simplify.
  dir.write("full.obj", grid_chain_dots(chain, dots));
  testing_support::ProcessResult run =
      convert_test::run_converter({"--all-edges", "full.obj", "full.3d"}, dir.path.string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("simplified"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("; 56,400 of 56,400 bytes"), std::string::npos) << run.err;
  EXPECT_TRUE(convert_test::shows_in_viewer(dir, "full.3d"));

  // One more chain vertex is 14 bytes over, so the 960 grid triangles are simplified while the
  // chain's chain + 1 vertices keep all chain segments.
  dir.write("over.obj", grid_chain_dots(chain + 1, dots));
  run = convert_test::run_converter({"--all-edges", "over.obj", "over.3d"}, dir.path.string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("simplified from 960 triangles"), std::string::npos) << run.err;
  fixtures::Drawn drawn = fixtures::read_model(dir.read("over.3d"));
  // The written model must fit the arena by both counts, whichever is larger.
  EXPECT_LE(std::max(12 * drawn.vertices.size(), 10 * drawn.vertices.size() + 4 * drawn.strokes.size() + 4), arena);
  // Lines and points are never simplified: the chain is all there.
  size_t chain_segments = 0;
  for (const auto& s : drawn.segments) chain_segments += s.first[2] == -3.0f;  // the OBJ's y, its up
  EXPECT_EQ(chain_segments, size_t(chain));
  EXPECT_TRUE(convert_test::shows_in_viewer(dir, "over.3d"));
}

// 4,500 vertices in one line and no surfaces: the converter ends with status 1 and writes no
// output file.
TEST(budget, lines_alone_too_many_for_the_arena_fail) {
  ScratchDir dir;
  std::string chain = "l";
  std::string text;
  for (int i = 1; i <= 4'500; ++i) {
    text += "v " + std::to_string(i) + " 0 0\n";
    chain += " " + std::to_string(i);
  }
  dir.write("long.obj", text + chain + "\n");
  testing_support::ProcessResult run = convert_test::run_converter({"long.obj", "long.3d"}, dir.path.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("only surfaces can be simplified"), std::string::npos) << run.err;
  EXPECT_EQ(convert_test::files_in(dir), std::vector<std::string>{"long.obj"});
}

}  // namespace
