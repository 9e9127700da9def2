/*
 * Lets the user pick a file matching "*.3*" from a mouse menu, twenty names a page. The menu's
 * entries live in two scratch blocks: a table of 21 near pointers and a store of names. set_entry
 * chains them, each entry setting the next one's pointer just past its own NUL. get_fname refills
 * the table from the running DOS search each time menu returns the "more" entry, then copies out
 * the pick and frees the blocks in reverse order.
 */
#include "ui/file_picker.h"

#include <cstring>

#include "core/fatal.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/mouse.h"
#include "platform/dos/pc.h"
#include "ui/menu.h"
#include "ui/scratch.h"

namespace korvantise {

namespace {

// 21 slots: twenty names plus the "more" entry at index 20.
constexpr uint16_t kPointerBlockBytes = 42;  // 21 near pointers
constexpr uint16_t kNameStoreBytes = 273;    // 21 names of at most 13 bytes
constexpr int16_t kPageNames = 20;
constexpr int16_t kMoreEntry = 20;
constexpr int16_t kNameWidth = 12;  // a full 8.3 name
constexpr int16_t kMenuAttribute = 0x70;
constexpr int16_t kBarAttribute = 0x07;
constexpr char kPattern[] = "*.3*";
constexpr char kMore[] = "  more...";

uint16_t entry_pointer(uint16_t pointers, int16_t i) {
  return static_cast<uint16_t>(platform::near_read16(static_cast<uint16_t>(pointers + 2 * i)));
}

// Copies `text` with its NUL to entry i and points entry i + 1 just past it.
void set_entry(uint16_t pointers, int16_t i, const char* text) {
  uint16_t at = entry_pointer(pointers, i);
  size_t length = strnlen(text, kNameWidth);
  for (size_t k = 0; k < length; ++k) platform::near_write8(static_cast<uint16_t>(at + k), static_cast<uint8_t>(text[k]));
  platform::near_write8(static_cast<uint16_t>(at + length), 0);
  // Entry 20 is the last slot, so it writes no next pointer; a 22nd word would fall outside the
  // 42-byte table.
  if (i < kMoreEntry) {
    platform::near_write16(static_cast<uint16_t>(pointers + 2 * (i + 1)), static_cast<int16_t>(at + length + 1));
  }
}

// Fills the page from the search's current file on; returns the entry count.
// A file found beyond the twentieth turns into "  more..." and opens the
// next page.
int16_t fill_page(uint16_t pointers, platform::DosFindBlock& search, bool& found) {
  int16_t count = 0;
  // Each page starts writing at entry 0, whose pointer stays at the store's start, so a new page
  // reuses the whole store.
  while (found && count < kPageNames) {
    set_entry(pointers, count, search.name);
    ++count;
    found = platform::dos_findnext(search) == 0;
  }
  // A file still found after twenty names is not written here; it starts the next page when "more"
  // is picked.
  if (found) {
    set_entry(pointers, kMoreEntry, kMore);
    count = kMoreEntry + 1;
  }
  return count;
}

void copy_entry(uint16_t pointers, int16_t i, char* destination) {
  uint16_t at = entry_pointer(pointers, i);
  size_t k = 0;
  // At most 12 bytes are copied; a 12-byte name gets its NUL at destination[12], so the
  // destination needs 13 bytes.
  for (; k < kNameWidth; ++k) {
    destination[k] = static_cast<char>(platform::near_read8(static_cast<uint16_t>(at + k)));
    if (destination[k] == '\0') return;
  }
  destination[k] = '\0';
}

}  // namespace

int16_t get_fname(char* destination, int16_t left_column) {
  uint16_t pointers = scratch_alloc(kPointerBlockBytes);
  // When the pointer table can't be had, the name store is not asked for and the fatal call below
  // ends the program.
  uint16_t names = pointers != 0 ? scratch_alloc(kNameStoreBytes) : 0;
  if (names == 0) fatal("Memory allocation error in get_fname");
  // Entry 0's pointer must be set before fill_page, since set_entry finds each entry's place
  // through its pointer.
  platform::near_write16(pointers, static_cast<int16_t>(names));
  platform::DosFindBlock search;
  bool found = platform::dos_findfirst(kPattern, search, 0) == 0;
  int16_t result = kMoreEntry;
  while (result == kMoreEntry) {
    int16_t count = fill_page(pointers, search, found);
    // The menu leaves the pointer hidden after a pick, so it is shown again before each page.
    platform::mouse_show();
    // Centres the box vertically: 21 entries give top row 2 and bottom frame row 24; 20 entries
    // give rows 2 to 23.
    result = menu(left_column, static_cast<int16_t>((25 - count) / 2), kNameWidth, count, pointers, single_box,
                  kMenuAttribute, kBarAttribute);
  }
  if (result >= 0) copy_entry(pointers, result, destination);
  // The name store goes back first: scratch_free takes only the most recent block.
  scratch_free(names);
  scratch_free(pointers);
  return result;
}

}  // namespace korvantise
