// Arbitrary bytes as a model file, loaded under every profile and projection,
// then drawn at a spread of angles.  Whatever the bytes, the loader and the
// drawing must stay inside the arena (nothing else of the data segment
// changes, and no access is refused), every loaded model must project onto
// the picture area of its profile, and the program must never end except by
// "OUT OF MEMORY".  Of the rest of the emulated megabyte only the video
// windows, the BIOS's data area and the off-screen bitmap may change: the
// address sanitizer cannot see a stray write that stays inside it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "display/profile.h"
#include "model/arena.h"
#include "model/loader.h"
#include "platform/dos/dos_memory.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "platform/dos/pc.h"
#include "view/frame.h"
#include "view/view.h"

namespace {

using korvantise::program;

constexpr uint16_t kArenaBytes = 56'400;  // the default start-up's arena
constexpr uint32_t kOffscreenBytes = 2u * korvantise::kOffscreenWords;
// Where the video BIOS keeps the mode, the cursors and the active page.
constexpr uint32_t kBiosDataFirst = 0x400;
constexpr uint32_t kBiosDataEnd = 0x500;
constexpr uint32_t kDataSegmentFirst = uint32_t{platform::kDataSegment} << 4;
constexpr uint32_t kDataSegmentEnd = kDataSegmentFirst + 0x10000;

// Where lines may go: the picture area of each profile's drawing surface.
struct Surface {
  int16_t left, right, bottom;  // x in [left, right), y in [0, bottom)
};
constexpr Surface kSurfaces[5] = {{}, {160, 640, 350}, {0, 480, 200}, {0, 240, 200}, {176, 720, 348}};

int16_t g_profile = 1;
korvantise::DrawLine g_real_draw_line = nullptr;
bool g_draw_for_real = false;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "load_model_fuzz: %s (profile %d)\n", what, g_profile);
  std::abort();
}

bool on_surface(int16_t x, int16_t y) {
  const Surface& s = kSurfaces[g_profile];
  return x >= s.left && x < s.right && y >= 0 && y < s.bottom;
}

void checked_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t color, int16_t page) {
  if (!on_surface(x1, y1) || !on_surface(x2, y2)) fail("a line leaves the surface");
  if (g_draw_for_real) g_real_draw_line(x1, y1, x2, y2, color, page);
}

void no_present(int16_t) {}

class KeyHost : public platform::Host {
 public:
  void on_input_request(platform::Machine& machine, platform::InputRequest what) override {
    if (what != platform::InputRequest::key) fail("the loader asked for something other than a key");
    machine.keyboard().host_press(0x1C0D);
  }
};

struct World {
  World() : scope(machine) {
    char name[] = "/tmp/korv-fuzz-XXXXXX";
    if (!mkdtemp(name)) fail("no scratch directory");
    model_path = std::string(name) + "/model.3d";
    machine.set_host(&host);
    arena = platform::near_malloc(kArenaBytes);
    offscreen = platform::far_calloc(korvantise::kOffscreenWords, 2);
    spots[korvantise::kSpotFile] = korvantise::OptionSpot{17, 17, 3};
    // The file is named by its full path, so the fuzzer's own relative
    // paths keep working; the field holds up to 37 characters.
    std::memcpy(field.name(), model_path.c_str(), model_path.size() + 1);
    field.bytes[0] = korvantise::FileField::kCapacity;
    field.bytes[1] = static_cast<uint8_t>(model_path.size());
  }
  std::string model_path;
  platform::Machine machine;
  platform::MachineScope scope;
  KeyHost host;
  uint16_t arena = 0;
  platform::FarPtr offscreen{};
  korvantise::SpotTable spots{};
  korvantise::FileField field;
};

World& world() {
  static World w;
  return w;
}

void prepare(int16_t profile) {
  World& w = world();
  korvantise::reset_program_state();
  program.memory.arena = program.memory.scratch_floor = w.arena;
  program.memory.arena_size = kArenaBytes;
  program.memory.scratch_top = static_cast<uint16_t>((w.arena + kArenaBytes) & ~1u);
  program.memory.offscreen = w.offscreen;
  korvantise::set_profile(profile);
  program.flags = korvantise::run_flags(profile);
  g_profile = profile;
  g_real_draw_line = program.profile.draw_line;
  program.profile.draw_line = checked_line;
  program.profile.present_page = no_present;
}

void check_points() {
  const korvantise::ModelState& model = program.model;
  for (int32_t k = 1; k <= model.vertex_count; ++k) {
    uint16_t at = static_cast<uint16_t>(model.screen_points + 4 * k);
    if (!on_surface(platform::near_read16(at), platform::near_read16(static_cast<uint16_t>(at + 2))))
      fail("a point leaves the surface");
  }
}

// The first frame, then a spread of longitudes and latitudes, past the poles.
void draw_at_angles(int16_t perspective) {
  korvantise::ViewState& v = program.view;
  const korvantise::ModelState& model = program.model;
  for (int i = 0; i < 25; ++i) {
    v.longitude = i == 0 ? 0.003 : 0.29 * i;
    v.latitude = i == 0 ? 0.0 : -3.2 + 0.27 * i;
    korvantise::build_view_matrix();
    g_draw_for_real = i < 2;
    korvantise::draw_frame(v.view_matrix, model.vertex_count, program.memory.scratch_floor, model.stroke_count,
                           model.stroke_list, model.screen_points, 0, perspective);
    check_points();
  }
}

void run_one(int16_t profile, int16_t perspective) {
  prepare(profile);
  World& w = world();
  uint8_t* segment = platform::data_segment();
  static std::vector<uint8_t> before(0x10000);
  std::memcpy(before.data(), segment, before.size());
  int16_t result = 99;
  int status = platform::run_program(w.machine, [&] {
    result = korvantise::load_model(w.field, w.spots, perspective);
    if (result == 0) draw_at_angles(perspective);
  });
  if (status != 0 && status != 1) fail("the program ended in an unexpected way");
  if (result != 0 && result != -1 && status == 0) fail("load_model returned neither 0 nor -1");
  if (korvantise::program.arena_faults != 0) fail("an access outside the arena");
  size_t arena_end = size_t{w.arena} + kArenaBytes;
  if (std::memcmp(segment, before.data(), w.arena) != 0 ||
      std::memcmp(segment + arena_end, before.data() + arena_end, before.size() - arena_end) != 0)
    fail("a byte outside the arena changed");
}

// A byte range of the emulated RAM that may change.
struct Range {
  uint32_t first, end;
};

// Compares the RAM outside the ranges, which must be in increasing order.
void check_ram(const std::vector<uint8_t>& before, const Range (&writable)[3]) {
  const uint8_t* ram = world().machine.memory().ram();
  uint32_t at = 0;
  for (const Range& range : writable) {
    if (range.first < at) fail("the writable ranges overlap");
    if (std::memcmp(ram + at, before.data() + at, range.first - at) != 0) fail("a byte of the emulated RAM changed");
    at = range.end;
  }
  if (std::memcmp(ram + at, before.data() + at, platform::kRamBytes - at) != 0)
    fail("a byte of the emulated RAM changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = world();
  static std::vector<uint8_t> ram_before(platform::kRamBytes);
  static std::vector<uint8_t> rom_before(0x10000);
  std::memcpy(ram_before.data(), w.machine.memory().ram(), ram_before.size());
  std::memcpy(rom_before.data(), w.machine.memory().rom(), rom_before.size());
  {
    std::ofstream file(world().model_path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (int16_t profile = 1; profile <= 4; ++profile) {
    for (int16_t perspective = 0; perspective <= 1; ++perspective) run_one(profile, perspective);
  }
  uint32_t offscreen = platform::linear_address(w.offscreen.segment, w.offscreen.offset);
  const Range writable[3] = {
      {kBiosDataFirst, kBiosDataEnd}, {kDataSegmentFirst, kDataSegmentEnd}, {offscreen, offscreen + kOffscreenBytes}};
  check_ram(ram_before, writable);
  if (std::memcmp(w.machine.memory().rom(), rom_before.data(), rom_before.size()) != 0) fail("the ROM changed");
  return 0;
}
