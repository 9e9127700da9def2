/*
 * Puts a PNG icon on the SDL window, read through libpng's simplified API. set_window_icon finds
 * the executable through /proc/self/exe and tries an installed share path and then a path beside
 * the binary, stopping at the first file that loads. Any failure leaves the icon unset.
 */
#include "host/window/window_icon.h"

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace host::window {

namespace {

namespace fs = std::filesystem;

bool set_from(SDL_Window* window, const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format is set after the header is read, so finish_read converts any PNG to 8-bit RGBA.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
  const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return false;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
  return true;
}

}  // namespace

void set_window_icon(SDL_Window* window) {
  std::error_code ec;
  const fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec) return;
  for (const fs::path& path : {bin.parent_path() / "share/icons/hicolor/64x64/apps/korvantise.png",
                               bin / "data/icons/64/korvantise.png"}) {
    if (fs::is_regular_file(path, ec) && set_from(window, path)) return;
  }
}

}  // namespace host::window
