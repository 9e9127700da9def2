/*
 * Decides, from a dropped file's name and size alone, whether the page takes it as a model file,
 * takes it as a mesh file to convert, or refuses it and why, and then writes the accepted bytes
 * into the drive directory. judge_dropped_file checks the name first, then the mesh extensions,
 * then the '3' rule for model files. converted_model_name gives the drive name for a converted
 * mesh. put_on_drive writes to a temporary file and then renames it into place.
 */
#include "host/web/dropped_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace host::web {

namespace {

// Extensions of the mesh formats the converter reads; those that begin
// with 3 would otherwise pass for model files.
constexpr std::array<std::string_view, 24> kMeshExtensions{
    "obj", "stl", "ply", "off", "gltf", "glb", "3ds", "3mf", "fbx", "dae", "blend", "x3d",
    "lwo", "lws", "ms3d", "md2", "md3", "md5mesh", "ac", "ase", "dxf", "smd", "b3d", "ogex"};

// Only ASCII A to Z are lowered; every other byte, including each byte of a UTF-8 letter, is kept
// as it is.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

std::string extension_of(std::string_view name) {
  const size_t dot = name.rfind('.');
  // A name with no dot has no extension, so its result is empty; for example "Ship.OBJ" gives
  // "obj" and "README" gives "".
  if (dot == std::string_view::npos || dot == 0) return "";
  return lower(name.substr(dot + 1));
}

bool is_mesh(const std::string& extension) {
  return std::find(kMeshExtensions.begin(), kMeshExtensions.end(), extension) != kMeshExtensions.end();
}

// A name the drive can hold as it is: no directory part, no control
// characters, and not hidden (the program's file list leaves hidden files out).
bool is_plain_name(std::string_view name) {
  // A leading dot is refused here because the program would hide such a file.
  if (name.empty() || name.size() > 255 || name.front() == '.') return false;
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}

DropVerdict refuse(DropKind kind, std::string message) { return {kind, std::move(message)}; }

}  // namespace

DropVerdict judge_dropped_file(std::string_view name, std::uint64_t size_bytes) {
  const std::string shown = "\"" + std::string(name) + "\"";
  // The name is checked before the size, so a badly named file is refused as unusable even when it
  // is also too large.
  if (!is_plain_name(name)) {
    return refuse(DropKind::unusable, shown + " cannot go on the DOS drive: give it a plain name that does not begin with a dot.");
  }
  const std::string extension = extension_of(name);
  if (is_mesh(extension)) {
    if (size_bytes > kMaxMeshBytes) {
      return refuse(DropKind::too_large, shown + " is larger than 100 MB: the page converts mesh files up to 100 MB.");
    }
    return {DropKind::mesh, ""};
  }
  // Any extension that starts with '3' counts as a model, so "cube.3D" (lowered to "3d") passes,
  // while a name with no extension is refused.
  if (extension.empty() || extension.front() != '3') {
    return refuse(DropKind::unusable, shown + " is not a model file: the page takes .3d model files.");
  }
  // The test is strict, so a file of exactly 1048576 bytes is still taken.
  if (size_bytes > kMaxDroppedBytes) {
    return refuse(DropKind::too_large, shown + " is larger than 1 MB: the page takes model files up to 1 MB.");
  }
  return {DropKind::model, ""};
}

std::string converted_model_name(std::string_view mesh_name) {
  const size_t dot = mesh_name.rfind('.');
  // Only the last extension is cut: "ship.obj" becomes "ship", "a.tar.gz" becomes "a.tar", and
  // "noext" is kept whole.
  std::string name(mesh_name.substr(0, dot == std::string_view::npos || dot == 0 ? mesh_name.size() : dot));
  return name.append(".3d");
}

bool put_on_drive(const std::string& drive_dir, std::string_view name, const std::uint8_t* bytes,
                  std::size_t size, std::string& error) {
  const std::string path = drive_dir + "/" + std::string(name);
  // The temporary name begins with a dot, so is_plain_name never lets a dropped file take that
  // name.
  const std::string part = drive_dir + "/.dropped.part";
  std::ofstream out(part, std::ios::binary | std::ios::trunc);
  if (size > 0) out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  out.close();
  // The stream is checked after close, so a failed open, write or final flush is caught before the
  // rename.
  if (!out) {
    std::remove(part.c_str());
    error = "\"" + std::string(name) + "\" could not be written to the DOS drive.";
    return false;
  }
  if (std::rename(part.c_str(), path.c_str()) != 0) {
    // errno is read before remove runs, so the message gives the rename's failure.
    error = "\"" + std::string(name) + "\" could not be put on the DOS drive: " + std::strerror(errno) + ".";
    std::remove(part.c_str());
    return false;
  }
  return true;
}

}  // namespace host::web
