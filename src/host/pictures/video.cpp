/*
 * Writes .mp4 and .webm files through an encoder in a shared module found beside the program and
 * loaded with dlopen once per process. prepare checks that the module file exists and starts a
 * background check of whether it can encode the named file; open waits for that answer, makes the
 * encoder and opens it on a descriptor. Each add turns a native picture into palette indices on
 * the scaled canvas and sends the palette only when it changed. repeat sends the last frame again,
 * and close ends the encoder.
 */
#include "host/pictures/video.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <future>
#include <string_view>

#include "host/pictures/gif.h"

namespace host {

namespace {

constexpr char kModuleName[] = "korvantise-video.so";

bool ends_in(const std::string& path, std::string_view lower_end) {
  if (path.size() < lower_end.size()) return false;
  return std::equal(lower_end.begin(), lower_end.end(), path.end() - static_cast<std::ptrdiff_t>(lower_end.size()),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

struct Module {
  MakeVideoEncoder make = nullptr;
  MissingVideoEncoder missing = nullptr;
  std::string problem;  // why it could not be loaded
};

// The module beside the program (a build directory) or in lib/korvantise
// beside its bin/ (an installed one, under any prefix); or why there is none.
std::optional<std::filesystem::path> module_path(std::string& problem) {
  std::error_code ec;
  // On failure ec is set and the path is empty, whose parent is empty too, so both candidates
  // become relative paths.
  const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  const std::filesystem::path places[] = {bin / kModuleName, (bin / ".." / "lib" / "korvantise" / kModuleName)};
  for (const std::filesystem::path& path : places) {
    if (std::filesystem::exists(path, ec)) return path;
  }
  // Both places are named, the second normalised so that its ".." does not show.
  problem = std::string("korvantise's video module is not installed (no ") + places[0].string() + " nor " +
            places[1].lexically_normal().string() + ")";
  return std::nullopt;
}

// The module, loaded once and kept for the life of the process.
const Module& module() {
  // A function-local static is initialised once even across threads, so prepare's background check
  // and later calls share one load; the handle is never closed.
  static const Module loaded = [] {
    Module m;
    const std::optional<std::filesystem::path> path = module_path(m.problem);
    if (!path) return m;
    void* handle = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = ::dlerror();
      m.problem = std::string("korvantise's video module does not load: ") + (why ? why : path->string());
      return m;
    }
    m.make = reinterpret_cast<MakeVideoEncoder>(::dlsym(handle, kMakeVideoEncoder));
    m.missing = reinterpret_cast<MissingVideoEncoder>(::dlsym(handle, kMissingVideoEncoder));
    // A module lacking either entry point is reported here, and callers test both pointers before
    // using make.
    if (!m.make || !m.missing) m.problem = path->string() + " is not korvantise's video module";
    return m;
  }();
  return loaded;
}

}  // namespace

bool is_video_name(const std::string& path) { return ends_in(path, ".mp4") || ends_in(path, ".webm"); }

std::optional<std::string> missing_video_encoder(const std::string& path) {
  const Module& m = module();
  // A load failure becomes the reason, so callers get one kind of message for a missing module and
  // a missing encoder alike.
  if (!m.make || !m.missing) return m.problem;
  std::string why;
  if (m.missing(path.c_str(), &why)) return why;
  return std::nullopt;
}

bool VideoWriter::prepare(const std::string& name, std::string& error) {
  std::string absent;
  // Only the module file's presence is checked here; loading and asking the module happen on
  // another thread while the caller goes on.
  if (!module_path(absent)) {
    error = name + ": " + absent;
    return false;
  }
  loading_ = std::async(std::launch::async, [name] { return missing_video_encoder(name); });
  return true;
}

bool VideoWriter::open(int fd, const std::string& name, int width, int height, int fps, std::string& error) {
  name_ = name;
  palette_.clear();
  // Without prepare the check runs here on this thread; get() waits for prepare's answer and can
  // be taken only once, so a second open checks again.
  if (auto missing = loading_.valid() ? loading_.get() : missing_video_encoder(name)) {
    error = name + ": " + *missing;
    return false;
  }
  encoder_.reset(module().make());
  return encoder_->open(fd, name, width, height, fps, error);
}

bool VideoWriter::add(const platform::Image& native, const ScaleMap& map, const std::vector<platform::Rgb>& colors,
                      std::string& error) {
  if (!encoder_) {
    error = name_ + ": not started";
    return false;
  }
  std::vector<platform::Rgb> palette = distinct_colors(colors);
  // Black is added when absent, for the canvas around the picture, before the palette is cut to
  // 256 entries.
  if (std::find(palette.begin(), palette.end(), platform::Rgb{}) == palette.end()) palette.push_back({});
  palette.resize(std::min<size_t>(palette.size(), 256));
  if (palette != palette_) {
    if (!encoder_->set_palette(palette, error)) return false;
    // Index of black in the palette just sent, used to fill canvas pixels outside the picture.
    black_ = static_cast<uint8_t>(std::find(palette.begin(), palette.end(), platform::Rgb{}) - palette.begin());
    palette_ = std::move(palette);
  }
  fill_indices(native, map);
  return encoder_->add(indices_, error);
}

// The canvas's palette indices, row by row: each source row indexed once,
// and a row from the same source row as the one above copied, as most rows
// of an enlarged picture are.
void VideoWriter::fill_indices(const platform::Image& native, const ScaleMap& map) {
  const PictureSize canvas = map.canvas();
  const auto width = static_cast<size_t>(canvas.width);
  indices_.resize(width * static_cast<size_t>(canvas.height));
  // Each canvas row's source row, -1 for rows outside the picture, so a row equal to the one above
  // is copied instead of indexed again.
  row_sources_.assign(static_cast<size_t>(canvas.height), -1);
  source_row_.resize(static_cast<size_t>(native.width));
  ColorIndex index(palette_);
  for (int y = 0; y < canvas.height; ++y) {
    const int picture_y = y - map.top();
    const bool inside = picture_y >= 0 && picture_y < map.size().height;
    const int source_y = inside ? map.source_y(picture_y) : -1;
    row_sources_[static_cast<size_t>(y)] = source_y;
    uint8_t* row = indices_.data() + static_cast<size_t>(y) * width;
    // Border rows after a border row are copied too, as are canvas rows that map to the same
    // source row, as in a picture enlarged in height.
    if (y > 0 && source_y == row_sources_[static_cast<size_t>(y - 1)]) {
      std::memcpy(row, row - width, width);
      continue;
    }
    // Each indexed row starts black, so the columns left and right of the picture, which starts at
    // map.left(), stay border.
    std::fill(row, row + width, black_);
    if (!inside) continue;
    // The whole source row is indexed once into source_row_; each canvas column then picks its
    // index through map.source_x.
    index.index_row(native.rgb.data() + static_cast<size_t>(source_y) * static_cast<size_t>(native.width) * 3,
                    native.width, source_row_.data());
    for (int x = 0; x < map.size().width; ++x) {
      row[x + map.left()] = source_row_[static_cast<size_t>(map.source_x(x))];
    }
  }
}

bool VideoWriter::repeat(std::string& error) {
  // indices_ holds the last frame added since open, and repeat sends it unchanged.
  if (!encoder_ || indices_.empty()) {
    error = name_ + ": no frame to repeat";
    return false;
  }
  return encoder_->add(indices_, error);
}

bool VideoWriter::close(std::string& error) {
  // Closing with no encoder succeeds; the encoder is released even when its close fails.
  if (!encoder_) return true;
  const bool closed = encoder_->close(error);
  encoder_.reset();
  return closed;
}

}  // namespace host
