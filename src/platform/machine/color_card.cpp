/*
 * Emulates the colour card's memory, ports and picture. Bytes at B800h live in text_memory_ and
 * serve text and both CGA modes. Bytes behind A000h go through planes_, which is built on
 * graphics_, sequencer_ and fast_writes_ and must be given write_state_changed after any change to
 * those registers. Each store that lands and each handled port write tells signals_ the picture
 * may have changed. scanout picks one reader from the current mode's row, and set_mode resets
 * memory and registers to the mode's defaults.
 */
#include "platform/machine/color_card.h"

#include <algorithm>

#include "platform/shared/text_screen.h"
#include "platform/shared/video_memory.h"
#include "platform/machine/palette.h"
#include "platform/machine/text_scanout.h"

namespace platform {

namespace {

// A blank cell: character 20h with attribute 07h. set_mode stores the low byte first, so the
// character lands on the even byte.
constexpr uint16_t kTextBlank = 0x0720;

// The colour number of pixel `bit` (7 leftmost) from the four plane bytes.
inline int plane_color(uint32_t planes, int bit) {
  // Plane p sits in byte p of `planes`, and the shift brings the pixel's bit to bit 0 of each
  // byte; the further shifts move planes 1 to 3 onto bits 1 to 3. Example: planes 00800080h at bit
  // 7 gives 00010001h, which sets bits 0 and 2, so the colour is 5.
  uint32_t column = planes >> bit;
  return static_cast<int>((column & 1) | ((column >> 7) & 2) | ((column >> 14) & 4) | ((column >> 21) & 8));
}

// How a mode's picture is read out of memory, from its row.
enum class Scan : uint8_t { text, planes, cga_four_colors, cga_two_colors };

// A graphics mode without four planes is a CGA mode, told apart by its bits a pixel: 2 gives four
// colours, any other value gives two.
constexpr Scan scan_of(const VideoMode& mode) {
  if (mode.kind == ModeKind::text) return Scan::text;
  if (mode.planes == 4) return Scan::planes;
  return mode.bits_per_pixel == 2 ? Scan::cga_four_colors : Scan::cga_two_colors;
}

inline const uint8_t* cga_line(const uint8_t* memory, int y) { return memory + cga_line_start(y); }

}  // namespace

// planes_ is built from graphics_, sequencer_ and fast_writes_, which the header declares before
// it, so they already exist here. Each index and data pair is mapped as one range, and the colour
// select is mapped alone.
ColorCard::ColorCard(PortBus& ports, MachineSignals& signals, bool fast_writes)
    : signals_(signals), fast_writes_(fast_writes), text_memory_(kColorTextBytes, 0),
      planes_(graphics_, sequencer_, fast_writes_) {
  ports.map(kSequencerIndex, kSequencerData, this);
  ports.map(kGraphicsIndex, kGraphicsData, this);
  ports.map(kCrtcIndex, kCrtcData, this);
  ports.map(kColorSelect, kColorSelect, this);
}

// A number the table lacks (the BIOS passes none) changes nothing.
void ColorCard::set_mode(uint8_t mode) {
  const VideoMode* row = bios_mode(mode);
  if (row == nullptr) return;
  mode_ = row;
  // Text modes fill every cell with the blank, so offset 0 gets 20h and offset 1 gets 07h;
  // graphics modes fill memory with zero.
  uint16_t fill = text_mode() ? kTextBlank : 0;
  for (uint32_t i = 0; i < kColorTextBytes; i += 2) {
    text_memory_[i] = static_cast<uint8_t>(fill);
    text_memory_[i + 1] = static_cast<uint8_t>(fill >> 8);
  }
  // The registers are reset before write_state_changed so that planes_ takes up the new defaults,
  // not the old mode's. The zeroed CRTC then puts the start address at 0.
  planes_.clear();
  graphics_ = GraphicsController{};
  sequencer_ = Sequencer{};
  planes_.write_state_changed();
  crtc_index_ = 0;
  crtc_.fill(0);
  // The BIOS's colour select values: palette 1 at high intensity in 320 x 200,
  // a white foreground in 640 x 200.
  color_select_ = mode_->number == kCgaMode640x200 ? 0x3F : 0x30;
  signals_.touch_picture();
}

uint8_t ColorCard::plane_byte(int plane, uint16_t offset) const {
  // `plane & 3` keeps the plane in 0 to 3, so plane 5 reads byte 1.
  return static_cast<uint8_t>(planes_.at(offset) >> (8 * (plane & 3)));
}

uint16_t ColorCard::start_address() const {
  // Register 0Ch holds the high byte: 01h and 40h give 0140h.
  return static_cast<uint16_t>((crtc_[kStartAddressHigh] << 8) | crtc_[kStartAddressLow]);
}

void ColorCard::write16(uint32_t address, uint16_t value) {
  const auto low = static_cast<uint8_t>(value);
  const auto high = static_cast<uint8_t>(value >> 8);
  // With fast writes off, every word goes to MemoryWindow::write16. On the fast path both bytes
  // must fall in one window; a word at a window's last byte goes to the base class. The pair sends
  // a single signal.
  if (!fast_writes_) return MemoryWindow::write16(address, value);
  if (address >= kColorTextBase && address + 1 < kColorTextBase + kColorTextBytes) {
    text_memory_[address - kColorTextBase] = low;
    text_memory_[address + 1 - kColorTextBase] = high;
  } else if (address >= kPlaneWindowBase && address + 1 < kPlaneWindowBase + kPlaneWindowBytes) {
    planes_.write(static_cast<uint16_t>(address - kPlaneWindowBase), low);
    planes_.write(static_cast<uint16_t>(address + 1 - kPlaneWindowBase), high);
  } else {
    return MemoryWindow::write16(address, value);
  }
  signals_.touch_picture();
}

uint8_t ColorCard::read(uint32_t address) {
  // Addresses in neither window read FFh.
  if (address >= kColorTextBase && address < kColorTextBase + kColorTextBytes) return text_memory_[address - kColorTextBase];
  if (address >= kPlaneWindowBase && address < kPlaneWindowBase + kPlaneWindowBytes)
    return planes_.read(static_cast<uint16_t>(address - kPlaneWindowBase));
  return 0xFF;
}

void ColorCard::write(uint32_t address, uint8_t value) {
  if (address >= kColorTextBase && address < kColorTextBase + kColorTextBytes) {
    text_memory_[address - kColorTextBase] = value;
  } else if (address >= kPlaneWindowBase && address < kPlaneWindowBase + kPlaneWindowBytes) {
    planes_.write(static_cast<uint16_t>(address - kPlaneWindowBase), value);
  } else {
    // Stores outside both windows are dropped without a signal.
    return;
  }
  signals_.touch_picture();
}

// The data ports return the register that the index selects. A CRTC index past 18h and the colour
// select port both read FFh.
uint8_t ColorCard::in(uint16_t port) {
  switch (port) {
    case kSequencerIndex: return sequencer_.index;
    case kSequencerData: return read_selected(kSequencerRegisters, sequencer_);
    case kGraphicsIndex: return graphics_.index;
    case kGraphicsData: return read_selected(kGraphicsRegisters, graphics_);
    case kCrtcIndex: return crtc_index_;
    case kCrtcData: return crtc_index_ < kCrtcRegisters ? crtc_[crtc_index_] : 0xFF;
    default: return 0xFF;
  }
}

// Index writes signal too, and only an unanswered port returns before the signal. Sequencer and
// graphics data writes are followed by write_state_changed so that planes_ sees them.
void ColorCard::out(uint16_t port, uint8_t value) {
  switch (port) {
    case kSequencerIndex: sequencer_.index = value; break;
    case kSequencerData:
      write_selected(kSequencerRegisters, sequencer_, value);
      planes_.write_state_changed();
      break;
    case kGraphicsIndex: graphics_.index = value; break;
    case kGraphicsData:
      write_selected(kGraphicsRegisters, graphics_, value);
      planes_.write_state_changed();
      break;
    case kCrtcIndex: crtc_index_ = value; break;
    case kCrtcData:
      if (crtc_index_ < kCrtcRegisters) crtc_[crtc_index_] = value;
      break;
    case kColorSelect: color_select_ = value; break;
    default: return;
  }
  signals_.touch_picture();
}

// An index and its data in one call: how the program sets a register, five
// times for every line it draws.  The effect is that of the two byte OUTs.
void ColorCard::out16(uint16_t port, uint16_t value) {
  const auto index = static_cast<uint8_t>(value);
  const auto data = static_cast<uint8_t>(value >> 8);
  switch (port) {
    case kGraphicsIndex:
      graphics_.index = index;
      write_selected(kGraphicsRegisters, graphics_, data);
      break;
    case kSequencerIndex:
      sequencer_.index = index;
      write_selected(kSequencerRegisters, sequencer_, data);
      break;
    // Other ports become two byte OUTs: 3D4h with 200Ch sets index 0Ch, then writes 20h to 3D5h.
    // Those calls signal for themselves, hence the early return.
    default:
      out(port, index);
      out(static_cast<uint16_t>((port + 1) & kPortMask), data);
      return;
  }
  planes_.write_state_changed();
  signals_.touch_picture();
}

Image ColorCard::scanout(std::optional<TextCell> pointer) const {
  switch (scan_of(*mode_)) {
    case Scan::cga_four_colors: return scan_cga_low();
    case Scan::cga_two_colors: return scan_cga_high();
    case Scan::planes: return scan_planes();
    case Scan::text: break;
  }
  // The start address counts character cells (words); a page that would run
  // past the card's 32 KB shows the last whole screen instead.
  uint32_t first = std::min<uint32_t>(start_address() * 2u, kColorTextBytes - kTextScreenBytes);
  // Example: a start address of 80 begins the picture at byte 160, the second row of cells.
  return render_text_screen(text_memory_.data() + first, pointer);
}

// Gives the colours that the matching scan_ method writes, so the two must change together.
std::vector<Rgb> ColorCard::scanout_colors() const {
  switch (scan_of(*mode_)) {
    case Scan::cga_four_colors: {
      const std::array<Rgb, 4> colors = cga_low_colors();
      return {colors.begin(), colors.end()};
    }
    case Scan::cga_two_colors: return {Rgb{}, kStandardColors[color_select_ & 0x0F]};
    case Scan::text:
    case Scan::planes: break;
  }
  return {kStandardColors.begin(), kStandardColors.end()};
}

Image ColorCard::scan_planes() const {
  Image image(mode_->width, mode_->height);
  const int line_bytes = mode_->line_bytes;
  uint16_t row_start = start_address();
  // Rows start at the CRTC start address and advance line_bytes at a time, wrapping within 16
  // bits. Each byte gives eight pixels with bit 7 leftmost, so column 2 at bit 7 is x = 16.
  for (int y = 0; y < image.height; ++y, row_start = static_cast<uint16_t>(row_start + line_bytes)) {
    for (int column = 0; column < line_bytes; ++column) {
      uint32_t planes = planes_.at(static_cast<uint16_t>(row_start + column));
      for (int bit = 7; bit >= 0; --bit) image.set(column * 8 + 7 - bit, y, kStandardColors[plane_color(planes, bit)]);
    }
  }
  return image;
}

// 640 x 200: one bit a pixel, lit in the colour select's foreground.
Image ColorCard::scan_cga_high() const {
  Image image(mode_->width, mode_->height);
  Rgb lit = kStandardColors[color_select_ & 0x0F];
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* line = cga_line(text_memory_.data(), y);
    // Pixel x is bit 7 - (x & 7) of byte x / 8, so x = 10 tests mask 20h in byte 1. Unset pixels
    // keep the value the Image was built with.
    for (int x = 0; x < image.width; ++x)
      if (line[x >> 3] & (0x80 >> (x & 7))) image.set(x, y, lit);
  }
  return image;
}

// 320 x 200: two bits a pixel; 0 is the colour select's background, 1 to 3
// come from palette 0 (green, red, brown) or 1 (cyan, magenta, white), bright
// when the intensity bit is set.
std::array<Rgb, 4> ColorCard::cga_low_colors() const {
  // Palette 1 (bit 5) starts at index 3 and palette 0 at index 2; the colours step by 2, and the
  // intensity bit adds 8. Example: 30h gives background 0 and indexes 11, 13 and 15.
  int first = (color_select_ & 0x20) ? 3 : 2;
  int bright = (color_select_ & 0x10) ? 8 : 0;
  return {kStandardColors[color_select_ & 0x0F], kStandardColors[first + bright], kStandardColors[first + 2 + bright],
          kStandardColors[first + 4 + bright]};
}

Image ColorCard::scan_cga_low() const {
  Image image(mode_->width, mode_->height);
  const std::array<Rgb, 4> colors = cga_low_colors();
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* line = cga_line(text_memory_.data(), y);
    // A byte holds four pixels, the leftmost in its top two bits, so x = 5 reads byte 1 shifted
    // right by 4.
    for (int x = 0; x < image.width; ++x) image.set(x, y, colors[(line[x >> 2] >> (6 - 2 * (x & 3))) & 3]);
  }
  return image;
}

}  // namespace platform
