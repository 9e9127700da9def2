// An animated GIF (or a one-frame still) made from the machine's pictures at
// their native size.  Each picture is scaled straight into palette indices,
// and after the first only the rectangle that changed since the picture
// before is scaled, indexed and encoded: frames are never disposed, so a
// viewer draws each one over the last and still shows the whole picture,
// while LZW, the bulk of a turntable's encoding, sees only what moved.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/pictures/aspect.h"
#include "host/pictures/gif.h"
#include "platform/machine/image.h"

namespace host {

// The smallest rectangle holding every pixel in which `before` and `after`
// (of one size) differ; empty when they are equal.
PixelRect changed_rect(const platform::Image& before, const platform::Image& after);

class GifAnimation {
 public:
  // Starts the GIF for pictures of native_width x native_height, written
  // as `map` scales and places them (its canvas is the GIF's size; a
  // border is black, which `colors` should hold); the other arguments are
  // GifWriter::open's.
  bool open(std::FILE* stream, const std::string& name, const ScaleMap& map, int native_width, int native_height,
            const std::vector<platform::Rgb>& colors, bool animated, int delay_cs, std::string& error);
  // The next frame, a picture of the native size.
  bool add(platform::Image native, std::string& error);
  bool close(std::string& error) { return gif_.close(error); }

 private:
  bool add_bordered(const PixelRect& source, const PixelRect& out, std::string& error);
  void scale_indices(const platform::Image& native, const PixelRect& source, const PixelRect& out,
                     std::vector<uint8_t>& into, std::size_t stride, std::size_t at = 0);

  GifWriter gif_;
  std::string name_;
  ScaleMap map_;
  ColorIndex index_{{}};
  platform::Image previous_;
  bool started_ = false;
  std::vector<uint8_t> source_row_;
  std::vector<uint8_t> patch_;
  std::vector<uint8_t> border_patch_;
};

}  // namespace host
