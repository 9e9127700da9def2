/*
 * Sets up DOS's memory from the configured free bytes and hands out memory by bumping pointers:
 * near blocks from an offset in the data segment, zero-filled far blocks from a segment past it.
 * Dos keeps the drive directory, the translator and the record of file events; every error and
 * every open adds one to the event count.
 */
#include "platform/machine/dos_state.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/machine/memory.h"

namespace platform {

DosMemory::DosMemory(Memory& memory, uint32_t free_bytes) : memory_(memory) {
  uint32_t total = std::min(free_bytes, kMaxDosFreeBytes);
  uint32_t segment = std::min<uint32_t>(total, kSegmentBytes);
  uint32_t fixed = kStaticDataBytes + kStackBytes;
  // The near heap is what remains of at most 64 KB after static data and stack: 65536 - 8536 =
  // 57000 bytes.
  near_free_ = static_cast<uint16_t>(segment > fixed ? segment - fixed : 0);
  far_free_ = total > kSegmentBytes ? total - kSegmentBytes : 0;
}

uint16_t DosMemory::near_malloc(uint16_t bytes) {
  if (bytes == 0 || bytes > near_free_) return 0;
  uint16_t block = near_next_;
  near_next_ = static_cast<uint16_t>(near_next_ + bytes);
  near_free_ = static_cast<uint16_t>(near_free_ - bytes);
  return block;
}

FarPtr DosMemory::far_calloc(uint32_t count, uint32_t size) {
  uint64_t bytes = static_cast<uint64_t>(count) * size;
  // For 100 bytes: 7 whole paragraphs plus 1 for the header makes 8 paragraphs, 128 bytes.
  const uint64_t paragraphs = far_block_bytes(bytes) / 16;
  if (bytes == 0 || paragraphs * 16 > far_free_) return {};
  // The data begins one paragraph past the header, at offset 0.
  FarPtr block{static_cast<uint16_t>(far_next_segment_ + 1), 0};
  std::memset(memory_.ram() + linear_address(block.segment, 0), 0, static_cast<size_t>(bytes));
  far_next_segment_ = static_cast<uint16_t>(far_next_segment_ + paragraphs);
  far_free_ -= static_cast<uint32_t>(paragraphs * 16);
  return block;
}

Dos::Dos(Memory& memory, const MachineConfig& config)
    : memory_(memory, config.dos_free_bytes), drive_dir_(config.drive_dir), translator_(config.translator) {}

std::optional<DosFile> Dos::resolve(std::string_view dos_name) const {
  return resolve_dos_file(drive_dir_, translator(), dos_name);
}

void Dos::set_last_error(std::string message) {
  last_error_ = std::move(message);
  last_error_is_translation_ = false;
  file_history_.failed_since = true;
  ++file_history_.events;
}

void Dos::set_translation_error(std::string message) {
  set_last_error(std::move(message));
  // This must follow set_last_error, which clears the flag.
  last_error_is_translation_ = true;
}

void Dos::note_file_opened(std::string dos_name) {
  file_history_.last_opened = std::move(dos_name);
  file_history_.failed_since = false;
  ++file_history_.events;
}

}  // namespace platform
