/*
 * Turns a series of timed pictures into an animated GIF, keeping each picture in held_ until the
 * next call to show, or to finish, fixes how many hundredths of a second it stayed. show scales
 * each picture to the first picture's size, drops repeats, and passes the previous picture to
 * write with its duration. write opens the GIF through begin on the first frame, finds the
 * rectangle that changed against shown_, and splits long delays over several put_frame calls. open
 * must come before show, and finish writes the last held picture and closes the giflib handle.
 */
#include "host/pictures/held_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/pictures/gif.h"
#include "host/pictures/gif_animation.h"

namespace host {

namespace {

// GIF keeps a frame's delay in 16 bits.
constexpr int64_t kLongestDelayCs = 65535;

// The picture at width x height, each pixel the source pixel under its
// centre.
platform::Image resized(const platform::Image& picture, int width, int height) {
  // A picture already at the asked size is returned as it is. Otherwise each output pixel samples
  // the source at the centre of its cell: shrinking 640 wide to 320 gives source_x =
  // (2x+1)*640/640, so x = 0 reads column 1.
  if (picture.width == width && picture.height == height) return picture;
  platform::Image out(width, height);
  for (int y = 0; y < height; ++y) {
    // The 2LL products keep the sum in 64 bits, and since 2y+1 < 2*height the result always stays
    // below picture.height.
    const int source_y = static_cast<int>((2LL * y + 1) * picture.height / (2LL * height));
    for (int x = 0; x < width; ++x) {
      const int source_x = static_cast<int>((2LL * x + 1) * picture.width / (2LL * width));
      out.set(x, y, picture.at(source_x, source_y));
    }
  }
  return out;
}

}  // namespace

HeldGif::~HeldGif() {
  // Closes a GIF that was never finished; finish clears gif_ before closing, so a finished GIF is
  // not closed a second time here.
  if (gif_) EGifCloseFile(gif_, nullptr);
}

void HeldGif::open(std::FILE* stream, const std::string& name) {
  stream_ = stream;
  name_ = name;
}

bool HeldGif::show(platform::Image picture, const std::vector<platform::Rgb>& colors, int64_t at_ms,
                   std::string& error) {
  // Once a frame has been written or a picture is held, the size is fixed: the held picture's when
  // there is one, otherwise that of shown_, the last picture written.
  const bool sized = gif_ || held_;
  if (sized) picture = resized(picture, held_ ? held_->picture.width : shown_.width,
                               held_ ? held_->picture.height : shown_.height);
  const int64_t at_cs = held_cs(at_ms);
  // The comparison comes after resizing, so a picture equal to the held one once scaled is no new
  // frame, and the held one keeps its start time.
  if (held_ && held_->picture.rgb == picture.rgb) return true;
  // The held picture lasts from its start to this picture's hundredth; pictures at 0 ms and 4 ms
  // both fall in hundredth 0, so write drops the first and only the second remains.
  if (held_ && !write(*held_, at_cs - held_->from_cs, error)) return false;
  held_ = Held{std::move(picture), distinct_colors(colors), at_cs};
  // held_ already holds the new picture when this check fails.
  if (held_->colors.empty() || held_->colors.size() > 256) {
    error = name_ + ": a GIF holds 1 to 256 colours";
    return false;
  }
  return true;
}

// A GIF of one picture held for no time at all still shows it.
bool HeldGif::finish(int64_t end_ms, std::string& error) {
  if (!held_ && !gif_) {
    error = name_ + ": no picture to write";
    return false;
  }
  if (held_) {
    // With no frame written yet, a zero delay is raised to one hundredth so the GIF gets at least
    // one frame; a later frame of zero delay is dropped by write.
    const int64_t delay = held_cs(end_ms) - held_->from_cs;
    if (!write(*held_, frames_ == 0 ? std::max<int64_t>(delay, 1) : delay, error)) return false;
    held_.reset();
  }
  int status = 0;
  // gif_ is cleared before closing, so the destructor never closes the handle again, whatever the
  // result.
  GifFileType* gif = std::exchange(gif_, nullptr);
  if (EGifCloseFile(gif, &status) != GIF_OK) {
    error = name_ + ": cannot write the GIF (" + std::string(GifErrorString(status) ? GifErrorString(status) : "?") + ")";
    return false;
  }
  return true;
}

// A frame gone within its hundredth is left out; one held longer than a
// GIF delay can say is followed by frames of one unchanged pixel.
bool HeldGif::write(const Held& held, int64_t delay_cs, std::string& error) {
  // A delay of zero or less writes nothing and never reaches begin, so the GIF is only opened by a
  // frame that stays on screen.
  if (delay_cs <= 0) return true;
  if (!gif_ && !begin(held, error)) return false;
  // The first frame covers the whole picture; later ones cover only where the picture differs from
  // shown_, which DISPOSE_DO_NOT leaves on screen beneath them.
  PixelRect rect = frames_ == 0 ? PixelRect{0, 0, held.picture.width, held.picture.height}
                                : changed_rect(shown_, held.picture);
  // A picture equal to shown_ (after a different one came and went within a hundredth) still needs
  // a frame to carry its delay, so one pixel is redrawn with its own colour.
  if (rect.empty()) rect = {0, 0, 1, 1};
  shown_ = held.picture;
  while (delay_cs > 0) {
    // Delays beyond 65535 hundredths are split: 70000 gives a full frame of 65535, then a
    // one-pixel frame of 4465.
    const int64_t part = std::min(delay_cs, kLongestDelayCs);
    if (!put_frame(rect, held, static_cast<int>(part), error)) return false;
    delay_cs -= part;
    rect = {0, 0, 1, 1};
  }
  return true;
}

bool HeldGif::begin(const Held& first, std::string& error) {
  // Runs once, for the first frame: the screen size and global palette are the first picture's,
  // and first_colors_ later decides whether a frame needs a local table.
  gif_ = open_gif_on(stream_);
  if (!gif_) return failed(error);
  first_colors_ = first.colors;
  ColorMapObject* map = gif_color_map(first_colors_);
  if (!map) return failed(error);
  // Asks for GIF89, which the graphics control and looping extensions need.
  EGifSetGifVersion(gif_, true);
  const bool put = EGifPutScreenDesc(gif_, first.picture.width, first.picture.height, map->ColorCount, 0, map) == GIF_OK;
  // The map is freed right after the screen descriptor, before the result is checked.
  GifFreeMapObject(map);
  if (!put || !put_gif_loop_forever(gif_)) return failed(error);
  return true;
}

bool HeldGif::put_frame(const PixelRect& rect, const Held& held, int delay_cs, std::string& error) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  // DelayTime is in hundredths; write keeps it within 1 to 65535.
  control.DelayTime = delay_cs;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType block[4];
  const size_t length = EGifGCBToExtension(&control, block);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block) != GIF_OK) return failed(error);
  // A palette equal to the first picture's uses the global table; any other palette goes out as a
  // local one.
  ColorMapObject* local = held.colors == first_colors_ ? nullptr : gif_color_map(held.colors);
  // giflib keeps its own copy of a frame's palette and drops it unfreed when
  // the next frame has none: let it go first.
  if (!local && gif_->Image.ColorMap) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  const bool put = EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false, local) == GIF_OK;
  if (local) GifFreeMapObject(local);
  if (!put) return failed(error);
  ColorIndex index(held.colors);
  indices_.resize(static_cast<size_t>(rect.width));
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    // Offset of the rectangle's first pixel in row y of the packed RGB buffer, three bytes a
    // pixel; indices_ is reused across rows and frames.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(held.picture.width) + static_cast<size_t>(rect.left)) * 3;
    index.index_row(held.picture.rgb.data() + at, rect.width, indices_.data());
    if (EGifPutLine(gif_, indices_.data(), rect.width) != GIF_OK) return failed(error);
  }
  ++frames_;
  return true;
}

bool HeldGif::failed(std::string& error) {
  // With no handle yet, as when open_gif_on failed, the reason is reported as a write failure.
  const char* reason = GifErrorString(gif_ ? gif_->Error : E_GIF_ERR_WRITE_FAILED);
  error = name_ + ": cannot write the GIF (" + std::string(reason ? reason : "giflib error") + ")";
  return false;
}

}  // namespace host
