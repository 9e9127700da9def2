// GIF files of machine pictures through giflib: one frame for a still, or a
// looping animation.  The palette is the colours the pictures are drawn
// from, and nothing else, so a wireframe GIF stays small.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/machine/image.h"

struct GifFileType;
struct ColorMapObject;

namespace host {

// What both GIF writers (this one and held_gif.h) hand giflib: a file
// written to a stdio stream (nothing when giflib cannot start one), a colour
// map of `colors` padded with black to a power of two (for the caller to
// free with GifFreeMapObject), and the block that loops an animation for
// ever.
GifFileType* open_gif_on(std::FILE* stream);
ColorMapObject* gif_color_map(const std::vector<platform::Rgb>& colors);
bool put_gif_loop_forever(GifFileType* gif);

// Palette indices of RGB pixels.  A picture is mostly one colour, so the
// colour found last is tried first, then a small table of colours seen;
// a colour not in the palette becomes its first entry.
class ColorIndex {
 public:
  explicit ColorIndex(const std::vector<platform::Rgb>& palette);
  void index_row(const uint8_t* rgb, int pixels, uint8_t* indices);

 private:
  struct Seen {
    uint32_t color = 0;
    uint8_t index = 0;
  };
  static constexpr int kSeenBits = 6;
  static std::size_t seen_slot(uint32_t color) { return (color * 2654435761u) >> (32 - kSeenBits); }
  uint8_t index_of(uint32_t color);

  std::vector<uint32_t> colors_;  // 0xRRGGBB by palette index
  std::array<Seen, std::size_t{1} << kSeenBits> seen_{};
  uint32_t last_color_ = 0;
  uint8_t last_index_ = 0;
};

// A rectangle of a picture, in pixels.
struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class GifWriter {
 public:
  GifWriter() = default;
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Starts a GIF of width x height pixels on `stream` (which stays open).
  // `colors` (1 to 256) becomes the palette, padded with black to a power of
  // two as GIF needs; an animation loops forever and shows each frame for
  // `delay_cs` hundredths of a second.  `name` is for messages.
  bool open(std::FILE* stream, const std::string& name, int width, int height, const std::vector<platform::Rgb>& colors,
            bool animated, int delay_cs, std::string& error);
  // A whole picture of the size given to open(); a colour not in the
  // palette is drawn as its first entry.
  bool add_frame(const platform::Image& picture, std::string& error);
  // A frame that differs from the one before only inside `rect` (inside the
  // picture, not empty), given as palette indices row by row.  Frames are
  // never disposed, so a viewer draws it over the frame before and shows
  // the whole picture.  The first frame must cover the picture.
  bool add_patch(const PixelRect& rect, std::vector<uint8_t>& indices, std::string& error);
  bool close(std::string& error);

 private:
  bool failed(std::string& error);

  GifFileType* gif_ = nullptr;
  std::string name_;
  int width_ = 0;
  int height_ = 0;
  bool animated_ = false;
  int delay_cs_ = 0;
  std::vector<platform::Rgb> colors_;
};

// Every distinct colour of `colors` once, in first-seen order.
std::vector<platform::Rgb> distinct_colors(const std::vector<platform::Rgb>& colors);

}  // namespace host
