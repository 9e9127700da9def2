// An animated GIF of pictures each held on screen for a time, as a
// recording in the window or a replay of its script shows them.  Frames are
// written as they come, one picture held back until the next says how long
// it stayed: a long recording never holds more than two pictures.
//
// Both a recording and its replay give the same pictures at the same times
// in milliseconds, and the rules here make the same GIF of them: a picture
// like the one before is no new frame, times are rounded to the GIF's
// hundredths of a second from the start (so the rounding never adds up),
// and a picture gone within the same hundredth is left out.  A frame
// stores only the rectangle that changed; its colours are the picture's own
// (a local colour table when they are not the first picture's).  All frames
// are of the first picture's size: a picture of another size (another
// adapter's, or its text screen) is scaled to it, nearest pixel.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/pictures/gif.h"
#include "platform/machine/image.h"

struct GifFileType;

namespace host {

// The hundredth of a second in which a time in milliseconds falls, nearest.
inline int64_t held_cs(int64_t ms) { return (ms + 5) / 10; }

class HeldGif {
 public:
  HeldGif() = default;
  ~HeldGif();
  HeldGif(const HeldGif&) = delete;
  HeldGif& operator=(const HeldGif&) = delete;

  // Writes to `stream` (which stays open); `name` is for messages.
  void open(std::FILE* stream, const std::string& name);
  // `picture` is on screen from `at_ms` (never before the last picture's
  // time); `colors` are every colour it may hold, 1 to 256 of them.
  bool show(platform::Image picture, const std::vector<platform::Rgb>& colors, int64_t at_ms, std::string& error);
  // The last picture stays until `end_ms`; ends the GIF.  A GIF of no
  // picture at all is refused.
  bool finish(int64_t end_ms, std::string& error);
  int frames() const { return frames_; }

 private:
  struct Held {
    platform::Image picture;
    std::vector<platform::Rgb> colors;
    int64_t from_cs = 0;
  };

  bool write(const Held& held, int64_t delay_cs, std::string& error);
  bool begin(const Held& first, std::string& error);
  bool put_frame(const PixelRect& rect, const Held& held, int delay_cs, std::string& error);
  bool failed(std::string& error);

  std::FILE* stream_ = nullptr;
  std::string name_;
  GifFileType* gif_ = nullptr;
  std::optional<Held> held_;
  platform::Image shown_;  // the picture a viewer shows after the frames so far
  std::vector<platform::Rgb> first_colors_;
  std::vector<uint8_t> indices_;
  int frames_ = 0;
};

}  // namespace host
