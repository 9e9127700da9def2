/*
 * Writes GIFs onto a stdio stream through giflib's encoder. GifWriter::open checks the palette and
 * writes the screen descriptor with the padded colour map, and for an animation also the looping
 * block. add_frame turns a whole picture into palette indices with a ColorIndex and passes them to
 * add_patch, which writes each frame's control block, image descriptor and rows. close ends the
 * file, and the destructor ends one that close() was never called on.
 */
#include "host/pictures/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

namespace host {

namespace {

// The same 0xRRGGBB layout that index_row builds from pixel bytes, so palette entries and pixels
// compare as plain numbers.
uint32_t packed(const platform::Rgb& c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

// Output callback for EGifOpen: the stream is the user pointer it was given, and the count that
// fwrite reports goes back to giflib.
int write_to_stream(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* stream = static_cast<std::FILE*>(gif->UserData);
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(length), stream));
}

// The smallest power of two that holds `colors`, never below 2: 1 gives 2, 3 gives 4, 17 gives 32.
int palette_size(size_t colors) {
  int size = 2;
  while (static_cast<size_t>(size) < colors) size *= 2;
  return size;
}

}  // namespace

GifFileType* open_gif_on(std::FILE* stream) {
  int status = 0;
  return EGifOpen(stream, write_to_stream, &status);
}

ColorMapObject* gif_color_map(const std::vector<platform::Rgb>& colors) {
  // An empty list still gets a two-entry map; the slots past the colours hold a default Rgb.
  const int size = palette_size(std::max<size_t>(colors.size(), 1));
  ColorMapObject* map = GifMakeMapObject(size, nullptr);
  if (!map) return nullptr;
  for (int i = 0; i < size; ++i) {
    const platform::Rgb c = static_cast<size_t>(i) < colors.size() ? colors[static_cast<size_t>(i)] : platform::Rgb{};
    map->Colors[i] = {c.r, c.g, c.b};
  }
  return map;
}

// The NETSCAPE2.0 application block: loop count 0, for ever.
bool put_gif_loop_forever(GifFileType* gif) {
  static constexpr std::array<GifByteType, 11> kApplication = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // Sub-block 1, then the loop count as a little-endian 16-bit value.
  static constexpr std::array<GifByteType, 3> kLoop = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, kApplication.size(), kApplication.data()) == GIF_OK &&
         EGifPutExtensionBlock(gif, kLoop.size(), kLoop.data()) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

std::vector<platform::Rgb> distinct_colors(const std::vector<platform::Rgb>& colors) {
  std::vector<platform::Rgb> distinct;
  for (const platform::Rgb& c : colors) {
    if (std::find(distinct.begin(), distinct.end(), c) == distinct.end()) distinct.push_back(c);
  }
  return distinct;
}

// An empty slot holds a colour that belongs in another slot (black, or in
// black's own slot a colour that is not black), so it is never a hit.
ColorIndex::ColorIndex(const std::vector<platform::Rgb>& palette) {
  for (const platform::Rgb& c : palette) colors_.push_back(packed(c));
  // seen_slot(0) is slot 0, and every slot starts at colour 0, so slot 0 gets 1 instead, whose own
  // slot is 39.
  seen_[seen_slot(0)].color = 1;
  // The fast path starts on the first palette entry, whose index 0 matches last_index_.
  if (!colors_.empty()) last_color_ = colors_.front();
}

uint8_t ColorIndex::index_of(uint32_t color) {
  Seen& seen = seen_[seen_slot(color)];
  // A miss searches the palette and overwrites the slot, so two colours that share a slot take
  // turns in it.
  if (seen.color != color) {
    const auto at = std::find(colors_.begin(), colors_.end(), color);
    seen = {color, static_cast<uint8_t>(at == colors_.end() ? 0 : at - colors_.begin())};
  }
  last_color_ = color;
  last_index_ = seen.index;
  return last_index_;
}

void ColorIndex::index_row(const uint8_t* rgb, int pixels, uint8_t* indices) {
  for (int x = 0; x < pixels; ++x, rgb += 3) {
    const uint32_t color = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
    indices[x] = color == last_color_ ? last_index_ : index_of(color);
  }
}

// A writer destroyed without close() still ends its file, but any error is lost.
GifWriter::~GifWriter() {
  if (gif_) EGifCloseFile(gif_, nullptr);
}

namespace {

std::string gif_reason(int status) {
  const char* text = GifErrorString(status);
  return text ? text : "giflib error " + std::to_string(status);
}

}  // namespace

bool GifWriter::failed(std::string& error) {
  // Before a file exists there is no giflib error to read, so a write failure is named instead.
  error = name_ + ": cannot write the GIF (" + gif_reason(gif_ ? gif_->Error : E_GIF_ERR_WRITE_FAILED) + ")";
  return false;
}

bool GifWriter::open(std::FILE* stream, const std::string& name, int width, int height,
                     const std::vector<platform::Rgb>& colors, bool animated, int delay_cs, std::string& error) {
  name_ = name;
  width_ = width;
  height_ = height;
  animated_ = animated;
  delay_cs_ = delay_cs;
  colors_ = colors;
  const int size = palette_size(std::max<size_t>(colors_.size(), 1));
  if (colors_.empty() || size > 256) {
    error = name + ": a GIF holds 1 to 256 colours";
    return false;
  }
  gif_ = open_gif_on(stream);
  if (!gif_) return failed(error);
  ColorMapObject* map = gif_color_map(colors_);
  if (!map) return failed(error);
  // Marks the file GIF89, the version the control and loop extension blocks belong to.
  EGifSetGifVersion(gif_, true);
  const bool put = EGifPutScreenDesc(gif_, width, height, size, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  if (!put || (animated && !put_gif_loop_forever(gif_))) return failed(error);
  return true;
}

bool GifWriter::add_frame(const platform::Image& picture, std::string& error) {
  if (picture.width != width_ || picture.height != height_) {
    error = name_ + ": a frame of another size";
    return false;
  }
  ColorIndex index(colors_);
  std::vector<uint8_t> indices(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  // Rows are contiguous, so the whole picture is indexed as one long row.
  index.index_row(picture.rgb.data(), width_ * height_, indices.data());
  return add_patch({0, 0, width_, height_}, indices, error);
}

bool GifWriter::add_patch(const PixelRect& rect, std::vector<uint8_t>& indices, std::string& error) {
  if (animated_) {
    GraphicsControlBlock control{};
    // Each frame stays under the next, so a patch only redraws its own rectangle.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay_cs_;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    const size_t length = EGifGCBToExtension(&control, block);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block) != GIF_OK) return failed(error);
  }
  // Not interlaced, and no local colour map, so the frame uses the screen's palette.
  if (EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false, nullptr) != GIF_OK) {
    return failed(error);
  }
  for (int y = 0; y < rect.height; ++y) {
    GifPixelType* row = indices.data() + static_cast<size_t>(y) * static_cast<size_t>(rect.width);
    if (EGifPutLine(gif_, row, rect.width) != GIF_OK) return failed(error);
  }
  return true;
}

bool GifWriter::close(std::string& error) {
  int status = 0;
  // Cleared first so the destructor does not close the file again; a second close() returns true.
  GifFileType* gif = std::exchange(gif_, nullptr);
  if (gif && EGifCloseFile(gif, &status) != GIF_OK) {
    error = name_ + ": cannot write the GIF (" + gif_reason(status) + ")";
    return false;
  }
  return true;
}

}  // namespace host
