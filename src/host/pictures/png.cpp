/*
 * Writes an RGB image as an 8-bit, non-interlaced PNG through libpng, either onto a stream or to a
 * path through a PendingFile, and reads a PNG back as RGB with libpng's simplified API. An error
 * during writing reaches note_png_error, which stores a reason in the PngFailure and jumps back to
 * the setjmp in write_png, where the structures are destroyed and the message is built.
 */
#include "host/pictures/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/pictures/output_file.h"

namespace host {

bool write_png(const std::string& path, const platform::Image& image, std::string& error) {
  PendingFile file;
  return file.open(path, error) && write_png(file.stream(), path, image, error) && file.commit(error);
}

namespace {

// libpng's own handlers print to standard error; ours keep the reason (the
// system's, when a write failed) for the one message the caller gives.
struct PngFailure {
  std::string reason;
};

extern "C" void note_png_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  // errno is read before anything else can change it; the system's reason is chosen only when the
  // stream's error flag is set as well.
  const int system_error = errno;
  auto* stream = static_cast<std::FILE*>(png_get_io_ptr(png));
  const bool write_failed = stream != nullptr && std::ferror(stream) && system_error != 0;
  failure->reason = write_failed ? std::strerror(system_error) : message;
  // Returns to the setjmp in write_png; this function never returns normally.
  png_longjmp(png, 1);
}

extern "C" void ignore_png_warning(png_structp, png_const_charp) {}

}  // namespace

bool write_png(std::FILE* stream, const std::string& path, const platform::Image& image, std::string& error) {
  PngFailure failure;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, note_png_error, ignore_png_warning);
  // info is made only when png was made; failing to make either is reported as running out of
  // memory.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory writing " + path;
    return false;
  }
  // Any later libpng error in this function lands here with failure.reason already set.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = path + ": " + failure.reason;
    return false;
  }
  png_init_io(png, stream);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    // Each row is width*3 bytes of packed RGB.
    png_write_row(png, image.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width) * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool read_png(const std::string& path, platform::Image& image, std::string& error) {
  png_image reader;
  // The simplified API needs a zeroed png_image with its version set before the read begins.
  std::memset(&reader, 0, sizeof reader);
  reader.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&reader, path.c_str())) {
    error = path + ": " + reader.message;
    return false;
  }
  // libpng converts whatever the file holds to 8-bit RGB, three bytes a pixel, as Image stores it.
  reader.format = PNG_FORMAT_RGB;
  platform::Image result(static_cast<int>(reader.width), static_cast<int>(reader.height));
  // A row stride of 0 means rows packed at width*3 bytes; `image` is assigned only on success, so
  // it keeps its old contents on failure.
  if (!png_image_finish_read(&reader, nullptr, result.rgb.data(), 0, nullptr)) {
    error = path + ": " + reader.message;
    png_image_free(&reader);
    return false;
  }
  image = std::move(result);
  return true;
}

}  // namespace host
