// The emulated PC: one object that owns every device, wires them to their
// ports and memory windows, and dispatches the software interrupts the
// program uses.  A test builds a fresh one in a line: `platform::Machine m;`
// and makes it the current machine with `platform::MachineScope use(m);`.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine/file_translator.h"
#include "platform/machine/image.h"
#include "platform/machine/memory.h"
#include "platform/shared/regs.h"

namespace platform {

class PortBus;
class ColorCard;
class HerculesCard;
class VideoBios;
class MouseDriver;
class Keyboard;
class Console;
class DosMemory;
class MemoryWindow;
class Machine;

// The adapter the detection service reports (its driver codes are in
// platform/dos/bios.h).
enum class Card { vga, ega, cga, hercules, none };
enum class MouseSetup { present, no_mouse, no_driver };
enum class MonoTint { white, green, amber };

// Free DOS memory when the program starts.  The program's 64 KB data
// segment is carved from it first; what is left is the far heap.
inline constexpr uint32_t kDefaultDosFreeBytes = 560'000;
// The most that fits between the program's data segment and the video memory.
inline constexpr uint32_t kMaxDosFreeBytes = 0xA0000 - 0x10000;

struct MachineConfig {
  uint32_t dos_free_bytes = kDefaultDosFreeBytes;
  Card card = Card::vga;
  MouseSetup mouse = MouseSetup::present;
  MonoTint mono_tint = MonoTint::white;
  // Lines the program writes on standard output and standard error appear on
  // the emulated screen and are also copied here as UTF-8 (null: dropped).
  std::ostream* stdout_copy = nullptr;
  std::ostream* stderr_copy = nullptr;
  // The host directory that is the DOS drive: find-first and open resolve
  // names against it (empty: the process's current directory).
  std::string drive_dir;
  // Host files shown in another form on the drive (null: none).
  std::shared_ptr<const FileTranslator> translator;
  // Display memory stores take the cards' fast path (the same bytes at
  // memory speed); off only to check it against the byte-by-byte path.
  bool fast_video_writes = true;
};

// Whether a picture of a text screen shows the mouse driver's pointer cell.
enum class PointerCell { drawn, left_out };

// What DOS saw of the program's files, for a front end that names the file
// in use: the name last opened, whether a file operation failed since (a
// failed open included), and a count of these events, so that a front end
// notices each one.
struct FileHistory {
  std::string last_opened;
  bool failed_since = false;
  uint64_t events = 0;
};

// What the program is waiting on when it asks the machine for input.
enum class InputRequest { mouse_state, mouse_motion, key };

// A front end (window or headless script).  The machine calls it whenever the
// program asks for input, so the host can feed the mouse and keyboard, wait
// for events, present the picture, or end the run with Machine::halt.
class Host {
 public:
  virtual ~Host() = default;
  virtual void on_input_request(Machine& machine, InputRequest what) = 0;
};

// Thrown by Machine::halt and caught by run_program: the DOS process ends, as
// with int 21h function 4Ch, wherever the program happens to be.
struct ProgramHalt {
  int status = 0;
};

class Machine {
 public:
  explicit Machine(MachineConfig config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const { return config_; }
  // Another host directory becomes the DOS drive, as if a disk were changed.
  void set_drive_dir(std::string dir) { config_.drive_dir = std::move(dir); }

  Memory& memory() { return memory_; }
  PortBus& ports() { return *ports_; }
  ColorCard& color_card() { return *color_card_; }
  HerculesCard& hercules() { return *hercules_; }
  VideoBios& video_bios() { return *video_bios_; }
  MouseDriver& mouse() { return *mouse_; }
  Keyboard& keyboard() { return *keyboard_; }
  Console& console() { return *console_; }
  DosMemory& dos_memory() { return *dos_memory_; }
  const ColorCard& color_card() const { return *color_card_; }
  const HerculesCard& hercules() const { return *hercules_; }
  const MouseDriver& mouse() const { return *mouse_; }

  // Software interrupt: 10h video BIOS, 33h mouse driver.
  void int86(uint8_t vector, Regs& regs);

  void set_host(Host* host) { host_ = host; }
  Host* host() const { return host_; }
  // Called by the devices whenever the program asks for input.
  void request_input(InputRequest what);

  [[noreturn]] void halt(int status);

  // The picture the machine shows now, at the mode's own resolution: the
  // Hercules card's while it is in graphics with the display on, else the
  // colour card's (with the mouse pointer drawn when the driver shows it).
  Image scanout(PointerCell pointer = PointerCell::drawn) const;
  // The colours scanout() can hold in the current mode (a palette for it).
  std::vector<Rgb> scanout_colors() const;
  // Grows whenever anything that scanout() depends on may have changed.  Not
  // const: asking takes the memory's "stored since" flags, which the
  // program's stores set at no more cost than one byte each.
  uint64_t picture_generation();
  void touch_picture() { ++picture_generation_; }
  // Called by the Hercules card when its configuration or mode changes
  // which card answers at B800h.
  void route_upper_page();

  // DOS's message for the last failed file operation (what strerror gives).
  const std::string& last_error() const { return last_error_; }
  void set_last_error(std::string message);

  const FileHistory& file_history() const { return file_history_; }
  void note_file_opened(std::string dos_name);

 private:
  MachineConfig config_;
  Memory memory_;
  std::unique_ptr<PortBus> ports_;
  std::unique_ptr<ColorCard> color_card_;
  std::unique_ptr<HerculesCard> hercules_;
  std::unique_ptr<VideoBios> video_bios_;
  std::unique_ptr<MouseDriver> mouse_;
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<DosMemory> dos_memory_;
  std::unique_ptr<MemoryWindow> upper_window_;
  std::string last_error_;
  FileHistory file_history_;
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
