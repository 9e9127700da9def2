#include "host/drive/installed_data.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "convert/convert.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// A directory of many thousand files is looked at only this far: the answer
// is wanted at start-up, and such a directory is not a folder of samples.
constexpr int kMaxEntriesLooked = 4096;

bool is_model_name(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.ends_with(".3d") || convert::reads_file_name(name);
}

}  // namespace

std::optional<std::string> installed_models_dir() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  const fs::path models = program.parent_path().parent_path() / "share" / "korvantise" / "models";
  if (!fs::is_directory(models, ec)) return std::nullopt;
  return models.string();
}

bool holds_a_model(const std::string& dir) {
  std::error_code ec;
  fs::directory_iterator entries(dir.empty() ? fs::path(".") : fs::path(dir), ec);
  int looked = 0;
  for (; !ec && entries != fs::directory_iterator() && looked < kMaxEntriesLooked; entries.increment(ec), ++looked) {
    if (entries->is_regular_file(ec) && is_model_name(entries->path().filename().string())) return true;
  }
  return false;
}

}  // namespace host
