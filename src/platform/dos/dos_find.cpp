#include "platform/dos/dos_find.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/machine/dos_names.h"
#include "platform/machine/dos_state.h"
#include "platform/machine/machine.h"

namespace platform {

namespace {

// An 8.3 name as DOS compares it: 8 name characters and 3 extension
// characters, padded with blanks, in upper case.
using NameFields = std::array<char, 11>;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Characters past the field's width are dropped, as DOS drops them when it
// parses a name into its fields.
void fill_field(NameFields& fields, size_t at, size_t width, std::string_view part) {
  for (size_t i = 0; i < part.size() && i < width; ++i) {
    if (part[i] == '*') {
      std::fill(fields.begin() + static_cast<std::ptrdiff_t>(at + i),
                fields.begin() + static_cast<std::ptrdiff_t>(at + width), '?');
      return;
    }
    fields[at + i] = upper(part[i]);
  }
}

NameFields name_fields(std::string_view text) {
  NameFields fields;
  fields.fill(' ');
  size_t dot = text.find('.');
  fill_field(fields, 0, 8, text.substr(0, dot));
  if (dot != std::string_view::npos) fill_field(fields, 8, 3, text.substr(dot + 1));
  return fields;
}

uint8_t attributes_of(const DosDirEntry& entry) {
  uint8_t attributes = entry.hidden ? kAttrHidden : 0;
  switch (entry.kind) {
    case DosEntryKind::file: return attributes | kAttrArchive;
    case DosEntryKind::directory: return attributes | kAttrDirectory;
    case DosEntryKind::other: return attributes | kAttrSystem;
  }
  return attributes;
}

// Plain files are always found; hidden, system and directory entries only
// when the search asks for every one of those bits the entry has.
bool wanted(uint8_t entry_attributes, uint8_t search_attributes) {
  constexpr uint8_t kSpecial = kAttrHidden | kAttrSystem | kAttrDirectory;
  return (entry_attributes & kSpecial & ~search_attributes) == 0;
}

void copy_name(char (&destination)[13], std::string_view name) {
  size_t n = std::min(name.size(), sizeof destination - 1);
  std::memcpy(destination, name.data(), n);
  std::memset(destination + n, 0, sizeof destination - n);
}

// The next entry of the search's directory that matches.
int16_t search_on(DosFindBlock& block) {
  if (!block.directory) return -1;
  std::string_view pattern(block.pattern, strnlen(block.pattern, sizeof block.pattern));
  const std::vector<DosDirEntry>& entries = block.directory->entries();
  while (block.next_entry < entries.size()) {
    const DosDirEntry& entry = entries[block.next_entry++];
    uint8_t attributes = attributes_of(entry);
    if (!wanted(attributes, block.search_attributes) || !dos_wildcard_match(pattern, entry.dos_name)) continue;
    copy_name(block.name, entry.dos_name);
    block.attributes = attributes;
    block.size = block.directory->size_of(entry);
    return 0;
  }
  return -1;
}

}  // namespace

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
  NameFields want = name_fields(pattern);
  NameFields have = name_fields(name);
  for (size_t i = 0; i < want.size(); ++i) {
    if (want[i] != '?' && want[i] != have[i]) return false;
  }
  return true;
}

int16_t dos_findfirst(const char* pattern, DosFindBlock& block, uint8_t search_attributes) {
  if (pattern == nullptr) return -1;
  std::string_view text(pattern, strnlen(pattern, sizeof block.pattern));
  if (text.empty() || text.size() >= sizeof block.pattern) return -1;
  if (text.find_first_of("/\\:") != std::string_view::npos) return -1;
  copy_name(block.pattern, text);
  block.search_attributes = search_attributes;
  block.directory = std::make_shared<const DosDirectory>(current_machine().dos().read_drive());
  block.next_entry = 0;
  return search_on(block);
}

int16_t dos_findnext(DosFindBlock& block) { return search_on(block); }

}  // namespace platform
