#include "platform/machine/hercules.h"

#include <algorithm>
#include <utility>

#include "platform/shared/video_memory.h"

namespace platform {

namespace {

constexpr uint16_t kPageMask = kHercPageBytes - 1;

}  // namespace

Rgb HerculesCard::lit_color(MonoTint tint) {
  switch (tint) {
    case MonoTint::white: return {0xC8, 0xC8, 0xC8};
    case MonoTint::green: return {0x33, 0xFF, 0x33};
    case MonoTint::amber: return {0xFF, 0xB0, 0x00};
  }
  return {0xC8, 0xC8, 0xC8};
}

HerculesCard::HerculesCard(PortBus& ports, MachineSignals& signals, UpperPageMoved upper_page_moved,
                           bool fast_writes)
    : signals_(signals),
      upper_page_moved_(std::move(upper_page_moved)),
      fast_writes_(fast_writes),
      memory_(kHercMemoryBytes, 0) {
  ports.map(kHercCrtcIndex, kHercCrtcData, this);
  ports.map(kHercModeControl, kHercModeControl, this);
  ports.map(kHercStatus, kHercStatus, this);
  ports.map(kHercConfiguration, kHercConfiguration, this);
}

bool HerculesCard::shows_graphics() const {
  return (mode_control_ & (kHercGraphicsBit | kHercDisplayOnBit)) == (kHercGraphicsBit | kHercDisplayOnBit);
}

bool HerculesCard::owns_upper_page() const {
  return (configuration_ & kHercUpperPageBit) != 0 && (mode_control_ & kHercGraphicsBit) != 0;
}

// A register left at 0 still gives a one-pixel raster, never an empty picture.
int HerculesCard::raster_width() const { return std::max(1, crtc_[kHorizontalDisplayed] * kHercPositionPixels); }

int HerculesCard::raster_height() const {
  return std::max(1, (crtc_[kVerticalDisplayed] & 0x7F) * ((crtc_[kMaximumScanLine] & 0x1F) + 1));
}

// Scan line y is row y div (R9 + 1) of the CRTC; its low two row-address
// bits pick the 8 KB bank, so each bank holds every fourth line.
Image HerculesCard::scanout(MonoTint tint) const {
  Image image(raster_width(), raster_height());
  Rgb lit = lit_color(tint);
  int lines_per_row = (crtc_[kMaximumScanLine] & 0x1F) + 1;
  int row_bytes = crtc_[kHorizontalDisplayed] * kHercPositionBytes;
  const uint8_t* page = memory_.data() + ((mode_control_ & kHercPageOneBit) ? kHercPageBytes : 0);
  for (int y = 0; y < image.height; ++y) {
    int line_start = ((y % lines_per_row) % kHercBanks) * kHercBankBytes + (y / lines_per_row) * row_bytes;
    for (int x = 0; x < image.width; ++x) {
      uint8_t byte = page[(line_start + (x >> 3)) & kPageMask];
      if (byte & (0x80 >> (x & 7))) image.set(x, y, lit);
    }
  }
  return image;
}

uint8_t HerculesCard::read(uint32_t address) { return memory_[(address - kHercMemoryBase) & 0xFFFF]; }

void HerculesCard::write(uint32_t address, uint8_t value) {
  memory_[(address - kHercMemoryBase) & 0xFFFF] = value;
  signals_.touch_picture();
}

void HerculesCard::write16(uint32_t address, uint16_t value) {
  if (!fast_writes_) return MemoryWindow::write16(address, value);
  memory_[(address - kHercMemoryBase) & 0xFFFF] = static_cast<uint8_t>(value);
  memory_[(address + 1 - kHercMemoryBase) & 0xFFFF] = static_cast<uint8_t>(value >> 8);
  signals_.touch_picture();
}

// The status port: bit 7 follows vertical retrace and bit 0 horizontal
// retrace, so both change between reads as on a running card.
uint8_t HerculesCard::in(uint16_t port) {
  switch (port) {
    case kHercCrtcIndex: return crtc_index_;
    case kHercCrtcData: return crtc_index_ < kCrtcRegisters ? crtc_[crtc_index_] : 0xFF;
    case kHercStatus: {
      ++status_reads_;
      return static_cast<uint8_t>(((status_reads_ & 0x10) << 3) | (status_reads_ & 0x01));
    }
    default: return 0xFF;
  }
}

// The configuration switch gates mode control: graphics only when allowed,
// page 1 only when the upper 32 KB is enabled.
void HerculesCard::write_mode_control(uint8_t value) {
  if (!(configuration_ & kHercAllowGraphicsBit)) value &= static_cast<uint8_t>(~kHercGraphicsBit);
  if (!(configuration_ & kHercUpperPageBit)) value &= static_cast<uint8_t>(~kHercPageOneBit);
  mode_control_ = value;
}

void HerculesCard::out(uint16_t port, uint8_t value) {
  switch (port) {
    case kHercCrtcIndex: crtc_index_ = value; break;
    case kHercCrtcData:
      if (crtc_index_ < kCrtcRegisters) crtc_[crtc_index_] = value;
      break;
    case kHercModeControl:
      write_mode_control(value);
      if (upper_page_moved_) upper_page_moved_();
      break;
    case kHercConfiguration:
      configuration_ = value & (kHercAllowGraphicsBit | kHercUpperPageBit);
      if (upper_page_moved_) upper_page_moved_();
      break;
    default: return;
  }
  signals_.touch_picture();
}

}  // namespace platform
