// The largest sample model: one frame of it on each profile (projection,
// drawing and presentation, as the viewing loop draws it), and its whole load.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "core/state.h"
#include "display/mode.h"
#include "display/profile.h"
#include "model/loader.h"
#include "platform/dos/dos_memory.h"
#include "platform/machine/machine.h"
#include "view/frame.h"
#include "view/view.h"

namespace {

using korvantise::program;

// sizeof counts the closing NUL, so the constructor's memcpy copies the NUL too, while the length
// byte takes sizeof minus one, 7.
constexpr char kLargestModel[] = "wave.3d";

platform::MachineConfig samples_drive() {
  platform::MachineConfig config;
  config.drive_dir = std::string(KORV_SOURCE_DIR) + "/models";
  return config;
}

// A machine made current, with the arena and the CGA bitmap as start-up
// takes them, its drive the directory of the sample models.
struct ModelPc {
  platform::Machine machine{samples_drive()};
  platform::MachineScope scope{machine};
  korvantise::SpotTable spots{};
  korvantise::FileField field;

  ModelPc() {
    korvantise::reset_program_state();
    korvantise::MemoryState& memory = program.memory;
    // The arena takes all of the free near heap but 600 bytes, narrowed to the 16 bits arena_size
    // holds.
    memory.arena_size = static_cast<uint16_t>(platform::heap_free_bytes() - 600);
    memory.arena = memory.scratch_floor = platform::near_malloc(memory.arena_size);
    // The top of the scratch space is the arena's end rounded down to an even address: an arena at
    // 0x1001 of 0x100 bytes ends at 0x1101, giving 0x1100.
    memory.scratch_top = static_cast<uint16_t>((memory.arena + memory.arena_size) & ~1u);
    memory.offscreen = platform::far_calloc(korvantise::kOffscreenWords, 2);
    // Only the file spot is set; every other entry stays zero from the value initialisation of
    // spots.
    spots[korvantise::kSpotFile] = korvantise::OptionSpot{17, 17, 3};
    std::memcpy(field.name(), kLargestModel, sizeof kLargestModel);
    // The field's first byte holds its capacity and the second the length of the name it holds.
    field.bytes[0] = korvantise::FileField::kCapacity;
    field.bytes[1] = sizeof kLargestModel - 1;
  }

  void use_profile(int16_t profile) {
    // Both benchmarks call this before load, so the model is loaded under the profile and flags it
    // is drawn with.
    korvantise::set_profile(profile);
    program.flags = korvantise::run_flags(profile);
  }

  bool load(int16_t perspective) { return korvantise::load_model(field, spots, perspective) == 0; }
};

void BM_largest_model_frame(benchmark::State& state) {
  auto profile = static_cast<int16_t>(state.range(0));
  auto perspective = static_cast<int16_t>(state.range(1));
  ModelPc pc;
  pc.use_profile(profile);
  if (!pc.load(perspective)) {
    state.SkipWithError("the largest sample model does not load");
    return;
  }
  korvantise::enter_graphics(profile);
  korvantise::ViewState& v = program.view;
  // Latitude stays fixed while longitude steps 0.003 each frame, so no two timed frames draw the
  // same view.
  v.latitude = 0.35;
  for (auto _ : state) {
    v.longitude += 0.003;
    korvantise::build_view_matrix();
    korvantise::draw_frame(v.view_matrix, program.model.vertex_count, program.memory.scratch_floor,
                           program.model.stroke_count, program.model.stroke_list, program.model.screen_points,
                           v.draw_page, perspective);
    // Pages alternate 0, 1, 0, and so on, drawing into the one not last presented.
    v.draw_page = static_cast<int16_t>(v.draw_page ^ 1);
  }
  state.SetItemsProcessed(state.iterations() * program.model.stroke_count);
}
// Perspective on every profile, and once without it on profile 1.
BENCHMARK(BM_largest_model_frame)
    ->ArgNames({"profile", "perspective"})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({4, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

void BM_largest_model_load(benchmark::State& state) {
  ModelPc pc;
  pc.use_profile(1);
  for (auto _ : state) {
    // Each iteration loads the whole model again into the same machine and arena; items count its
    // vertices.
    if (!pc.load(1)) {
      state.SkipWithError("the largest sample model does not load");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * program.model.vertex_count);
}
BENCHMARK(BM_largest_model_load)->Unit(benchmark::kMillisecond);

}  // namespace
