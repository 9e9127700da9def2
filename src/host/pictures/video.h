// Videos of a render through FFmpeg's libraries: H.264 in MP4 or VP9 in
// WebM, by the output's name, at a constant frame rate, in yuv420p, the
// format every player takes.  Frames are encoded as they come, so a long
// turntable holds no more than the encoder's own look-ahead, and the file is
// written through a descriptor of the caller's (an output that appears only
// once whole), which the MP4 muxer seeks back in to finish its index.  The
// encoding itself is the module of video_encoder.h, loaded on first use.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/pictures/aspect.h"
#include "host/pictures/video_encoder.h"
#include "platform/machine/image.h"

namespace host {

// True when `path` names a video (ends in ".mp4" or ".webm", in any case).
bool is_video_name(const std::string& path);

// Why this machine cannot write the video `path` names (the module is not
// there, or FFmpeg's libraries here lack its encoder), or nothing.
std::optional<std::string> missing_video_encoder(const std::string& path);

class VideoWriter {
 public:
  // Loading the module (FFmpeg's libraries with it) takes about a tenth of
  // a second.  prepare() says at once whether the module is there (false,
  // with "NAME: reason" in `error`, when not) and loads it on a thread of
  // its own while the caller makes its first frame; open() waits for it.
  // A caller that forks meanwhile must not: a child forked while another
  // thread is inside the dynamic loader may find the loader locked.  Such a
  // caller asks missing_video_encoder() first and opens without prepare().
  bool prepare(const std::string& name, std::string& error);
  // Starts the video `name` names, of width x height (both even) at `fps`
  // frames a second, on the seekable descriptor `fd` (which stays open).
  // False, with "NAME: reason" in `error`, when it cannot.
  bool open(int fd, const std::string& name, int width, int height, int fps, std::string& error);
  // The next frame: `native` scaled and placed as `map` says (its canvas is
  // the size given to open()), in `colors` (a colour not among them is drawn
  // as the first; black, of the border, is added).
  bool add(const platform::Image& native, const ScaleMap& map, const std::vector<platform::Rgb>& colors,
           std::string& error);
  // The frame before once more, as a picture held on screen is: it is
  // neither scaled nor indexed again.
  bool repeat(std::string& error);
  // Drains the encoder and finishes the file.
  bool close(std::string& error);

 private:
  void fill_indices(const platform::Image& native, const ScaleMap& map);

  std::string name_;
  std::future<std::optional<std::string>> loading_;  // prepare()'s load: what missing_video_encoder says
  std::unique_ptr<VideoEncoder> encoder_;
  std::vector<platform::Rgb> palette_;
  uint8_t black_ = 0;                // the border's palette index
  std::vector<uint8_t> indices_;     // the canvas's palette indices, row by row
  std::vector<int> row_sources_;     // each canvas row's source row (-1: border)
  std::vector<uint8_t> source_row_;  // one native row's palette indices
};

}  // namespace host
