/*
 * Limits Assimp's file access to the model and to files under the model's directory. Exists and
 * Open both go through allowed, which takes off the model-directory prefix the reader adds and
 * refuses names that were absolute. It then checks that the resolved path lies below the resolved
 * directory. The first refused name is kept for the error message.
 */
#include "convert/contained_io.h"

#include <algorithm>
#include <system_error>

namespace convert {

namespace {

// The path with every link and "..", resolved as far as the path exists.
std::filesystem::path resolved(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::weakly_canonical(path, ec);
  // If weakly_canonical fails, fall back to the absolute path with its ".." removed by text alone.
  return ec ? std::filesystem::absolute(path, ec).lexically_normal() : full;
}

}  // namespace

bool lies_within(const std::filesystem::path& directory, const std::filesystem::path& file) {
  const std::filesystem::path top = resolved(directory.empty() ? std::filesystem::path(".") : directory);
  const std::filesystem::path full = resolved(file);
  const auto [end, at] = std::mismatch(top.begin(), top.end(), full.begin(), full.end());
  // Every part of top must begin full, and full needs one more part. With top /a/b, the path
  // /a/b/c.obj passes, while /a/bc and /a/b itself fail.
  return end == top.end() && at != full.end();
}

ContainedIOSystem::ContainedIOSystem(const std::string& model_path) : model_path_(model_path) {
  const size_t slash = model_path.rfind('/');
  // For example, "models/car.obj" gives "models/" and "car.obj" gives an empty prefix.
  model_prefix_ = slash == std::string::npos ? std::string() : model_path.substr(0, slash + 1);
  directory_ = resolved(std::filesystem::path(model_path).parent_path().empty()
                            ? std::filesystem::path(".")
                            : std::filesystem::path(model_path).parent_path());
}

bool ContainedIOSystem::inside(const std::string& file) const { return lies_within(directory_, file); }

// A reader joins the model's directory and the name the model gives, so an
// absolute name arrives as "dir//etc/passwd".
bool ContainedIOSystem::allowed(const char* file) const {
  const std::string name = file ? file : "";
  const std::string given = name.starts_with(model_prefix_) ? name.substr(model_prefix_.size()) : name;
  // The model file itself passes even if it does not resolve inside.
  if (name == model_path_ || (!given.starts_with('/') && inside(name))) return true;
  // Later refusals leave the first name in place.
  if (refused_.empty()) refused_ = given.empty() ? "(no name)" : given;
  return false;
}

bool ContainedIOSystem::Exists(const char* file) const { return allowed(file) && DefaultIOSystem::Exists(file); }

Assimp::IOStream* ContainedIOSystem::Open(const char* file, const char* mode) {
  if (!allowed(file)) return nullptr;
  return DefaultIOSystem::Open(file, mode);
}

}  // namespace convert
