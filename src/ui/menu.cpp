/*
 * Draws a framed pop-up list of texts on the text screen and lets the mouse pick one; attribute
 * recolours a rectangle through a gettext/puttext round trip. menu takes two scratch blocks, one
 * for the console's attribute and cursor, laid out like text_info, and one for the screen under
 * the box. It then draws the list, tracks the pointer until a button is pressed, puts screen and
 * console state back and frees the blocks newest first. Entries are near pointers read out of the
 * data segment.
 */
#include "ui/menu.h"

#include <string>

#include "core/fatal.h"
#include "platform/dos/conio.h"
#include "platform/dos/mouse.h"
#include "platform/dos/pc.h"
#include "platform/shared/text_screen.h"
#include "ui/scratch.h"

namespace korvantise {

namespace {

// The console state block is laid out as the C library's text_info record.
constexpr uint16_t kTextInfoBytes = 12;
// Byte offsets in the state block of the current attribute, the normal attribute and the cursor's
// column and row.
constexpr uint16_t kInfoAttribute = 4;
constexpr uint16_t kInfoNormalAttribute = 5;
constexpr uint16_t kInfoColumn = 9;
constexpr uint16_t kInfoRow = 10;

// Bytes of a screen save buffer for a rectangle: 2 a cell.
int save_bytes(int left, int top, int right, int bottom) { return (right - left + 1) * 2 * (bottom - top + 1); }

// A size below 0 or above 64 KB (a rectangle turned inside out) is one the
// stack can never give, as a 16-bit unsigned request of that size could not.
uint16_t take_block(int bytes, const char* out_of_memory) {
  uint16_t block = bytes >= 0 && bytes <= 0xFFFF ? scratch_alloc(static_cast<uint16_t>(bytes)) : 0;
  if (block == 0) fatal(out_of_memory);
  return block;
}

void store_text_info(uint16_t block, const platform::TextInfo& info) {
  // The whole block is zeroed first, so the fields not set below read as 0.
  for (uint16_t i = 0; i < kTextInfoBytes; ++i) platform::near_write8(static_cast<uint16_t>(block + i), 0);
  platform::near_write8(static_cast<uint16_t>(block + kInfoAttribute), info.attribute);
  platform::near_write8(static_cast<uint16_t>(block + kInfoNormalAttribute), info.attribute);
  platform::near_write8(static_cast<uint16_t>(block + kInfoColumn), info.column);
  platform::near_write8(static_cast<uint16_t>(block + kInfoRow), info.row);
}

// Only the attribute and the cursor position are put back from the block.
void restore_text_info(uint16_t block) {
  platform::textattr(platform::near_read8(static_cast<uint16_t>(block + kInfoAttribute)));
  platform::gotoxy(platform::near_read8(static_cast<uint16_t>(block + kInfoColumn)),
                   platform::near_read8(static_cast<uint16_t>(block + kInfoRow)));
}

// Busy-waits: before the menu so the press that opened it is not taken as a pick, after it so the
// pick's release does not reach the caller.
void wait_for_buttons_up() {
  while (platform::mouse_state().buttons != 0) {
  }
}

// At most `width` characters of entry i's text, read out of the data segment.
std::string entry_text(uint16_t entries, int16_t i, int16_t width) {
  // Entry i's pointer is the word at entries + 2 × i.
  uint16_t text = static_cast<uint16_t>(platform::near_read16(static_cast<uint16_t>(entries + 2 * i)));
  std::string out;
  for (int16_t n = 0; n < width; ++n) {
    uint8_t c = platform::near_read8(static_cast<uint16_t>(text + n));
    if (c == 0) break;
    out += static_cast<char>(c);
  }
  return out;
}

void draw_edge(int16_t left, int16_t row, int16_t width, uint8_t first, uint8_t middle, uint8_t last) {
  platform::gotoxy(left, row);
  platform::putch(first);
  for (int16_t i = 0; i < width; ++i) platform::putch(middle);
  platform::putch(last);
}

void draw_menu(int16_t left, int16_t top, int16_t width, int16_t count, uint16_t entries, const FrameChars& frame) {
  draw_edge(left, top, width, frame[0], frame[1], frame[2]);
  for (int16_t i = 0; i < count; ++i) {
    platform::gotoxy(left, top + i + 1);
    std::string text = entry_text(entries, i, width);
    // "%-*.*s" pads or cuts each text to exactly `width` columns, so every row meets the right
    // edge at the same column.
    platform::cprintf("%c%-*.*s%c", frame[3], width, width, text.c_str(), frame[4]);
  }
  draw_edge(left, static_cast<int16_t>(top + count + 1), width, frame[5], frame[6], frame[7]);
}

struct MenuBox {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;

  // Strict bounds leave out the frame: with left 10 and width 12 (right 23), columns 11 to 22 are
  // on an entry.
  bool on_entry(int column, int row) const { return left < column && column < right && top < row && row < bottom; }
  void paint_bar(int16_t entry, int16_t colour) const {
    int16_t row = static_cast<int16_t>(top + entry + 1);
    // Recolours only the inner cells of the entry's row, leaving both frame edges as drawn.
    attribute(static_cast<int16_t>(left + 1), row, static_cast<int16_t>(right - 1), row, colour);
  }
};

// While the pointer is over the entries it is hidden and the highlighted bar
// stands in for it.  The result comes from the reading that saw the press.
int16_t track(const MenuBox& box, int16_t normal, int16_t highlight) {
  int16_t current = -1;
  platform::MouseState mouse;
  do {
    mouse = platform::mouse_state();
    // Mouse coordinates are divided by 8 and made 1-based: x = 87 gives column 11.
    int column = (mouse.x >> 3) + 1;
    int row = (mouse.y >> 3) + 1;
    if (box.on_entry(column, row)) {
      // The first row inside the frame is entry 0: with top 2, row 3 gives entry 0.
      auto entry = static_cast<int16_t>(row - box.top - 1);
      if (entry != current) {
        if (current >= 0) {
          box.paint_bar(current, normal);
        } else {
          // The pointer is hidden only on first entering the entries and shown again only on
          // leaving them, so a press on an entry returns with it still hidden.
          platform::mouse_hide();
        }
        current = entry;
        box.paint_bar(current, highlight);
      }
    } else if (current >= 0) {
      box.paint_bar(current, normal);
      current = -1;
      platform::mouse_show();
    }
  } while (mouse.buttons == 0);
  return current;
}

}  // namespace

// gettext fills the block with character and attribute byte pairs; the loop rewrites every odd
// byte, the attributes, and leaves the characters.
void attribute(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t colour) {
  int bytes = save_bytes(left, top, right, bottom);
  // An empty rectangle, one column or row short (right = left − 1), changes nothing and takes no
  // block.
  if (bytes == 0) return;
  uint16_t block = take_block(bytes, " attribute: out of memory ");
  platform::gettext(left, top, right, bottom, block);
  for (int cell = 1; cell < bytes; cell += 2) {
    platform::near_write8(static_cast<uint16_t>(block + cell), static_cast<uint8_t>(colour));
  }
  platform::puttext(left, top, right, bottom, block);
  scratch_free(block);
}

int16_t menu(int16_t left, int16_t top, int16_t width, int16_t count, uint16_t entries, const FrameChars& frame,
             int16_t normal, int16_t highlight) {
  // The frame takes a column on each side of the texts and a row above and below them.
  MenuBox box{.left = left,
              .top = top,
              .right = static_cast<int16_t>(left + width + 1),
              .bottom = static_cast<int16_t>(top + count + 1)};
  wait_for_buttons_up();
  uint16_t state_block = take_block(kTextInfoBytes, " menu: out of memory ");
  // The screen under the whole box, frame included, is saved before anything is drawn over it.
  uint16_t screen_block = take_block(save_bytes(box.left, box.top, box.right, box.bottom), " menu: out of memory ");
  store_text_info(state_block, platform::gettextinfo());
  platform::gettext(box.left, box.top, box.right, box.bottom, screen_block);
  platform::textattr(static_cast<uint8_t>(normal));
  draw_menu(left, top, width, count, entries, frame);
  // The cursor waits in the bottom-right cell while the pointer is tracked; restore_text_info
  // moves it back afterwards.
  platform::gotoxy(platform::kTextColumns, platform::kTextRows);
  int16_t result = track(box, normal, highlight);
  wait_for_buttons_up();
  // Blocks are freed newest first, as scratch_free demands: the screen block was taken after the
  // state block.
  platform::puttext(box.left, box.top, box.right, box.bottom, screen_block);
  scratch_free(screen_block);
  restore_text_info(state_block);
  scratch_free(state_block);
  return result;
}

}  // namespace korvantise
