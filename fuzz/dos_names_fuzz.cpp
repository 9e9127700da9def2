// A directory of arbitrary Linux names as DOS sees it.  The input's first
// line holds search patterns separated by '|'; every further line is a Linux
// name, made a directory when it ends in '/', else a file that holds its
// place in the list.  Whatever the names: every entry has a unique valid 8.3
// name in upper case, every file opens by that name as itself, every
// directory resolves to itself, and find-first and find-next with each
// pattern list exactly the names a plain matcher picks, in order (every
// other pattern searches for hidden entries and directories as well).
//
// fuzz-options: -max_len=4096
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_find.h"
#include "platform/machine/dos_names.h"
#include "platform/machine/dos_state.h"
#include "platform/machine/machine.h"

namespace {

namespace fs = std::filesystem;

// The Linux path of the file the current machine's drive opens for `dos_name`.
std::optional<fs::path> resolve_dos_name(std::string_view dos_name) {
  std::optional<platform::DosFile> file = platform::current_machine().dos().resolve(dos_name);
  if (!file) return std::nullopt;
  return file->path;
}

constexpr size_t kMaxNames = 64;
constexpr size_t kMaxPatterns = 4;
constexpr size_t kMaxLinuxNameBytes = 255;

fs::path make_drive() {
  char name[] = "/tmp/korv-names-XXXXXX";
  if (!mkdtemp(name)) std::abort();
  return name;
}

platform::MachineConfig drive_config(const fs::path& drive) {
  platform::MachineConfig config;
  config.drive_dir = drive.string();
  return config;
}

// The machine's drive is a scratch directory of its own.
struct World {
  World() : drive(make_drive()), machine(drive_config(drive)), scope(machine) {}
  fs::path drive;
  platform::Machine machine;
  platform::MachineScope scope;
};

World& world() {
  static World w;
  return w;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "dos_names_fuzz: %s\n", what.c_str());
  std::abort();
}

struct Listing {
  std::vector<std::string> patterns;
  std::vector<std::string> linux_names;  // files and directories, directories ending in '/'
};

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t at = 0;;) {
    size_t end = text.find(separator, at);
    parts.push_back(text.substr(at, end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

// Names Linux cannot hold (empty, "." and "..", a slash inside, a NUL, too
// long) and repeats are dropped.
Listing read_listing(std::string_view input) {
  Listing listing;
  std::vector<std::string_view> lines = split(input, '\n');
  // A pattern goes to DOS as a C string: it ends at a NUL.
  for (std::string_view pattern : split(lines[0], '|')) {
    if (listing.patterns.size() < kMaxPatterns) listing.patterns.emplace_back(pattern.substr(0, pattern.find('\0')));
  }
  std::set<std::string_view> seen;
  for (size_t i = 1; i < lines.size() && listing.linux_names.size() < kMaxNames; ++i) {
    std::string_view name = lines[i];
    std::string_view bare = name.substr(0, name.size() - (name.ends_with('/') ? 1 : 0));
    if (bare.empty() || bare == "." || bare == ".." || bare.size() > kMaxLinuxNameBytes) continue;
    if (bare.find('/') != std::string_view::npos || bare.find('\0') != std::string_view::npos) continue;
    if (!seen.insert(bare).second) continue;
    listing.linux_names.emplace_back(name);
  }
  return listing;
}

void make_entries(const Listing& listing) {
  const fs::path& drive = world().drive;
  for (size_t i = 0; i < listing.linux_names.size(); ++i) {
    const std::string& name = listing.linux_names[i];
    if (name.ends_with('/')) {
      fs::create_directory(drive / name.substr(0, name.size() - 1));
    } else {
      std::ofstream(drive / name) << i << "\n";
    }
  }
}

void clear_drive() {
  const fs::path& drive = world().drive;
  for (const fs::directory_entry& entry : fs::directory_iterator(drive)) fs::remove_all(entry.path());
}

// ---- The reference: DOS names and wildcards as plainly as they are told.

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_dos_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// Upper case, 1 to 8 characters, then optionally a dot and 1 to 3.
bool is_upper_8_3(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  return std::all_of(base.begin(), base.end(), is_dos_char) && std::all_of(extension.begin(), extension.end(), is_dos_char);
}

// One field of a pattern against the same field of a name, both padded with
// blanks to the field's width: '?' takes any character, '*' the rest.
bool field_matches(std::string_view pattern, std::string_view name, size_t width) {
  for (size_t i = 0; i < width; ++i) {
    char want = i < pattern.size() ? upper(pattern[i]) : ' ';
    if (want == '*') return true;
    char have = i < name.size() ? name[i] : ' ';
    if (want != '?' && want != have) return false;
  }
  return true;
}

bool reference_match(std::string_view pattern, std::string_view name) {
  size_t pattern_dot = pattern.find('.');
  size_t name_dot = name.find('.');
  std::string_view pattern_ext = pattern_dot == std::string_view::npos ? "" : pattern.substr(pattern_dot + 1);
  std::string_view name_ext = name_dot == std::string_view::npos ? "" : name.substr(name_dot + 1);
  return field_matches(pattern.substr(0, pattern_dot), name.substr(0, name_dot), 8) &&
         field_matches(pattern_ext, name_ext, 3);
}

bool is_searchable(std::string_view pattern) {
  return !pattern.empty() && pattern.size() <= platform::kDosNameChars &&
         pattern.find_first_of("/\\:") == std::string_view::npos;
}

// ---- The checks.

struct Expected {
  std::string dos_name;
  bool directory = false;
  bool hidden = false;
};

std::string linux_name_of(const fs::path& path) { return path.filename().string(); }

// Every entry once, with a unique valid name, each opening as itself.
std::vector<Expected> check_table(const Listing& listing) {
  platform::DosDirectory drive = platform::current_machine().dos().read_drive();
  const std::vector<platform::DosDirEntry>& table = drive.entries();
  if (table.size() != listing.linux_names.size()) fail("the table does not hold every entry once");
  std::set<std::string> dos_names;
  std::vector<Expected> expected;
  for (const platform::DosDirEntry& entry : table) {
    if (!is_upper_8_3(entry.dos_name)) fail("no valid upper-case 8.3 name: " + entry.dos_name);
    if (!dos_names.insert(entry.dos_name).second) fail("a DOS name twice: " + entry.dos_name);
    bool directory = entry.kind == platform::DosEntryKind::directory;
    if (directory) {
      std::optional<fs::path> resolved = resolve_dos_name(entry.dos_name);
      if (!resolved || linux_name_of(*resolved) != entry.linux_name)
        fail(entry.dos_name + " does not resolve to " + entry.linux_name);
    } else {
      platform::DosTextFile file;
      if (!file.open(entry.dos_name.c_str())) fail(entry.dos_name + " does not open");
      platform::NumberRead<int16_t> number = file.read_int16();
      size_t index = static_cast<size_t>(number.value);
      if (number.status != platform::NumberStatus::ok || index >= listing.linux_names.size() ||
          listing.linux_names[index] != entry.linux_name)
        fail(entry.dos_name + " opens another file than " + entry.linux_name);
    }
    expected.push_back({entry.dos_name, directory, entry.linux_name.starts_with('.')});
  }
  if (!std::is_sorted(expected.begin(), expected.end(),
                      [](const Expected& a, const Expected& b) { return a.dos_name < b.dos_name; }))
    fail("the table is not in name order");
  return expected;
}

std::vector<std::string> found_names(const std::string& pattern, uint8_t attributes) {
  std::vector<std::string> found;
  platform::DosFindBlock block;
  for (int16_t result = platform::dos_findfirst(pattern.c_str(), block, attributes); result == 0;
       result = platform::dos_findnext(block)) {
    found.emplace_back(block.name);
    if (found.size() > kMaxNames) fail("the search does not end");
  }
  return found;
}

void check_search(const std::string& pattern, uint8_t attributes, const std::vector<Expected>& table) {
  std::vector<std::string> wanted;
  if (is_searchable(pattern)) {
    for (const Expected& entry : table) {
      bool shown = (!entry.directory || (attributes & platform::kAttrDirectory)) &&
                   (!entry.hidden || (attributes & platform::kAttrHidden));
      if (shown && reference_match(pattern, entry.dos_name)) wanted.push_back(entry.dos_name);
    }
  }
  if (found_names(pattern, attributes) != wanted) fail("the search for \"" + pattern + "\" lists other names");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  world();
  Listing listing = read_listing(std::string_view(reinterpret_cast<const char*>(data), size));
  clear_drive();
  make_entries(listing);
  std::vector<Expected> table = check_table(listing);
  // Every other search asks for hidden entries and directories too.
  for (size_t i = 0; i < listing.patterns.size(); ++i) {
    check_search(listing.patterns[i], i % 2 ? platform::kAttrHidden | platform::kAttrDirectory : 0, table);
  }
  return 0;
}
