#include "app/main_cycle.h"

#include <algorithm>
#include <cstring>

#include "core/fatal.h"
#include "core/state.h"
#include "display/profile.h"
#include "model/loader.h"
#include "platform/dos/conio.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/mouse.h"
#include "platform/dos/pc.h"
#include "ui/options.h"
#include "view/view.h"

namespace korvantise {

namespace {

// Segment half of interrupt vector 33h.
constexpr uint16_t kMouseVectorSegment = 0x00CE;

// A longer name is cut to the field's capacity; the host refuses such
// names before the program starts, since a cut name opens another file.
void take_file_name(const std::vector<std::string>& args, FileField& file_field) {
  file_field.bytes[0] = FileField::kCapacity;
  file_field.bytes[1] = 0;
  if (args.empty()) return;
  const size_t length = std::min<size_t>(args.front().size(), FileField::kCapacity);
  std::memcpy(file_field.name(), args.front().data(), length);
  file_field.name()[length] = '\0';
  file_field.bytes[1] = static_cast<uint8_t>(length);
}

// The top of a block that ends the data segment would be the near address
// 10000h, which wraps to 0; the stack then starts one word lower.
uint16_t arena_top(uint16_t floor, uint16_t size) {
  const uint32_t end = std::min<uint32_t>(uint32_t{floor} + size, 0xFFFF);
  return static_cast<uint16_t>(end & ~uint32_t{1});
}

void take_memory() {
  MemoryState& memory = program.memory;
  memory.arena_size = static_cast<uint16_t>(platform::heap_free_bytes() - kHeapReserveBytes);
  memory.arena = platform::near_malloc(memory.arena_size);
  memory.scratch_floor = memory.arena;
  if (memory.arena == 0) fatal("MEMORY ALLOCATION FAILED");
  memory.scratch_top = arena_top(memory.scratch_floor, memory.arena_size);
  memory.offscreen = platform::far_calloc(kOffscreenWords, 2);
  if (memory.offscreen.is_null()) fatal("NOT ENOUGH MEMORY");
}

// A zero vector segment means no driver is loaded: calling it would crash.
void check_mouse() {
  const bool driver = platform::peekw(0x0000, kMouseVectorSegment) != 0;
  const int16_t status = driver ? platform::mouse_reset() : int16_t{0};
  if (status == 0) fatal("MOUSE NOT FOUND");
}

[[noreturn]] void exit_program() {
  platform::mouse_hide();
  platform::clrscr();
  platform::dos_exit(0);
}

// Polls clicks until SHOW; FILE runs the picker, EXIT ends the program.
void poll_until_show(Options& options, SpotTable& spots, FileField& file_field) {
  for (;;) {
    switch (pick_option(spots, options)) {
      case kSpotFile: choose_file(options, spots, file_field); break;
      case kSpotExit: exit_program();
      case kSpotShow: return;
      default: break;
    }
  }
}

void ask_for_file_name() {
  platform::clrscr();
  platform::std_puts("Data file name needed. Press any key...");
  platform::getch();
}

void viewing_run(const Options& options, const SpotTable& spots, FileField& file_field) {
  const int16_t perspective = options[2] == kSpotPerspective ? 1 : 0;
  const int16_t adapter = options[1];
  set_profile(adapter);
  program.flags = run_flags(adapter);
  if (load_model(file_field, spots, perspective) != 0) {
    file_field.bytes[1] = 0;
    return;
  }
  program.view.draw_page = 0;
  enter_graphics(adapter);
  run_view(perspective);
  leave_graphics(adapter);
}

}  // namespace

void program_main(const std::vector<std::string>& args) {
  // What the C start-up does before main: static data starts at zero, so a
  // host may run the program again (a render runs it once per adapter).
  reset_program_state();
  Options options{};
  SpotTable spots{};
  FileField file_field{};
  take_file_name(args, file_field);
  take_memory();
  default_options(options);
  for (;;) {
    check_mouse();
    options_screen(options, spots, file_field);
    platform::mouse_show();
    poll_until_show(options, spots, file_field);
    options[static_cast<size_t>(spots[kSpotShow].group)] = 0;
    platform::mouse_hide();
    if (file_field.length() == 0) {
      ask_for_file_name();
      continue;
    }
    viewing_run(options, spots, file_field);
  }
}

}  // namespace korvantise
