// DOS inside the machine: the drive the program's files come from (a host
// directory, with the translator that shows some host files as model
// files), the memory it hands out (a 64 KB data segment holding the
// program's static data, the near heap and the stack, and a far heap in
// the DOS memory left beyond it), and what it remembers of the program's
// files (the last error, and which file was opened last).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine/config.h"
#include "platform/machine/dos_names.h"
#include "platform/machine/file_translator.h"
#include "platform/shared/far_ptr.h"

namespace platform {

class Memory;

// DOS's memory manager.
class DosMemory {
 public:
  // The program's own static data and stack in its data segment; the near
  // heap lies between them.
  static constexpr uint16_t kStaticDataBytes = 4'440;
  static constexpr uint16_t kStackBytes = 4'096;
  static constexpr uint32_t kSegmentBytes = 0x10000;
  // The far heap starts right after the data segment.
  static constexpr uint16_t kFarHeapSegment = kDataSegment + 0x1000;

  // `free_bytes` of DOS memory (at most kMaxDosFreeBytes) when the program
  // starts; far blocks are cleared in `memory`.
  DosMemory(Memory& memory, uint32_t free_bytes);

  // Free memory left to the near heap.
  uint16_t heap_free() const { return near_free_; }
  // A near block, or 0 when it does not fit.
  uint16_t near_malloc(uint16_t bytes);
  // What a far block of `bytes` takes of DOS's free memory: whole
  // paragraphs, plus one for the arena header.
  static constexpr uint64_t far_block_bytes(uint64_t bytes) { return ((bytes + 15) / 16 + 1) * 16; }
  // A zero-filled far block, or a null pointer when DOS has no room.
  FarPtr far_calloc(uint32_t count, uint32_t size);

 private:
  Memory& memory_;
  uint16_t near_next_ = kStaticDataBytes;
  uint16_t near_free_ = 0;
  uint32_t far_free_ = 0;
  uint16_t far_next_segment_ = kFarHeapSegment;
};

// What DOS saw of the program's files, for a front end that names the file
// in use: the name last opened, whether a file operation failed since (a
// failed open included), and a count of these events, so that a front end
// notices each one.
struct FileHistory {
  std::string last_opened;
  bool failed_since = false;
  uint64_t events = 0;
};

class Dos {
 public:
  // The drive, its translator and the free memory as `config` gives them.
  Dos(Memory& memory, const MachineConfig& config);

  DosMemory& memory() { return memory_; }

  // The host directory that is the drive (empty: the process's current one).
  const std::string& drive_dir() const { return drive_dir_; }
  // Another host directory becomes the drive, as if a disk were changed.
  void set_drive_dir(std::string dir) { drive_dir_ = std::move(dir); }
  const FileTranslator* translator() const { return translator_.get(); }
  // The drive's directory as DOS sees it now.
  DosDirectory read_drive() const { return DosDirectory::read(drive_dir_, translator()); }
  // The file on the drive a program means by `dos_name` (see resolve_dos_file).
  std::optional<DosFile> resolve(std::string_view dos_name) const;

  // DOS's message for the last failed file operation (what strerror gives).
  const std::string& last_error() const { return last_error_; }
  void set_last_error(std::string message);
  // A translator's message in its place: written in the host's words and
  // often longer than a line, it is broken between words on the screen
  // (Console::write_stderr_broken) wherever a program prints it.
  void set_translation_error(std::string message);
  bool last_error_is_translation() const { return last_error_is_translation_; }

  const FileHistory& file_history() const { return file_history_; }
  void note_file_opened(std::string dos_name);

 private:
  DosMemory memory_;
  std::string drive_dir_;
  std::shared_ptr<const FileTranslator> translator_;
  std::string last_error_;
  bool last_error_is_translation_ = false;
  FileHistory file_history_;
};

}  // namespace platform
