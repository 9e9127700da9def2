/*
 * Writes the machine's scanout to a file, scaled to the requested aspect and scale: GIF when the
 * name ends in .gif in any letter case, PNG otherwise. Output goes through a PendingFile that is
 * committed only after every write succeeds.
 */
#include "host/picture_file.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "host/gif.h"
#include "host/output_file.h"
#include "host/png.h"

namespace host {

Picture machine_picture(const platform::Machine& machine) {
  return {machine.scanout(), machine.scanout_colors()};
}

bool is_gif_name(const std::string& path) {
  constexpr std::string_view kGif = ".gif";
  // A name shorter than the suffix cannot end with it, and this guard keeps the iterator
  // arithmetic below in range.
  if (path.size() < kGif.size()) return false;
  return std::equal(kGif.begin(), kGif.end(), path.end() - static_cast<std::ptrdiff_t>(kGif.size()),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

bool write_picture(const std::string& path, const platform::Machine& machine, Aspect aspect, int scale,
                   std::string& error) {
  return write_picture(path, machine_picture(machine), aspect, scale, error);
}

bool write_picture(const std::string& path, const Picture& native, Aspect aspect, int scale, std::string& error) {
  const platform::Image picture = scale_picture(native.image, aspect, scale);
  PendingFile file;
  if (!file.open(path, error)) return false;
  if (is_gif_name(path)) {
    GifWriter gif;
    // The palette comes from the native picture's colours, since scaling only repeats its pixels.
    if (!gif.open(file.stream(), path, picture.width, picture.height, distinct_colors(native.colors), false, 0,
                  error) ||
        !gif.add_frame(picture, error) || !gif.close(error)) {
      return false;
    }
  } else if (!write_png(file.stream(), path, picture, error)) {
    return false;
  }
  return file.commit(error);
}

}  // namespace host
