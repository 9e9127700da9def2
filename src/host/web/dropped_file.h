// Files a visitor drops on the page, or picks with its file button, go onto
// the DOS drive: model files only, up to 1 MB.  Mesh files of other formats
// need the converter, which runs on the desktop, and are refused with a
// message that says so; a file the program cannot read as a model is still
// taken, and the program shows its own failure screen when it is loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host::web {

inline constexpr std::uint64_t kMaxDroppedBytes = 1024 * 1024;

enum class DropKind { model, mesh, too_large, unusable };

struct DropVerdict {
  DropKind kind = DropKind::unusable;
  std::string message;  // for the page; empty for a model that may go on the drive
};

// Judged by the name and the size alone, before the file is read.
DropVerdict judge_dropped_file(std::string_view name, std::uint64_t size_bytes);

// Writes the file into the drive directory under its own name, replacing a
// file of that name, through a temporary name so that the program never
// lists half a file.  False, with `error` set, when it cannot.
bool put_on_drive(const std::string& drive_dir, std::string_view name, const std::uint8_t* bytes,
                  std::size_t size, std::string& error);

}  // namespace host::web
