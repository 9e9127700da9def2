// GIF files of machine pictures through giflib: one frame for a still, or a
// looping animation.  The palette is the colours the pictures are drawn
// from, and nothing else, so a wireframe GIF stays small.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/machine/image.h"

struct GifFileType;

namespace host {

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
  // A picture of the size given to open(); a colour not in the palette is
  // drawn as its first entry.
  bool add_frame(const platform::Image& picture, std::string& error);
  bool close(std::string& error);

 private:
  uint8_t index_of(const uint8_t* rgb);
  bool failed(std::string& error);

  GifFileType* gif_ = nullptr;
  std::string name_;
  int width_ = 0;
  int height_ = 0;
  bool animated_ = false;
  int delay_cs_ = 0;
  std::vector<uint32_t> colors_;  // 0xRRGGBB by palette index
  size_t last_hit_ = 0;
};

// Every distinct colour of `colors` once, in first-seen order.
std::vector<platform::Rgb> distinct_colors(const std::vector<platform::Rgb>& colors);

}  // namespace host
