/*
 * Chooses the format from the path's ending and writes a machine picture through a PendingFile, so
 * the target is replaced only by a complete file. write_picture scales the native picture and
 * hands it to write_picture_to, which writes a PNG for any name not ending in .gif and a one-frame
 * GIF otherwise. commit then gives the file its name; a failing step stops the chain, and the
 * PendingFile's destructor discards the temporary.
 */
#include "host/pictures/picture_file.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "host/pictures/gif.h"
#include "host/pictures/output_file.h"
#include "host/pictures/png.h"

namespace host {

Picture machine_picture(const platform::Machine& machine) {
  return {machine.scanout(), machine.scanout_colors()};
}

namespace {

bool ends_in(const std::string& path, std::string_view lower_end) {
  if (path.size() < lower_end.size()) return false;
  // Compares the last characters without regard to case; lower_end must already be lower case, so
  // "PIC.GIF" matches ".gif".
  return std::equal(lower_end.begin(), lower_end.end(), path.end() - static_cast<std::ptrdiff_t>(lower_end.size()),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

bool is_gif_name(const std::string& path) { return ends_in(path, ".gif"); }

bool is_picture_name(const std::string& path) { return ends_in(path, ".gif") || ends_in(path, ".png"); }

bool write_picture(const std::string& path, const platform::Machine& machine, Aspect aspect, int scale,
                   std::string& error) {
  return write_picture(path, machine_picture(machine), aspect, scale, error);
}

bool write_picture(const std::string& path, const Picture& native, Aspect aspect, int scale, std::string& error) {
  PendingFile file;
  return file.open(path, error) &&
         write_picture_to(file.stream(), path, scale_picture(native.image, aspect, scale), native.colors, error) &&
         file.commit(error);
}

bool write_picture_to(std::FILE* stream, const std::string& path, const platform::Image& picture,
                      const std::vector<platform::Rgb>& colors, std::string& error) {
  if (!is_gif_name(path)) return write_png(stream, path, picture, error);
  GifWriter gif;
  // The GIF's palette is the distinct colours of `colors`, and the final false and 0 go to
  // GifWriter::open with the picture's size.
  return gif.open(stream, path, picture.width, picture.height, distinct_colors(colors), false, 0, error) &&
         gif.add_frame(picture, error) && gif.close(error);
}

}  // namespace host
