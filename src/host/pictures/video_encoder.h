// The part of a video that needs FFmpeg, built as a module of its own
// (korvantise-video.so) that the program loads only when it writes a video:
// linked into the program, FFmpeg's libraries and the hundred-odd libraries
// they bring would be loaded by every run, a window or a thumbnail, at
// several times the cost of the start.  The module knows pictures only as
// palette indices, so it needs nothing of the program's own code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/image.h"

namespace host {

class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;
  // Starts the video `name` names (H.264 in MP4 or VP9 in WebM, by its
  // ending), of width x height (both even) at `fps` frames a second, on the
  // seekable descriptor `fd` (which stays open).  False, with "NAME:
  // reason" in `error`, when it cannot.
  virtual bool open(int fd, const std::string& name, int width, int height, int fps, std::string& error) = 0;
  // The colours the frames' indices stand for (at most 256).
  virtual bool set_palette(const std::vector<platform::Rgb>& palette, std::string& error) = 0;
  // The next frame: width x height palette indices, row by row.
  virtual bool add(const std::vector<uint8_t>& indices, std::string& error) = 0;
  // Drains the encoder and finishes the file.
  virtual bool close(std::string& error) = 0;
};

// What the module exports, by these names.
inline constexpr char kMakeVideoEncoder[] = "korv_make_video_encoder";
inline constexpr char kMissingVideoEncoder[] = "korv_missing_video_encoder";
// A new encoder, which the caller deletes.
using MakeVideoEncoder = VideoEncoder* (*)();
// Whether FFmpeg's libraries here lack what the video `path` names needs:
// true, with why in `why`, when they do.
using MissingVideoEncoder = bool (*)(const char* path, std::string* why);

}  // namespace host
