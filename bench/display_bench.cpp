// Drawing and presenting a frame on each display profile, and one scan-out
// of each video mode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/state.h"
#include "display/line_walk.h"
#include "display/mode.h"
#include "display/profile.h"
#include "platform/dos/bios.h"
#include "platform/dos/dos_memory.h"
#include "platform/machine/color_card.h"
#include "platform/machine/machine.h"
#include "platform/dos/pc.h"

namespace {

using korvantise::program;

struct Stroke {
  int16_t x1, y1, x2, y2, color;
};

// A machine made current with fresh program state and the CGA bitmap.
struct BenchPc {
  platform::Machine machine;
  platform::MachineScope scope{machine};
  explicit BenchPc(platform::MachineConfig config = {}) : machine(config) {
    korvantise::reset_program_state();
    program.memory.offscreen = platform::far_calloc(korvantise::kOffscreenWords, 2);
  }
};

// Strokes spread over the profile's drawing area, as a model's would be.
std::vector<Stroke> strokes_for_profile(int count) {
  const korvantise::DisplayProfile& p = program.profile;
  int16_t half_width = static_cast<int16_t>(p.view_width / 2);
  int16_t half_height = static_cast<int16_t>(p.center_y - 1);
  uint32_t seed = 12345;
  auto next = [&](int16_t span) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int16_t>(static_cast<int32_t>((seed >> 16) % (2u * span + 1)) - span);
  };
  std::vector<Stroke> strokes;
  for (int i = 0; i < count; ++i) {
    Stroke s{};
    s.x1 = static_cast<int16_t>(p.center_x + next(half_width));
    s.y1 = static_cast<int16_t>(p.center_y + next(half_height));
    s.x2 = static_cast<int16_t>(s.x1 + next(60));
    s.y2 = static_cast<int16_t>(s.y1 + next(40));
    s.x2 = std::clamp<int16_t>(s.x2, static_cast<int16_t>(p.center_x - half_width), static_cast<int16_t>(p.center_x + half_width));
    s.y2 = std::clamp<int16_t>(s.y2, 0, static_cast<int16_t>(2 * p.center_y - 1));
    s.color = p.color_of(static_cast<int16_t>(1 + i % 15));
    strokes.push_back(s);
  }
  return strokes;
}

// fast 0: the cards store byte by byte, as before their fast path.
void BM_frame(benchmark::State& state) {
  auto profile = static_cast<int16_t>(state.range(0));
  platform::MachineConfig config;
  config.fast_video_writes = state.range(2) != 0;
  BenchPc pc(config);
  korvantise::set_profile(profile);
  korvantise::enter_graphics(profile);
  std::vector<Stroke> strokes = strokes_for_profile(static_cast<int>(state.range(1)));
  int16_t page = 0;
  for (auto _ : state) {
    for (const Stroke& s : strokes) program.profile.draw_line(s.x1, s.y1, s.x2, s.y2, s.color, page);
    program.profile.present_page(page);
    page = static_cast<int16_t>(page ^ 1);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(strokes.size()));
}
BENCHMARK(BM_frame)
    ->ArgNames({"profile", "lines", "fast"})
    ->ArgsProduct({{1, 2, 3, 4}, {3000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same 3,000 lines through the same walk into a plain buffer of one
// byte a pixel: what the emulated EGA/VGA frame above costs beyond the
// drawing itself is the emulated card and memory.
struct BytePixels {
  std::vector<uint8_t>& pixels;
  uint8_t color = 0;
  int32_t at = 0;
  int32_t width() const { return 640; }
  int32_t height() const { return 350; }
  void start(int16_t x, int16_t y) { at = 640 * y + x; }
  void right() { ++at; }
  void row(bool up) { at += up ? -640 : 640; }
  void plot() const { pixels[static_cast<size_t>(at)] |= color; }
};

void BM_frame_plain_buffer(benchmark::State& state) {
  BenchPc pc;
  korvantise::set_profile(1);
  std::vector<Stroke> strokes = strokes_for_profile(static_cast<int>(state.range(0)));
  std::vector<uint8_t> pixels(640 * 350, 0);
  for (auto _ : state) {
    for (const Stroke& s : strokes) {
      BytePixels surface{pixels, static_cast<uint8_t>(s.color)};
      korvantise::walk_line(surface, s.x1, s.y1, s.x2, s.y2);
    }
    benchmark::DoNotOptimize(pixels.data());
    std::fill(pixels.begin() + 0, pixels.end(), uint8_t{0});
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(strokes.size()));
}
BENCHMARK(BM_frame_plain_buffer)->ArgName("lines")->Arg(3000)->Unit(benchmark::kMillisecond);

// The floor under BM_frame on EGA/VGA: the same lines, each pixel a latch
// load and a store made straight into the card's planes, inline, with one
// map-mask OUT a line for its colour.  No memory map, no call across to the
// machine, none of the program's other OUTs, no page clear: what is left
// above this in BM_frame is the program's own way of reaching the card.
struct PlaneStores {
  platform::EgaPlanes& planes;
  uint16_t address = 0;
  uint8_t mask = 0x80;
  int32_t width() const { return 640; }
  int32_t height() const { return 350; }
  void start(int16_t x, int16_t y) {
    address = static_cast<uint16_t>(80 * y + x / 8);
    mask = static_cast<uint8_t>(0x80 >> (x & 7));
  }
  void right() {
    mask = static_cast<uint8_t>((mask >> 1) | (mask << 7));
    if (mask == 0x80) address = static_cast<uint16_t>(address + 1);
  }
  void row(bool up) { address = static_cast<uint16_t>(up ? address - 80 : address + 80); }
  void plot() {
    planes.read(address);
    planes.write(address, mask);
  }
};

void BM_frame_plane_stores(benchmark::State& state) {
  BenchPc pc;
  korvantise::set_profile(1);
  korvantise::enter_graphics(1);
  std::vector<Stroke> strokes = strokes_for_profile(static_cast<int>(state.range(0)));
  platform::outpw(0x3CE, 0x1003);  // OR with the latches, as the program's lines
  for (auto _ : state) {
    for (const Stroke& s : strokes) {
      platform::outpw(0x3C4, static_cast<uint16_t>(((s.color & 0x0F) << 8) | 0x02));
      PlaneStores surface{pc.machine.color_card().planes()};
      korvantise::walk_line(surface, s.x1, s.y1, s.x2, s.y2);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(strokes.size()));
}
BENCHMARK(BM_frame_plane_stores)->ArgName("lines")->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_scanout(benchmark::State& state) {
  auto profile = static_cast<int16_t>(state.range(0));
  BenchPc pc;
  if (profile != 0) korvantise::enter_graphics(profile);
  for (auto _ : state) benchmark::DoNotOptimize(pc.machine.scanout());
}
// 0: the boot text mode 03h; 1: mode 10h; 2: 06h; 3: 04h; 4: Hercules graphics.
BENCHMARK(BM_scanout)->ArgName("profile")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
