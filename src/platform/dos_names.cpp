/*
 * Maps the Linux current directory to a DOS view of 8.3 names. dos_directory lists and sorts the
 * entries and gives names that already fit 8.3 their own upper-case name, with upper-case Linux
 * names claimed first so that they win a clash. Every other entry gets a numbered ~N alias built
 * from its Linux name. resolve_dos_name tries the text as a path first, then looks it up without
 * regard to case among the DOS names, and then among the Linux names.
 */
#include "platform/dos_names.h"

#include <algorithm>
#include <limits>
#include <set>
#include <system_error>

namespace platform {

namespace {

constexpr size_t kBaseChars = 8;
constexpr size_t kExtensionChars = 3;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) { return upper(c); });
  return out;
}

// Letters, digits and the punctuation that DOS allows in a file name.
bool is_dos_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

struct LinuxEntry {
  std::string name;
  std::filesystem::path path;
  DosEntryKind kind = DosEntryKind::other;
  uint32_t size = 0;
};

LinuxEntry describe(const std::filesystem::directory_entry& entry) {
  LinuxEntry out;
  out.name = entry.path().filename().string();
  out.path = entry.path();
  std::error_code ec;
  // If status fails, the entry keeps kind other and size 0.
  std::filesystem::file_status status = entry.status(ec);  // follows symbolic links
  if (ec) return out;
  if (std::filesystem::is_regular_file(status)) {
    out.kind = DosEntryKind::file;
    uintmax_t bytes = entry.file_size(ec);
    // Sizes above the largest uint32_t are clamped to it rather than wrapped, and a failed size
    // read gives 0.
    out.size = ec ? 0 : static_cast<uint32_t>(std::min<uintmax_t>(bytes, std::numeric_limits<uint32_t>::max()));
  } else if (std::filesystem::is_directory(status)) {
    out.kind = DosEntryKind::directory;
  }
  return out;
}

// Sorted by the bytes of the Linux name, so that aliases come out the same
// on every run.
std::vector<LinuxEntry> list_current_directory() {
  std::vector<LinuxEntry> entries;
  std::error_code ec;
  std::filesystem::directory_iterator it(".", ec);
  // A failure to open or advance the iterator ends the listing quietly, keeping what was read so
  // far.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) entries.push_back(describe(*it));
  std::sort(entries.begin(), entries.end(), [](const LinuxEntry& a, const LinuxEntry& b) { return a.name < b.name; });
  return entries;
}

// Part of an alias: upper case, blanks (and in the base, dots) dropped, every
// character DOS does not allow turned into '_' (one for a whole UTF-8
// sequence).
std::string alias_part(std::string_view text, bool drop_dots) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || (drop_dots && c == '.')) continue;
    // Continuation bytes are skipped, so a multibyte character yields one '_' from its lead byte;
    // for example, the two-byte 'é' becomes a single '_'.
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // UTF-8 continuation byte
    out += is_dos_char(c) ? upper(c) : '_';
  }
  return out;
}

struct AliasBasis {
  std::string base;
  std::string extension;
};

// Leading dots are skipped; the extension is what follows the last dot.
AliasBasis alias_basis(std::string_view name) {
  // For an all-dot name find_first_not_of gives npos, and min clamps it so that remove_prefix
  // empties the name; the base then becomes "_".
  size_t start = std::min(name.find_first_not_of('.'), name.size());
  name.remove_prefix(start);
  size_t dot = name.rfind('.');
  AliasBasis basis;
  basis.base = alias_part(name.substr(0, dot), true);
  // For example, "my file.tar.gz" gives base "MYFILETAR" (blank and dot dropped) and extension
  // "GZ", and ".bashrc" gives base "BASHRC" with no extension.
  if (basis.base.empty()) basis.base = "_";
  if (dot != std::string_view::npos) basis.extension = alias_part(name.substr(dot + 1), false).substr(0, kExtensionChars);
  return basis;
}

std::string alias_name(const AliasBasis& basis, size_t number) {
  std::string tail = "~" + std::to_string(number);
  // The base is cut so that base and tail together fit eight characters: number 1 leaves six,
  // turning "MYFILETAR" into "MYFILE~1.GZ", while number 10 leaves five.
  std::string name = basis.base.substr(0, kBaseChars - tail.size()) + tail;
  if (!basis.extension.empty()) name += "." + basis.extension;
  return name;
}

std::string unique_alias(std::string_view linux_name, const std::set<std::string>& taken) {
  AliasBasis basis = alias_basis(linux_name);
  // At most taken.size() numbers are in use, so this stops within six digits.
  for (size_t number = 1;; ++number) {
    std::string name = alias_name(basis, number);
    if (!taken.count(name)) return name;
  }
}

DosDirEntry dos_entry(const LinuxEntry& entry, std::string dos_name) {
  DosDirEntry out;
  out.dos_name = std::move(dos_name);
  out.path = entry.path;
  out.kind = entry.kind;
  // Linux dot files are marked hidden.
  out.hidden = !entry.name.empty() && entry.name[0] == '.';
  out.size = entry.size;
  return out;
}

}  // namespace

// Only the first dot splits the name, so a second dot lands in the extension, where is_dos_char
// rejects it: "a.b.c" is not valid.
bool is_valid_dos_name(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > kBaseChars) return false;
  if (dot != std::string_view::npos && (extension.empty() || extension.size() > kExtensionChars)) return false;
  return std::all_of(base.begin(), base.end(), is_dos_char) &&
         std::all_of(extension.begin(), extension.end(), is_dos_char);
}

// Valid names already in upper case keep their name first, then the other
// valid names in byte order; whatever is left gets the lowest free alias.
std::vector<DosDirEntry> dos_directory() {
  std::vector<LinuxEntry> entries = list_current_directory();
  std::vector<DosDirEntry> table;
  std::set<std::string> taken;
  std::vector<bool> named(entries.size(), false);
  // Claiming a name inserts its upper-case form into taken, so of "README" and "readme" the first
  // pass takes README, and readme is later aliased README~1.
  auto claim_valid = [&](bool upper_case_only) {
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string& name = entries[i].name;
      if (named[i] || !is_valid_dos_name(name) || (upper_case_only && upper(name) != name)) continue;
      if (!taken.insert(upper(name)).second) continue;
      named[i] = true;
      table.push_back(dos_entry(entries[i], upper(name)));
    }
  };
  claim_valid(true);
  claim_valid(false);
  // Aliases are made only after every valid name has been claimed, in byte order of the Linux
  // names, so an alias never takes a name that a valid file keeps.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (named[i]) continue;
    std::string alias = unique_alias(entries[i].name, taken);
    taken.insert(alias);
    table.push_back(dos_entry(entries[i], alias));
  }
  // The table is sorted by DOS name, whichever pass named each entry.
  std::sort(table.begin(), table.end(),
            [](const DosDirEntry& a, const DosDirEntry& b) { return a.dos_name < b.dos_name; });
  return table;
}

std::optional<std::filesystem::path> resolve_dos_name(std::string_view dos_name) {
  if (dos_name.empty()) return std::nullopt;
  std::filesystem::path exact{std::string(dos_name)};
  std::error_code ec;
  // An existing path as given wins, even one with directory parts or with a case that the table
  // would not show.
  if (std::filesystem::exists(exact, ec)) return exact;
  // Names with separators are not looked up in the table, since it holds only the current
  // directory.
  if (dos_name.find('/') != std::string_view::npos || dos_name.find('\\') != std::string_view::npos) return std::nullopt;
  std::vector<DosDirEntry> table = dos_directory();
  for (const DosDirEntry& entry : table) {
    if (same_ignoring_case(entry.dos_name, dos_name)) return entry.path;
  }
  // This pass lets a program open an aliased file by its Linux name in another case; for example,
  // "MY FILE.TXT" finds "my file.txt", whose DOS name is MYFILE~1.TXT.
  for (const DosDirEntry& entry : table) {
    if (same_ignoring_case(entry.path.filename().string(), dos_name)) return entry.path;
  }
  return std::nullopt;
}

}  // namespace platform
