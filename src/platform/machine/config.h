// What a machine is built with: the cards it carries, its mouse, its
// monitor's tint, the DOS memory free when the program starts, and where
// the program's standard output and its drive go on the host.  Plain data,
// read by the devices that are given it and by the hosts that fill it in.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/machine/file_translator.h"
#include "platform/shared/video_memory.h"

namespace platform {

// The adapter the detection service reports (its driver codes are in
// platform/dos/bios.h).
enum class Card { vga, ega, cga, hercules, none };
enum class MouseSetup { present, no_mouse, no_driver };
enum class MonoTint { white, green, amber };

// Free DOS memory when the program starts.  The program's 64 KB data
// segment is carved from it first; what is left is the far heap.
inline constexpr uint32_t kDefaultDosFreeBytes = 560'000;
// The most that fits between the program's data segment and the video memory.
inline constexpr uint32_t kMaxDosFreeBytes = kConventionalMemoryBytes - 0x10000;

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

}  // namespace platform
