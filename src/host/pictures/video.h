// Videos of a render through FFmpeg's libraries: H.264 in MP4 or VP9 in
// WebM, by the output's name, at a constant frame rate, in yuv420p, the
// format every player takes.  Frames are encoded as they come, so a long
// turntable holds no more than the encoder's own look-ahead, and the file is
// written through a descriptor of the caller's (an output that appears only
// once whole), which the MP4 muxer seeks back in to finish its index.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/pictures/aspect.h"
#include "platform/machine/image.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace host {

// True when `path` names a video (ends in ".mp4" or ".webm", in any case).
bool is_video_name(const std::string& path);

// Why this machine cannot write the video `path` names (FFmpeg's libraries
// here lack its encoder), or nothing.
std::optional<std::string> missing_video_encoder(const std::string& path);

class VideoWriter {
 public:
  VideoWriter() = default;
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Starts the video `name` names, of width x height (both even) at `fps`
  // frames a second, on the seekable descriptor `fd` (which stays open).
  // False, with "NAME: reason" in `error`, when it cannot.
  bool open(int fd, const std::string& name, int width, int height, int fps, std::string& error);
  // The next frame: `native` scaled and placed as `map` says (its canvas is
  // the size given to open()), in `colors` (a colour not among them is drawn
  // as the first; black, of the border, is added).
  bool add(const platform::Image& native, const ScaleMap& map, const std::vector<platform::Rgb>& colors,
           std::string& error);
  // Drains the encoder and finishes the file.
  bool close(std::string& error);

 private:
  bool open_encoder(int fps, std::string& error);
  bool set_palette(const std::vector<platform::Rgb>& colors, std::string& error);
  void fill_luma(const platform::Image& native, const ScaleMap& map);
  void fill_chroma();
  bool open_output(std::string& error);
  bool encode(const AVFrame* frame, std::string& error);
  bool failed(const char* what, int code, std::string& error);
  void release();

  std::string name_;
  int fd_ = -1;
  int write_errno_ = 0;  // why the descriptor refused a write, or 0
  int width_ = 0;
  int height_ = 0;
  long long next_pts_ = 0;
  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;

  // The palette's colours, and each one's Y, U and V.
  std::vector<platform::Rgb> palette_;
  std::array<uint8_t, 256> luma_{};
  std::array<uint8_t, 256> blue_{};
  std::array<uint8_t, 256> red_{};
  uint8_t black_ = 0;                 // the border's palette index
  std::vector<uint8_t> indices_;      // the canvas's palette indices, row by row
  std::vector<int> row_sources_;      // each canvas row's source row (-1: border)
  std::vector<uint8_t> source_row_;   // one native row's palette indices

  template <typename Byte>
  static int write_packet(void* opaque, Byte* bytes, int size);
  static int64_t seek(void* opaque, int64_t offset, int whence);
};

}  // namespace host
