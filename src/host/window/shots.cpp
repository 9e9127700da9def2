/*
 * Finds a folder for pictures and writes each picture there under a new numbered name.
 * pictures_folder tries XDG_PICTURES_DIR, then the user-dirs.dirs file in the config folder, then
 * HOME/Pictures, and adds korvantise to whichever it picks. save_shot creates the folder and asks
 * free_stem for the first number whose .png, .gif and .txt names are all absent. It writes the
 * picture to a .part file and renames that to the final name only after the write succeeds.
 */
#include "host/window/shots.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "host/pictures/aspect.h"
#include "host/pictures/png.h"

namespace host::window {

namespace fs = std::filesystem;

namespace {

// Names run from korvantise-0001 to korvantise-9999, which keeps the number at four digits; once
// all are taken, free_stem returns nothing.
constexpr int kMostShots = 9999;

std::optional<std::string> set_value(const Environment& environment, const std::string& name) {
  std::optional<std::string> value = environment(name);
  // A variable that is set but empty counts as unset, so it falls through to the next choice.
  if (value && value->empty()) return std::nullopt;
  return value;
}

// The XDG_PICTURES_DIR line of user-dirs.dirs: "$HOME/..." or an absolute
// path, in double quotes, as xdg-user-dirs writes it.
std::optional<std::string> user_dirs_pictures(const std::string& config_dir, const std::string& home) {
  std::ifstream in(fs::path(config_dir) / "user-dirs.dirs");
  const std::string key = "XDG_PICTURES_DIR=\"";
  for (std::string line; std::getline(in, line);) {
    // The size check stops the opening quote from also counting as the closing one; for
    // XDG_PICTURES_DIR="$HOME/Shots" the value is $HOME/Shots and the result is home + "/Shots".
    if (line.compare(0, key.size(), key) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.compare(0, 5, "$HOME") == 0) return home + value.substr(5);
    // A relative value is skipped and the search goes on, so the first usable line wins.
    if (!value.empty() && value[0] == '/') return value;
  }
  return std::nullopt;
}

bool taken(const fs::path& path) {
  std::error_code error;
  // symlink_status makes a dangling link count as taken; a status error reads as absent.
  return fs::exists(fs::symlink_status(path, error));
}

std::optional<fs::path> free_name(const fs::path& folder, const std::string& taken_stem) {
  std::optional<std::string> stem = free_stem(folder.string(), taken_stem);
  if (!stem) return std::nullopt;
  return fs::path(*stem + ".png");
}

}  // namespace

std::optional<std::string> free_stem(const std::string& folder, const std::string& taken_stem) {
  for (int number = 1; number <= kMostShots; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "korvantise-%04d", number);
    const fs::path stem = fs::path(folder) / name;
    // taken_stem is compared as a whole path string, so it must be spelled the same way as folder
    // / name.
    if (stem.string() != taken_stem && !taken(stem.string() + ".png") && !taken(stem.string() + ".gif") && !taken(stem.string() + ".txt")) {
      return stem.string();
    }
  }
  return std::nullopt;
}

Environment process_environment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

std::optional<std::string> pictures_folder(const Environment& environment) {
  if (auto pictures = set_value(environment, "XDG_PICTURES_DIR")) return (fs::path(*pictures) / "korvantise").string();
  std::optional<std::string> home = set_value(environment, "HOME");
  if (!home) return std::nullopt;
  std::string config = set_value(environment, "XDG_CONFIG_HOME").value_or(*home + "/.config");
  std::string pictures = user_dirs_pictures(config, *home).value_or(*home + "/Pictures");
  return (fs::path(pictures) / "korvantise").string();
}

std::optional<std::string> save_shot(const std::string& folder, const platform::Image& native, std::string& error,
                                     const std::string& taken_stem) {
  std::error_code made;
  fs::create_directories(folder, made);
  if (made) {
    error = folder + ": " + made.message();
    return std::nullopt;
  }
  // The folder is made absolute so that its stems can match taken_stem.
  std::optional<fs::path> path = free_name(fs::absolute(folder, made), taken_stem);
  if (!path) {
    error = "no free picture name in " + folder;
    return std::nullopt;
  }
  fs::path partial = path->string() + ".part";
  if (!write_png(partial.string(), scale_picture(native, Aspect::four_by_three), error)) {
    // The failed .part file is removed, and `error` keeps write_png's message.
    fs::remove(partial, made);
    return std::nullopt;
  }
  fs::rename(partial, *path, made);
  if (made) {
    error = path->string() + ": " + made.message();
    fs::remove(partial, made);
    return std::nullopt;
  }
  return path->string();
}

}  // namespace host::window
