// Files a visitor drops on the page, or picks with its file button, go onto
// the DOS drive: model files up to 1 MB as they are, and mesh files of other
// formats (up to 100 MB) through the page's converter, as a model file of
// the same name with the extension .3d.  A file the program cannot read as a
// model is still taken, and the program shows its own failure screen when it
// is loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host::web {

inline constexpr std::uint64_t kMaxDroppedBytes = 1024 * 1024;
inline constexpr std::uint64_t kMaxMeshBytes = 100 * 1024 * 1024;

// The numbers are the page script's too.
enum class DropKind { model = 0, mesh = 1, too_large = 2, unusable = 3 };

struct DropVerdict {
  DropKind kind = DropKind::unusable;
  std::string message;  // for the page; empty for a model or a mesh the page takes
};

// Judged by the name and the size alone, before the file is read.
DropVerdict judge_dropped_file(std::string_view name, std::uint64_t size_bytes);

// The name a converted mesh takes on the drive: "ship.obj" becomes "ship.3d".
std::string converted_model_name(std::string_view mesh_name);

// Writes the file into the drive directory under its own name, replacing a
// file of that name, through a temporary name so that the program never
// lists half a file.  False, with `error` set, when it cannot.
bool put_on_drive(const std::string& drive_dir, std::string_view name, const std::uint8_t* bytes,
                  std::size_t size, std::string& error);

}  // namespace host::web
