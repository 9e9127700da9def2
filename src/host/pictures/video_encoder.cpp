/*
 * The loadable module's side of a video. Frames of palette indices become yuv420p pictures through
 * per-index Y, U and V tables, and libavcodec and libavformat write them to the caller's
 * descriptor through the write and seek callbacks below. open() builds the muxer, the encoder and
 * the custom output, in that order, and writes the header. set_palette() fills the tables that
 * add() reads for each frame, and close() drains the encoder and writes the trailer. The two
 * exported functions are found by name after the module is loaded.
 */
#include "host/pictures/video_encoder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

// The module's exports (video_encoder.h names them).
extern "C" {
// extern "C" and default visibility keep the names unmangled and exported, so a lookup by the
// strings in video_encoder.h finds them.
__attribute__((visibility("default"))) host::VideoEncoder* korv_make_video_encoder();
__attribute__((visibility("default"))) bool korv_missing_video_encoder(const char* path, std::string* why);
}

namespace host {

namespace {

// One row per supported ending; kind_of() picks the row, and every FFmpeg name used for that video
// comes from it.
struct VideoKind {
  std::string_view ending;
  const char* format;   // FFmpeg's muxer
  const char* encoder;  // FFmpeg's encoder
  const char* codec;    // for messages
  const char* options;  // the encoder's, "key=value:..."
};
// The quickest settings of each encoder: a turntable of a wireframe is
// lines on black that move a little from frame to frame, cheap to code
// well, and a 1080p MP4 should take no more than a few times a GIF.  A low
// CRF keeps the lines' edges clean.
constexpr VideoKind kKinds[] = {
    {".mp4", "mp4", "libx264", "H.264", "preset=ultrafast:crf=18"},
    {".webm", "webm", "libvpx-vp9", "VP9", "deadline=realtime:cpu-used=8:row-mt=1:crf=30:b=0"},
};
// The buffer FFmpeg's I/O layer fills before it hands bytes to write_packet().
constexpr int kIoBufferBytes = 64 * 1024;
// Becomes gop_size = fps * 5; at 30 fps that is a keyframe at least every 150 frames.
constexpr int kKeyframeSeconds = 5;

// Compares the path's last bytes, lowered, with each ending (already lower case), so "Turn.MP4"
// matches ".mp4"; a path shorter than an ending is skipped, and no match gives nullptr.
const VideoKind* kind_of(const std::string& path) {
  for (const VideoKind& kind : kKinds) {
    if (path.size() < kind.ending.size()) continue;
    const std::string_view end = std::string_view(path).substr(path.size() - kind.ending.size());
    bool same = true;
    for (size_t i = 0; i < end.size(); ++i) {
      same = same && std::tolower(static_cast<unsigned char>(end[i])) == kind.ending[i];
    }
    if (same) return &kind;
  }
  return nullptr;
}

// The buffer is zeroed so the text stays terminated even if av_strerror writes nothing.
std::string error_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The encoder of one video: FFmpeg's contexts, its output on the caller's
// descriptor, and the palette's Y, U and V.
class FfmpegEncoder final : public VideoEncoder {
 public:
  ~FfmpegEncoder() override { release(); }
  bool open(int fd, const std::string& name, int width, int height, int fps, std::string& error) override;
  bool set_palette(const std::vector<platform::Rgb>& palette, std::string& error) override;
  bool add(const std::vector<uint8_t>& indices, std::string& error) override;
  bool close(std::string& error) override;

 private:
  bool open_encoder(int fps, std::string& error);
  bool open_output(std::string& error);
  void fill_luma(const std::vector<uint8_t>& indices);
  void fill_chroma(const std::vector<uint8_t>& indices);
  bool encode(const AVFrame* frame, std::string& error);
  bool failed(const char* what, int code, std::string& error);
  void release();

  template <typename Byte>
  static int write_packet(void* opaque, Byte* bytes, int size);
  static int64_t seek(void* opaque, int64_t offset, int whence);

  std::string name_;
  int fd_ = -1;
  // Set by write_packet(); failed() then reports the system's reason in place of FFmpeg's.
  int write_errno_ = 0;  // why the descriptor refused a write, or 0
  int width_ = 0;
  int height_ = 0;
  // Counts frames, since the codec's time base is 1/fps: frame k has pts k.
  long long next_pts_ = 0;
  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  // Indexed directly by a palette index, so 256 entries cover any uint8_t; entries past the
  // palette stay zero.
  std::array<uint8_t, 256> luma_{};
  std::array<uint8_t, 256> blue_{};
  std::array<uint8_t, 256> red_{};
};

// release() first, so a second open() starts from empty contexts rather than reusing the last
// video's.
bool FfmpegEncoder::open(int fd, const std::string& name, int width, int height, int fps, std::string& error) {
  release();
  name_ = name;
  fd_ = fd;
  write_errno_ = 0;
  width_ = width;
  height_ = height;
  next_pts_ = 0;
  // The libraries' notes would only garble the command's own output; a
  // failure is reported with its reason instead.
  av_log_set_level(AV_LOG_QUIET);
  std::string missing;
  // This check also guarantees that kind_of(name) is not null, which both the next steps and
  // open_encoder() dereference unchecked.
  if (korv_missing_video_encoder(name.c_str(), &missing)) {
    error = name + ": " + missing;
    return false;
  }
  // yuv420p halves the chroma both ways, and fill_chroma() reads rows and columns in pairs, so an
  // odd side has no room.
  if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0) {
    error = name + ": a video's sides must be even";
    return false;
  }
  const int status = avformat_alloc_output_context2(&format_, nullptr, kind_of(name)->format, nullptr);
  if (status < 0 || !format_) return failed("cannot start the file", status, error);
  // The encoder comes first: it reads the muxer's global-header flag, and open_output() copies the
  // stream's parameters from the opened codec context.
  return open_encoder(fps, error) && open_output(error);
}

bool FfmpegEncoder::open_encoder(int fps, std::string& error) {
  const VideoKind& kind = *kind_of(name_);
  const AVCodec* codec = avcodec_find_encoder_by_name(kind.encoder);
  codec_ = avcodec_alloc_context3(codec);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!codec_ || !frame_ || !packet_) return failed("out of memory", AVERROR(ENOMEM), error);
  codec_->width = width_;
  codec_->height = height_;
  // A tick of 1/fps makes pts a plain frame count.
  codec_->time_base = {1, fps};
  codec_->framerate = {fps, 1};
  codec_->gop_size = fps * kKeyframeSeconds;
  codec_->pix_fmt = AV_PIX_FMT_YUV420P;
  // Tagged limited-range BT.709, the same range and matrix set_palette() converts to.
  codec_->color_range = AVCOL_RANGE_MPEG;
  codec_->colorspace = AVCOL_SPC_BT709;
  codec_->color_primaries = AVCOL_PRI_BT709;
  codec_->color_trc = AVCOL_TRC_BT709;
  // A muxer that wants global headers (MP4's does) gets the codec's headers in extradata instead
  // of in the stream.
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  // "preset=ultrafast:crf=18" becomes the pairs preset and crf; options the encoder does not take
  // are left in the dictionary and freed with it.
  av_dict_parse_string(&options, kind.options, "=", ":", 0);
  int status = avcodec_open2(codec_, codec, &options);
  av_dict_free(&options);
  if (status < 0) return failed("cannot start the encoder", status, error);
  frame_->format = AV_PIX_FMT_YUV420P;
  frame_->width = width_;
  frame_->height = height_;
  // FFmpeg chooses the planes' alignment, so linesize may exceed width; every fill goes by
  // linesize.
  status = av_frame_get_buffer(frame_, 0);
  if (status < 0) return failed("out of memory", status, error);
  return true;
}

// The frames are drawn from a palette of a few colours, so libswscale
// converts the palette, once (each colour a 2 x 2 block, whose chroma is
// then its own), and each frame's planes are looked up from its indices.
// RGB as it is to BT.709's limited range, the colours tagged so.
bool FfmpegEncoder::set_palette(const std::vector<platform::Rgb>& palette, std::string& error) {
  // At most 256 colours are kept; an empty palette is refused.
  const int n = static_cast<int>(std::min<size_t>(palette.size(), luma_.size()));
  if (n == 0) return failed("no colours", AVERROR(EINVAL), error);
  // A 2n x 2 RGB24 picture, 12 bytes per colour: colour i fills columns 2i and 2i+1 of both rows.
  // For n = 3, i = 1 and corner 3 (row 1, column 3), at = (1*6 + 2 + 1) * 3 = 27.
  std::vector<uint8_t> rgb(static_cast<size_t>(n) * 12);
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    for (size_t corner = 0; corner < 4; ++corner) {
      const size_t at = ((corner / 2) * static_cast<size_t>(n) * 2 + i * 2 + corner % 2) * 3;
      rgb[at] = palette[i].r;
      rgb[at + 1] = palette[i].g;
      rgb[at + 2] = palette[i].b;
    }
  }
  // Same size in and out with point sampling, so no colour bleeds into its neighbour's block.
  SwsContext* convert = sws_getContext(2 * n, 2, AV_PIX_FMT_RGB24, 2 * n, 2, AV_PIX_FMT_YUV420P,
                                       SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (!convert) return failed("cannot convert the colours", AVERROR(EINVAL), error);
  // Source full range (1), destination limited (0), brightness 0, and contrast and saturation 1 <<
  // 16, which is 1.0 in 16.16 fixed point.
  sws_setColorspaceDetails(convert, sws_getCoefficients(SWS_CS_ITU709), 1, sws_getCoefficients(SWS_CS_ITU709), 0, 0,
                           1 << 16, 1 << 16);
  std::vector<uint8_t> y(static_cast<size_t>(n) * 4), u(static_cast<size_t>(n)), v(static_cast<size_t>(n));
  const uint8_t* source[1] = {rgb.data()};
  // 2n pixels of 3 bytes each.
  const int source_stride[1] = {6 * n};
  uint8_t* planes[3] = {y.data(), u.data(), v.data()};
  const int strides[3] = {2 * n, n, n};
  sws_scale(convert, source, source_stride, 0, 2, planes, strides);
  sws_freeContext(convert);
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    // All four luma samples of a block are equal, so the first one stands for the colour.
    luma_[i] = y[2 * i];
    blue_[i] = u[i];
    red_[i] = v[i];
  }
  return true;
}

bool FfmpegEncoder::open_output(std::string& error) {
  // Once avio_alloc_context() succeeds, io_ owns the buffer and release() frees it; if it fails,
  // the buffer is freed here.
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  if (buffer) io_ = avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, write_packet, seek);
  if (!io_) {
    av_free(buffer);
    return failed("out of memory", AVERROR(ENOMEM), error);
  }
  format_->pb = io_;
  // Marks pb as the caller's, which release() detaches before it frees the format context.
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  stream_ = avformat_new_stream(format_, nullptr);
  if (!stream_) return failed("out of memory", AVERROR(ENOMEM), error);
  int status = avcodec_parameters_from_context(stream_->codecpar, codec_);
  if (status < 0) return failed("cannot start the file", status, error);
  // The muxer may change the stream's time base in avformat_write_header(), which is why encode()
  // rescales every packet.
  stream_->time_base = codec_->time_base;
  stream_->avg_frame_rate = codec_->framerate;
  stream_->r_frame_rate = codec_->framerate;
  status = avformat_write_header(format_, nullptr);
  if (status < 0) return failed("cannot start the file", status, error);
  return true;
}

// codec_ is null before open() and after close().
bool FfmpegEncoder::add(const std::vector<uint8_t>& indices, std::string& error) {
  if (!codec_) return failed("not started", AVERROR(EINVAL), error);
  if (indices.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_)) {
    error = name_ + ": a frame of another size";
    return false;
  }
  // The encoder may still hold references to the last frame's buffers (its look-ahead); this gives
  // the frame buffers of its own before they are overwritten.
  const int status = av_frame_make_writable(frame_);
  if (status < 0) return failed("out of memory", status, error);
  fill_luma(indices);
  fill_chroma(indices);
  frame_->pts = next_pts_++;
  return encode(frame_, error);
}

// Y row by row; a row like the one above, as most rows of an enlarged
// picture are, is copied.
void FfmpegEncoder::fill_luma(const std::vector<uint8_t>& indices) {
  const auto width = static_cast<size_t>(width_);
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = indices.data() + static_cast<size_t>(y) * width;
    uint8_t* luma = frame_->data[0] + static_cast<ptrdiff_t>(y) * frame_->linesize[0];
    // Equal index rows give equal luma, so the row already written above is copied.
    if (y > 0 && std::memcmp(row, row - width, width) == 0) {
      std::memcpy(luma, luma - frame_->linesize[0], width);
      continue;
    }
    for (size_t x = 0; x < width; ++x) luma[x] = luma_[row[x]];
  }
}

// Each 2 x 2 block's U and V, the mean of its pixels'; a pair of rows like
// the pair above is copied.
void FfmpegEncoder::fill_chroma(const std::vector<uint8_t>& indices) {
  const auto width = static_cast<size_t>(width_);
  for (int j = 0; j < height_ / 2; ++j) {
    uint8_t* blue = frame_->data[1] + static_cast<ptrdiff_t>(j) * frame_->linesize[1];
    uint8_t* red = frame_->data[2] + static_cast<ptrdiff_t>(j) * frame_->linesize[2];
    const uint8_t* upper = indices.data() + static_cast<size_t>(2 * j) * width;
    const uint8_t* lower = upper + width;
    // Index rows are packed, so rows 2j-2 and 2j-1 are one run of 2*width bytes, compared with
    // rows 2j and 2j+1 at once.
    if (j > 0 && std::memcmp(upper - 2 * width, upper, 2 * width) == 0) {
      std::memcpy(blue, blue - frame_->linesize[1], width / 2);
      std::memcpy(red, red - frame_->linesize[2], width / 2);
      continue;
    }
    for (size_t i = 0; i < width / 2; ++i) {
      const uint8_t a = upper[2 * i], b = upper[2 * i + 1], c = lower[2 * i], d = lower[2 * i + 1];
      // A rounded mean: U values 100, 100, 101 and 101 give (402 + 2) / 4 = 101.
      blue[i] = static_cast<uint8_t>((blue_[a] + blue_[b] + blue_[c] + blue_[d] + 2) / 4);
      red[i] = static_cast<uint8_t>((red_[a] + red_[b] + red_[c] + red_[d] + 2) / 4);
    }
  }
}

// Sends a frame (none: the end) and writes every packet the encoder has
// ready, each one frame long.
bool FfmpegEncoder::encode(const AVFrame* frame, std::string& error) {
  // A null frame starts draining, after which receive ends with AVERROR_EOF; EAGAIN means the
  // encoder wants more input first.
  int status = avcodec_send_frame(codec_, frame);
  if (status < 0) return failed("cannot encode a frame", status, error);
  for (;;) {
    status = avcodec_receive_packet(codec_, packet_);
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
    if (status < 0) return failed("cannot encode a frame", status, error);
    // A packet without a duration gets one tick, one frame.
    if (packet_->duration <= 0) packet_->duration = 1;
    av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    // Takes the packet's data and leaves packet_ blank for the next receive.
    status = av_interleaved_write_frame(format_, packet_);
    if (status < 0) return failed("cannot write a frame", status, error);
  }
}

bool FfmpegEncoder::close(std::string& error) {
  // Never opened, or already closed (release() nulls codec_): nothing to finish.
  if (!codec_ || !format_) return true;
  bool ok = encode(nullptr, error);
  if (ok) {
    const int status = av_write_trailer(format_);
    // failed() returns false, so ok ends up true only when the trailer was written.
    ok = status >= 0 || failed("cannot finish the file", status, error);
  }
  if (ok) {
    // Pushes the last buffered bytes to write_packet(); a refused write shows in io_->error or
    // write_errno_.
    avio_flush(io_);
    ok = (io_->error >= 0 && write_errno_ == 0) || failed("cannot write", io_->error, error);
  }
  // Released on success and failure alike.
  release();
  return ok;
}

// A write the descriptor refused says why in the system's words (a full
// disk, say); anything else in FFmpeg's.
bool FfmpegEncoder::failed(const char* what, int code, std::string& error) {
  if (write_errno_ != 0) {
    error = name_ + ": " + std::strerror(write_errno_);
  } else {
    error = name_ + ": " + what + " (" + error_text(code) + ")";
  }
  return false;
}

void FfmpegEncoder::release() {
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  // pb is detached so that freeing the format context leaves the I/O context to the two lines
  // below.
  if (format_) format_->pb = nullptr;
  avformat_free_context(format_);
  format_ = nullptr;
  stream_ = nullptr;
  // Freed through io_->buffer, the buffer the context holds now, which need not be the one
  // open_output() allocated. The free calls accept null, so release() can run twice.
  if (io_) av_freep(&io_->buffer);
  avio_context_free(&io_);
}

// A template so that it converts to whichever callback type avio_alloc_context() takes, with const
// bytes or without.
template <typename Byte>
int FfmpegEncoder::write_packet(void* opaque, Byte* bytes, int size) {
  auto* self = static_cast<FfmpegEncoder*>(opaque);
  int done = 0;
  while (done < size) {
    // Loops over short writes; EINTR retries, and a write of 0 bytes counts as EIO.
    const ssize_t n = ::write(self->fd_, bytes + done, static_cast<size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      self->write_errno_ = n < 0 ? errno : EIO;
      return AVERROR(self->write_errno_);
    }
    done += static_cast<int>(n);
  }
  return size;
}

int64_t FfmpegEncoder::seek(void* opaque, int64_t offset, int whence) {
  const int fd = static_cast<FfmpegEncoder*>(opaque)->fd_;
  // AVSEEK_SIZE asks for the file's size, answered by fstat() without moving the offset.
  if (whence & AVSEEK_SIZE) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? static_cast<int64_t>(status.st_size) : AVERROR(errno);
  }
  // The AVSEEK_FORCE bit is masked off so that lseek() gets a plain SEEK_SET, SEEK_CUR or
  // SEEK_END.
  const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

}  // namespace

}  // namespace host

// Created with new, so the caller's delete matches it.
host::VideoEncoder* korv_make_video_encoder() {
  return new host::FfmpegEncoder;
}

// True means something is missing: an ending that is no video, the encoder, or the muxer; false
// only when this machine has both of the kind's.
bool korv_missing_video_encoder(const char* path, std::string* why) {
  const host::VideoKind* kind = host::kind_of(path);
  if (!kind) {
    *why = "no video";
    return true;
  }
  if (avcodec_find_encoder_by_name(kind->encoder) && av_guess_format(kind->format, nullptr, nullptr)) return false;
  *why = std::string("FFmpeg's libraries on this machine have no ") + kind->codec + " encoder (" + kind->encoder +
         ") or no " + kind->format + " writer, which " + std::string(kind->ending) + " videos need";
  return true;
}
