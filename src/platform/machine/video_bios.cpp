#include "platform/machine/video_bios.h"

#include <algorithm>

#include "platform/machine/color_card.h"
#include "platform/machine/fonts.h"
#include "platform/machine/memory.h"
#include "platform/machine/ports.h"
#include "platform/shared/bios_data.h"
#include "platform/shared/text_screen.h"
#include "platform/shared/video_memory.h"
#include "platform/shared/video_modes.h"

namespace platform {

namespace {

// The layouts the drawing routines are written for, from their modes' rows;
// both CGA modes share theirs.
constexpr const VideoMode& kTextRow = known_mode(kTextMode80x25);
constexpr const VideoMode& kPlaneRow = known_mode(kEgaMode640x350);
constexpr const VideoMode& kCgaRow = known_mode(kCgaMode640x200);
constexpr uint32_t kTextPageBytes = kTextRow.page_bytes;
constexpr uint32_t kPlanePageBytes = kPlaneRow.page_bytes;
constexpr int kPlaneCellLines = kPlaneRow.cell_lines;
constexpr int kCgaCellLines = kCgaRow.cell_lines;
constexpr int kCgaBankBytes = 100 * kCgaLineBytes;  // 100 scan lines
constexpr int kCgaCellRowBytes = kCgaCellLines / 2 * kCgaLineBytes;  // per bank
constexpr int kPlaneCellRowBytes = kPlaneCellLines * kEgaLineBytes;
constexpr uint8_t kMapMaskAll = 0x0F;

// What the BIOS makes of a mode byte it did not set itself: 80 columns of
// text on one page, which it neither scrolls nor pages.
constexpr VideoMode kForeignMode{.kind = ModeKind::text, .columns = kTextColumns, .rows = kTextRows, .pages = 1};

enum class CellDrawing : uint8_t { text, planes, cga };

constexpr CellDrawing cell_drawing(const VideoMode& mode) {
  if (mode.kind == ModeKind::text) return CellDrawing::text;
  return mode.planes == 4 ? CellDrawing::planes : CellDrawing::cga;
}

// Physical address of scan line y of a CGA graphics mode.
constexpr uint32_t cga_line(int y) { return kColorTextBase + cga_line_start(y); }

// A glyph row at 2 bits a pixel: each lit pixel takes the colour's two bits.
constexpr uint16_t expand_to_pairs(uint8_t glyph_row, uint8_t color) {
  uint16_t pairs = 0;
  for (int pixel = 0; pixel < 8; ++pixel)
    if (glyph_row & (0x80 >> pixel)) pairs |= static_cast<uint16_t>((color & 3) << (14 - 2 * pixel));
  return pairs;
}

}  // namespace

VideoBios::VideoBios(Memory& memory, PortBus& ports, ColorCard& card)
    : memory_(memory), ports_(ports), card_(card) {
  uint8_t* rom = memory_.rom();
  for (int code = 0; code < 128; ++code)
    std::copy(kFont8x8[code], kFont8x8[code] + 8, rom + kRomFontOffset + 8 * code);
  set_mode(kBootMode);
}

void VideoBios::call(Regs& regs) {
  switch (regs.ah()) {
    case 0x00: set_mode(regs.al() & 0x7F); break;
    case 0x02: set_cursor(regs.bh(), Cursor{.row = regs.dh(), .column = regs.dl()}); break;
    case 0x03: read_cursor(regs); break;
    case 0x05: select_page(regs.al()); break;
    case 0x06: scroll_up(regs); break;
    case 0x0E: teletype(regs.al(), regs.bh(), regs.bl()); break;
    case 0x0F: read_mode(regs); break;
    default: break;
  }
}

uint8_t VideoBios::read8(uint32_t address) const { return memory_.read8(address); }
void VideoBios::write8(uint32_t address, uint8_t value) { memory_.write8(address, value); }

void VideoBios::write_register(uint16_t index_port, uint8_t index, uint8_t value) {
  ports_.out16(index_port, Regs::pack(value, index));
}

uint8_t VideoBios::mode() const { return read8(kBiosModeByte); }
const VideoMode& VideoBios::row() const {
  const VideoMode* known = bios_mode(mode());
  return known != nullptr ? *known : kForeignMode;
}

int VideoBios::columns() const { return row().columns; }
uint8_t VideoBios::active_page() const { return read8(kBiosActivePageByte); }

int VideoBios::pages() const { return row().pages; }

VideoBios::Cursor VideoBios::cursor(uint8_t page) const {
  uint32_t at = kBiosCursorWords + 2u * (page & 7);
  return Cursor{.row = read8(at + 1), .column = read8(at)};
}

// Modes the card does not run are refused and leave everything as it was.
void VideoBios::set_mode(uint8_t mode) {
  if (bios_mode(mode) == nullptr) return;
  card_.set_mode(mode);
  write8(kBiosModeByte, mode);
  write8(kBiosColumnsWord, static_cast<uint8_t>(columns()));
  write8(kBiosColumnsWord + 1, 0);
  for (uint32_t i = 0; i < 16; ++i) write8(kBiosCursorWords + i, 0);
  write8(kBiosActivePageByte, 0);
}

void VideoBios::set_cursor(uint8_t page, Cursor at) {
  uint32_t word = kBiosCursorWords + 2u * (page & 7);
  write8(word, at.column);
  write8(word + 1, at.row);
}

void VideoBios::read_cursor(Regs& regs) {
  Cursor at = cursor(regs.bh());
  regs.dx = Regs::pack(at.row, at.column);
  regs.cx = 0x0607;  // the colour text mode's underline cursor
}

void VideoBios::read_mode(Regs& regs) {
  regs.ax = Regs::pack(static_cast<uint8_t>(columns()), mode());
  regs.bx = Regs::pack(active_page(), regs.bl());
}

// The CRTC start address moves the display to the page: in text mode it
// counts cells (a page is 800h of them), in mode 10h plane bytes.
void VideoBios::select_page(uint8_t page) {
  if (page >= pages() || pages() == 1) return;
  const VideoMode& shown = row();
  const uint32_t unit_bytes = shown.kind == ModeKind::text ? 2 : 1;
  uint16_t start = static_cast<uint16_t>(page * shown.page_bytes / unit_bytes);
  write_register(ColorCard::kCrtcIndex, ColorCard::kStartAddressHigh, static_cast<uint8_t>(start >> 8));
  write_register(ColorCard::kCrtcIndex, ColorCard::kStartAddressLow, static_cast<uint8_t>(start));
  write8(kBiosActivePageByte, page);
}

// Function 06h in text mode on the active page; a line count of 0, or one
// larger than the window, blanks the whole window.  The cursor stays.
void VideoBios::scroll_up(const Regs& regs) {
  if (bios_mode(mode()) == nullptr || row().kind != ModeKind::text) return;
  Cursor top_left{.row = regs.ch(), .column = regs.cl()};
  Cursor bottom_right{.row = static_cast<uint8_t>(std::min<int>(regs.dh(), kTextRows - 1)),
                      .column = static_cast<uint8_t>(std::min<int>(regs.dl(), kTextColumns - 1))};
  if (top_left.row > bottom_right.row || top_left.column > bottom_right.column) return;
  scroll_text(active_page(), regs.al(), regs.bh(), top_left, bottom_right);
}

void VideoBios::scroll_text(uint8_t page, int lines, uint8_t attribute, Cursor top_left, Cursor bottom_right) {
  int height = bottom_right.row - top_left.row + 1;
  if (lines == 0 || lines > height) lines = height;
  uint32_t base = kColorTextBase + page * kTextPageBytes;
  for (int row = top_left.row; row <= bottom_right.row; ++row) {
    int source = row + lines;
    for (int column = top_left.column; column <= bottom_right.column; ++column) {
      uint32_t cell = base + text_cell_offset(column + 1, row + 1);
      bool blank = source > bottom_right.row;
      uint32_t from = base + text_cell_offset(column + 1, source + 1);
      write8(cell, blank ? ' ' : read8(from));
      write8(cell + 1, blank ? attribute : read8(from + 1));
    }
  }
}

// Bell, backspace, line feed and carriage return act; every other code is
// drawn at the page's cursor, which moves on and wraps, scrolling the page
// up a cell row at the bottom.
void VideoBios::teletype(uint8_t code, uint8_t page, uint8_t color) {
  page &= 7;
  Cursor at = cursor(page);
  switch (code) {
    case 0x07: return;
    case 0x08:
      if (at.column > 0) --at.column;
      break;
    case 0x0A: new_line(page, at); break;
    case 0x0D: at.column = 0; break;
    default:
      if (at.row < kTextRows && at.column < columns()) draw_cell(page, at, code, color);
      if (++at.column >= columns()) {
        at.column = 0;
        new_line(page, at);
      }
      break;
  }
  set_cursor(page, at);
}

void VideoBios::draw_cell(uint8_t page, Cursor at, uint8_t code, uint8_t color) {
  switch (cell_drawing(row())) {
    case CellDrawing::planes: draw_plane_cell(page, at, code, color); break;
    case CellDrawing::cga: draw_cga_cell(at, code, color); break;
    case CellDrawing::text: draw_text_cell(page, at, code); break;
  }
}

void VideoBios::new_line(uint8_t page, Cursor& at) {
  if (at.row + 1 < kTextRows) {
    ++at.row;
    return;
  }
  at.row = kTextRows - 1;
  switch (cell_drawing(row())) {
    case CellDrawing::planes: scroll_planes(page); break;
    case CellDrawing::cga: scroll_cga(); break;
    case CellDrawing::text: {
      uint8_t attribute = read8(kColorTextBase + page * kTextPageBytes + text_cell_offset(at.column % kTextColumns + 1, at.row + 1) + 1);
      scroll_text(page, 1, attribute, Cursor{}, Cursor{.row = kTextRows - 1, .column = kTextColumns - 1});
      break;
    }
  }
}

void VideoBios::draw_text_cell(uint8_t page, Cursor cell, uint8_t code) {
  write8(kColorTextBase + page * kTextPageBytes + text_cell_offset(cell.column + 1, cell.row + 1), code);
}

// Mode 10h: the cell is cleared in all planes, then the glyph written into
// the colour's planes, with the controller in replace mode; it is left in
// the mode's default state (replace, rotate 0, bit mask FFh, all planes).
void VideoBios::draw_plane_cell(uint8_t page, Cursor cell, uint8_t code, uint8_t color) {
  if (page >= pages()) return;
  uint32_t first = kPlaneWindowBase + page * kPlanePageBytes + cell.row * kPlaneCellRowBytes + cell.column;
  write_register(ColorCard::kGraphicsIndex, kEnableSetResetRegister, 0x00);
  write_register(ColorCard::kGraphicsIndex, kDataRotateRegister, 0x00);
  write_register(ColorCard::kGraphicsIndex, kBitMaskRegister, 0xFF);
  write_register(ColorCard::kSequencerIndex, kMapMaskRegister, kMapMaskAll);
  for (int line = 0; line < kPlaneCellLines; ++line) write8(first + line * kEgaLineBytes, 0);
  write_register(ColorCard::kSequencerIndex, kMapMaskRegister, color & kMapMaskAll);
  for (int line = 0; line < kPlaneCellLines; ++line) write8(first + line * kEgaLineBytes, kFont8x14[code][line]);
  write_register(ColorCard::kSequencerIndex, kMapMaskRegister, kMapMaskAll);
}

// Modes 04h and 06h: one page of 8 x 8 cells; mode 06h copies the glyph
// bytes as they are, mode 04h gives each lit pixel the colour's two bits.
void VideoBios::draw_cga_cell(Cursor cell, uint8_t code, uint8_t color) {
  const int cell_bytes = row().bits_per_pixel;  // a glyph row's 8 pixels
  const bool two_bits = cell_bytes == 2;
  for (int line = 0; line < kCgaCellLines; ++line) {
    uint32_t at = cga_line(cell.row * kCgaCellLines + line) + cell.column * cell_bytes;
    uint8_t glyph_row = kFont8x8[code][line];
    if (!two_bits) {
      write8(at, glyph_row);
      continue;
    }
    uint16_t pairs = expand_to_pairs(glyph_row, color);
    write8(at, static_cast<uint8_t>(pairs >> 8));
    write8(at + 1, static_cast<uint8_t>(pairs));
  }
}

// Each plane in turn, selected for reading and alone in the map mask, is
// moved up one cell row; then the bottom row is cleared in all planes.
void VideoBios::scroll_planes(uint8_t page) {
  uint32_t base = kPlaneWindowBase + page * kPlanePageBytes;
  constexpr int kMoved = (kTextRows - 1) * kPlaneCellRowBytes;
  write_register(ColorCard::kGraphicsIndex, kDataRotateRegister, 0x00);
  write_register(ColorCard::kGraphicsIndex, kBitMaskRegister, 0xFF);
  for (uint8_t plane = 0; plane < 4; ++plane) {
    write_register(ColorCard::kGraphicsIndex, kReadMapRegister, plane);
    write_register(ColorCard::kSequencerIndex, kMapMaskRegister, static_cast<uint8_t>(1 << plane));
    for (int i = 0; i < kMoved; ++i) write8(base + i, read8(base + i + kPlaneCellRowBytes));
  }
  write_register(ColorCard::kGraphicsIndex, kReadMapRegister, 0);
  write_register(ColorCard::kSequencerIndex, kMapMaskRegister, kMapMaskAll);
  for (int i = 0; i < kPlaneCellRowBytes; ++i) write8(base + kMoved + i, 0);
}

void VideoBios::scroll_cga() {
  for (uint32_t bank : {kColorTextBase, kColorTextBase + kCgaOddBank}) {
    for (int i = 0; i < kCgaBankBytes - kCgaCellRowBytes; ++i) write8(bank + i, read8(bank + i + kCgaCellRowBytes));
    for (int i = kCgaBankBytes - kCgaCellRowBytes; i < kCgaBankBytes; ++i) write8(bank + i, 0);
  }
}

}  // namespace platform
