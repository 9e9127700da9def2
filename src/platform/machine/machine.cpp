#include "platform/machine/machine.h"

#include <utility>

#include "platform/machine/color_card.h"
#include "platform/machine/console.h"
#include "platform/machine/dos_state.h"
#include "platform/machine/hercules.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/memory.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/ports.h"
#include "platform/machine/video_bios.h"
#include "platform/shared/text_screen.h"
#include "platform/shared/video_memory.h"

namespace platform {

namespace {

// B800h belongs to the colour card, except while the Hercules card has its
// second page enabled and is in graphics mode: the two cards share that
// window on a machine that carries both.
class UpperVideoWindow : public MemoryWindow {
 public:
  UpperVideoWindow(ColorCard& color, HerculesCard& hercules) : color_(color), hercules_(hercules) {}
  uint8_t read(uint32_t address) override {
    return hercules_.owns_upper_page() ? hercules_.read(address) : color_.read(address);
  }
  void write(uint32_t address, uint8_t value) override {
    if (hercules_.owns_upper_page()) hercules_.write(address, value);
    else color_.write(address, value);
  }
  void write16(uint32_t address, uint16_t value) override {
    if (hercules_.owns_upper_page()) hercules_.write16(address, value);
    else color_.write16(address, value);
  }

 private:
  ColorCard& color_;
  HerculesCard& hercules_;
};

}  // namespace

// The devices are built in the order they need one another: the cards
// first, wired to their memory windows, so that the BIOS can set up the
// boot screen and the console can read it.
Machine::Machine(MachineConfig config)
    : config_(std::move(config)),
      ports_(std::make_unique<PortBus>()),
      color_card_(std::make_unique<ColorCard>(*ports_, *this, config_.fast_video_writes)),
      hercules_(std::make_unique<HerculesCard>(*ports_, *this, [this] { route_upper_page(); },
                                               config_.fast_video_writes)) {
  map_video_memory();
  video_bios_ = std::make_unique<VideoBios>(memory_, *ports_, *color_card_);
  mouse_ = std::make_unique<MouseDriver>(*this, config_.mouse);
  keyboard_ = std::make_unique<Keyboard>(*this);
  console_ = std::make_unique<Console>(memory_, *keyboard_, ConsoleCopies{config_.stdout_copy, config_.stderr_copy});
  dos_ = std::make_unique<Dos>(memory_, config_);

  // Vector 33h: the driver's entry point, or nothing when no driver is loaded.
  uint16_t mouse_segment = config_.mouse == MouseSetup::no_driver ? 0 : MouseDriver::kDriverSegment;
  memory_.write16(0x33 * 4, 0x0000);
  memory_.write16(0x33 * 4 + 2, mouse_segment);
}

// The Hercules card's first page at B000h; B800h shared as UpperVideoWindow
// says.
void Machine::map_video_memory() {
  memory_.map(kPlaneWindowBase, kPlaneWindowBytes, color_card_.get());
  memory_.map_planes(&color_card_->planes());
  memory_.map(kHercMemoryBase, kHercPageBytes, hercules_.get());
  upper_window_ = std::make_unique<UpperVideoWindow>(*color_card_, *hercules_);
  memory_.map(kColorTextBase, kColorTextBytes, upper_window_.get());
  if (config_.fast_video_writes) {
    memory_.map_direct(kHercMemoryBase, kHercPageBytes, hercules_->memory());
    route_upper_page();
  }
}

Machine::~Machine() = default;

void Machine::int86(uint8_t vector, Regs& regs) {
  switch (vector) {
    case 0x10: video_bios_->call(regs); break;
    case 0x33:
      // With no driver the vector is empty; a call would crash a real PC, so
      // the program never makes one, and here it does nothing.
      if (memory_.read16(0x33 * 4 + 2) != 0) mouse_->call(regs);
      break;
    default: break;
  }
}

void Machine::request_input(InputRequest what) {
  if (host_) host_->on_input_request(*this, what);
}

void Machine::halt(int status) { throw ProgramHalt{status}; }

bool Machine::shows_graphics() const { return hercules_->shows_graphics() || !color_card_->text_mode(); }

Image Machine::scanout(PointerCell pointer_cell) const {
  if (hercules_->shows_graphics()) return hercules_->scanout(config_.mono_tint);
  std::optional<TextCell> pointer;
  if (mouse_->pointer_shown() && pointer_cell == PointerCell::drawn) {
    pointer = TextCell{.column = cell_of_mouse_pixel(mouse_->x()) - 1, .row = cell_of_mouse_pixel(mouse_->y()) - 1};
  }
  return color_card_->scanout(pointer);
}

std::vector<Rgb> Machine::scanout_colors() const {
  if (hercules_->shows_graphics()) return {Rgb{}, HerculesCard::lit_color(config_.mono_tint)};
  return color_card_->scanout_colors();
}

MachineScope::MachineScope(Machine& machine) : previous_(detail::current) { detail::current = &machine; }
MachineScope::~MachineScope() { detail::current = previous_; }

uint64_t Machine::picture_generation() {
  // Both flags are taken, not one of them: each says "since the last call".
  const bool planes = color_card_->planes().take_stored();
  const bool direct = memory_.take_direct_stored();
  if (planes || direct) ++picture_generation_;
  return picture_generation_;
}

// With the fast path the bytes behind B800h are stored to directly, so the
// window follows the card that owns it; without it UpperVideoWindow asks on
// every access.
void Machine::route_upper_page() {
  if (!config_.fast_video_writes) return;
  uint8_t* bytes = hercules_->owns_upper_page() ? hercules_->memory() + kHercPageBytes : color_card_->text_memory();
  memory_.map_direct(kColorTextBase, kColorTextBytes, bytes);
}

int run_program(Machine& machine, const std::function<void()>& entry) {
  MachineScope scope(machine);
  try {
    entry();
  } catch (const ProgramHalt& halt) {
    return halt.status;
  }
  return 0;
}

}  // namespace platform
