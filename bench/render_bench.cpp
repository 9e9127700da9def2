// A 360-frame turntable of the largest sample model rendered to an animated
// GIF on each adapter, the way --render does it (the real program driven by
// its script, scan-out, 4:3 scaling, encoding), beside the same 360 frames
// drawn bare (projection, drawing, presentation) with no program around them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/main_cycle.h"
#include "core/state.h"
#include "display/mode.h"
#include "display/profile.h"
#include "host/scripted/render.h"
#include "model/loader.h"
#include "platform/dos/dos_memory.h"
#include "platform/machine/machine.h"
#include "view/frame.h"
#include "view/view.h"

namespace {

using korvantise::program;

constexpr int kTurntableFrames = 360;
// Indexed by the profile argument less one: 1 EGA, 2 CGA high, 3 CGA low, 4 Hercules.
constexpr host::RenderMode kModes[] = {host::RenderMode::ega, host::RenderMode::cga_high, host::RenderMode::cga_low,
                                       host::RenderMode::hercules};

std::string models_dir() { return std::string(KORV_SOURCE_DIR) + "/models"; }

void BM_turntable_360(benchmark::State& state) {
  // The process id in the name keeps runs made at the same time from writing into each other's
  // directory.
  const std::filesystem::path out_dir = std::filesystem::temp_directory_path() / ("korv-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(out_dir);
  host::HostOptions options;
  options.machine.drive_dir = models_dir();
  // The program is run with the model's bare name, found on the drive that is the models
  // directory.
  options.program_args = {"wave.3d"};
  options.render.out = (out_dir / "turntable.gif").string();
  options.render.mode = kModes[state.range(0) - 1];
  options.render.turntable_frames = kTurntableFrames;
  // run_render drives the program through this, which drops program_main's result.
  auto run_program = [](const std::vector<std::string>& args) { korvantise::program_main(args); };
  for (auto _ : state) {
    std::ostringstream out;
    std::ostringstream errors;
    // The first failing render ends the loop, with its error text as the reason.
    if (host::run_render(options, run_program, out, errors, nullptr) != 0) {
      state.SkipWithError(errors.str().c_str());
      break;
    }
  }
  // The counter holds the size of the last GIF written, before the directory is removed.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(options.render.out));
  std::filesystem::remove_all(out_dir);
  state.SetItemsProcessed(state.iterations() * kTurntableFrames);
}
// Two iterations only, as each renders and encodes all 360 frames.
BENCHMARK(BM_turntable_360)->ArgName("profile")->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->Iterations(2);

// The bare frames: the model loaded once, then 360 frames of one turn.
void BM_bare_frames_360(benchmark::State& state) {
  auto profile = static_cast<int16_t>(state.range(0));
  platform::MachineConfig config;
  config.drive_dir = models_dir();
  platform::Machine machine(config);
  platform::MachineScope scope(machine);
  korvantise::reset_program_state();
  korvantise::MemoryState& memory = program.memory;
  // The arena takes the free near heap but 600 bytes, its scratch space running from its start to
  // its end rounded down to an even address.
  memory.arena_size = static_cast<uint16_t>(platform::heap_free_bytes() - 600);
  memory.arena = memory.scratch_floor = platform::near_malloc(memory.arena_size);
  memory.scratch_top = static_cast<uint16_t>((memory.arena + memory.arena_size) & ~1u);
  memory.offscreen = platform::far_calloc(korvantise::kOffscreenWords, 2);
  korvantise::SpotTable spots{};
  spots[korvantise::kSpotFile] = korvantise::OptionSpot{17, 17, 3};
  korvantise::FileField field;
  // Eight bytes copy the seven letters and the closing NUL; the length byte says 7.
  std::memcpy(field.name(), "wave.3d", 8);
  field.bytes[0] = korvantise::FileField::kCapacity;
  field.bytes[1] = 7;
  korvantise::set_profile(profile);
  program.flags = korvantise::run_flags(profile);
  // Loaded once, with perspective on, before the timing starts.
  if (korvantise::load_model(field, spots, 1) != 0) {
    state.SkipWithError("the largest sample model does not load");
    return;
  }
  korvantise::enter_graphics(profile);
  korvantise::ViewState& v = program.view;
  for (auto _ : state) {
    for (int frame = 0; frame < kTurntableFrames; ++frame) {
      // 6.2832 / 360 is about 0.01745 radians a frame, so the 360 frames make one whole turn;
      // longitude keeps growing across iterations.
      v.longitude += 6.2832 / kTurntableFrames;
      korvantise::build_view_matrix();
      korvantise::draw_frame(v.view_matrix, program.model.vertex_count, program.memory.scratch_floor,
                             program.model.stroke_count, program.model.stroke_list, program.model.screen_points,
                             v.draw_page, 1);
      // Pages alternate each frame, as the viewing loop draws them.
      v.draw_page = static_cast<int16_t>(v.draw_page ^ 1);
    }
  }
  // Items are frames, 360 each iteration.
  state.SetItemsProcessed(state.iterations() * kTurntableFrames);
}
BENCHMARK(BM_bare_frames_360)->ArgName("profile")->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

}  // namespace
