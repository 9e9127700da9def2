// DOS find-first and find-next (int 21h functions 4Eh and 4Fh) over the DOS
// drive: DOS wildcard rules on 8.3 names, without regard to case.  Names come
// out sorted, so a run is repeatable.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

class DosDirectory;

// File attribute bits of a DOS directory entry.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

// The disk transfer area of a search, in the shape of the C library's ffblk.
struct DosFindBlock {
  // Search state, kept in the block as DOS keeps it in the reserved bytes:
  // the directory as find-first read it, and where the search stands in it.
  char pattern[13] = {};
  uint8_t search_attributes = 0;
  std::shared_ptr<const DosDirectory> directory;
  size_t next_entry = 0;
  // The entry found.
  uint8_t attributes = 0;
  uint32_t size = 0;
  char name[13] = {};  // at most 12 characters and a NUL
};

// Starts a search over the drive's directory as it is now; files made or
// removed later are not seen by this search.  With `search_attributes` 0 only plain files are found;
// kAttrHidden, kAttrSystem and kAttrDirectory add hidden files (Linux names
// beginning with a dot), entries that are no regular file, and directories.
// Returns 0 and fills `block` with the first match, or -1 when none matches
// (also for a pattern that is no DOS name).
int16_t dos_findfirst(const char* pattern, DosFindBlock& block, uint8_t search_attributes);
// The next match after the one in `block`: 0, or -1 when there is no more.
int16_t dos_findnext(DosFindBlock& block);

// DOS wildcard match of an 8.3 name: the name and extension fields are
// padded with blanks, '?' matches any one character (or a blank), and '*'
// stands for '?' to the end of its field.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace platform
