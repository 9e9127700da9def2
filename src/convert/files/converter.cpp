#include "convert/files/converter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "convert/core/budget.h"
#include "convert/core/frame.h"
#include "convert/files/declared_counts.h"
#include "convert/files/scene_reader.h"

namespace convert {

namespace {

// Assimp's messages for a missing file or an unknown format are said
// plainly here first.
std::optional<std::string> unreadable(const std::string& path) {
  std::error_code ec;
  std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec && ec.value() != ENOENT) return ec.message();  // a link loop, say
  if (ec || !std::filesystem::exists(status)) return std::string(std::strerror(ENOENT));
  if (std::filesystem::is_directory(status)) return std::string("is a directory");
  // A FIFO or a device would be waited on, or read for ever.
  if (!std::filesystem::is_regular_file(status)) return std::string("is not a regular file");
  if (extension_of(path) == "3d") return std::string("is a model file already; the viewer reads it as it is");
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string(std::strerror(EACCES));
  return std::nullopt;
}

// Some of Assimp's messages, said in the user's words.
void say_plainly(std::string& error) {
  auto says = [&error](const char* text) { return error.find(text) != std::string::npos; };
  if (says("No suitable reader found")) error = "not a mesh format the converter reads";
  else if (says("contains no faces") || says("mNumMeshes is 0")) error = "nothing to draw";
  else if (says("STL storage representation")) error = "truncated or damaged: not a whole STL file";
}

uint32_t arena_of(const ConvertOptions& options) {
  return options.arena_bytes ? options.arena_bytes : default_arena_bytes();
}

}  // namespace

// A file that gives nothing to draw is named, so that the viewer's message
// says which file of the drive it was.
void name_empty_file(std::string& error, const std::string& path) {
  if (error == "nothing to draw") error += " in " + std::filesystem::path(path).filename().string();
}

std::optional<Conversion> convert_file(const std::string& path, const ConvertOptions& options, std::string& error) {
  if (auto problem = unreadable(path)) {
    error = *problem;
    return std::nullopt;
  }
  if (auto problem = check_declared_counts_of_file(path)) {
    error = *problem;
    return std::nullopt;
  }
  std::string warning;
  std::optional<Mesh> mesh = read_scene_file(path, error, &warning, arena_of(options));
  std::optional<Conversion> conversion;
  if (mesh) conversion = convert_mesh(std::move(*mesh), options, error);
  else say_plainly(error);
  if (!conversion) name_empty_file(error, path);
  else conversion->warning = warning;
  return conversion;
}

std::optional<Conversion> convert_memory(const void* data, size_t size, const std::string& hint,
                                         const ConvertOptions& options, std::string& error) {
  if (auto problem = check_declared_counts({static_cast<const char*>(data), size}, hint)) {
    error = *problem;
    return std::nullopt;
  }
  std::optional<Mesh> mesh = read_scene_memory(data, size, hint, error, arena_of(options));
  if (!mesh) {
    say_plainly(error);
    return std::nullopt;
  }
  return convert_mesh(std::move(*mesh), options, error);
}

}  // namespace convert
