// The emulated PC as wiring: one object that builds every device in order,
// hands each the narrow references it uses (port bus, memory, signals), maps
// their memory windows and dispatches the software interrupts the program
// uses.  A test builds a fresh one in a line: `platform::Machine m;` and
// makes it the current machine with `platform::MachineScope use(m);`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/machine/config.h"
#include "platform/machine/image.h"
#include "platform/machine/memory.h"
#include "platform/machine/signals.h"
#include "platform/shared/regs.h"

namespace platform {

class PortBus;
class ColorCard;
class HerculesCard;
class VideoBios;
class MouseDriver;
class Keyboard;
class Console;
class Dos;
class MemoryWindow;

// Whether a picture of a text screen shows the mouse driver's pointer cell.
enum class PointerCell { drawn, left_out };

class Machine final : public MachineSignals {
 public:
  explicit Machine(MachineConfig config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const { return config_; }

  Memory& memory() { return memory_; }
  PortBus& ports() { return *ports_; }
  ColorCard& color_card() { return *color_card_; }
  HerculesCard& hercules() { return *hercules_; }
  VideoBios& video_bios() { return *video_bios_; }
  MouseDriver& mouse() { return *mouse_; }
  Keyboard& keyboard() { return *keyboard_; }
  Console& console() { return *console_; }
  Dos& dos() { return *dos_; }
  const ColorCard& color_card() const { return *color_card_; }
  const HerculesCard& hercules() const { return *hercules_; }
  const MouseDriver& mouse() const { return *mouse_; }
  const Dos& dos() const { return *dos_; }

  // Software interrupt: 10h video BIOS, 33h mouse driver.
  void int86(uint8_t vector, Regs& regs);

  void set_host(Host* host) { host_ = host; }
  Host* host() const { return host_; }

  // The devices' signals, which hosts may also raise.
  void request_input(InputRequest what) override;
  bool has_host() const override { return host_ != nullptr; }
  [[noreturn]] void halt(int status) override;
  void touch_picture() override { ++picture_generation_; }

  // The picture the machine shows now, at the mode's own resolution: the
  // Hercules card's while it is in graphics with the display on, else the
  // colour card's (with the mouse pointer drawn when the driver shows it).
  Image scanout(PointerCell pointer = PointerCell::drawn) const;
  // The colours scanout() can hold in the current mode (a palette for it).
  std::vector<Rgb> scanout_colors() const;
  // Whether the monitor shows a graphics mode (on either card), not text.
  bool shows_graphics() const;
  // Grows whenever anything that scanout() depends on may have changed.  Not
  // const: asking takes the memory's "stored since" flags, which the
  // program's stores set at no more cost than one byte each.
  uint64_t picture_generation();

 private:
  void map_video_memory();
  // Points B800h at the card that answers there now.
  void route_upper_page();

  MachineConfig config_;
  Memory memory_;
  std::unique_ptr<PortBus> ports_;
  std::unique_ptr<ColorCard> color_card_;
  std::unique_ptr<HerculesCard> hercules_;
  std::unique_ptr<VideoBios> video_bios_;
  std::unique_ptr<MouseDriver> mouse_;
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<Dos> dos_;
  std::unique_ptr<MemoryWindow> upper_window_;
  Host* host_ = nullptr;
  uint64_t picture_generation_ = 0;
};

namespace detail {
// Set only by MachineScope.  Inline reads of it keep the program's port and
// memory calls, made for every pixel, free of a call to find the machine.
inline Machine* current = nullptr;
}  // namespace detail

// The machine the program's platform calls go to.
inline Machine& current_machine() { return *detail::current; }
inline bool has_current_machine() { return detail::current != nullptr; }

class MachineScope {
 public:
  explicit MachineScope(Machine& machine);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

// Runs the program's entry on the machine (made current for the duration)
// and returns its exit status: 0 if the entry returns, else the halt status.
int run_program(Machine& machine, const std::function<void()>& entry);

}  // namespace platform
