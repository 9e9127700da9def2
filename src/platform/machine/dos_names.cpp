#include "platform/machine/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <system_error>
#include <unordered_set>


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

// The kind of a directory entry, from what readdir says of it when it can,
// else (symbolic links, file systems that do not say) from a stat, which
// follows links.
DosEntryKind kind_of(const std::string& dir, const dirent& entry) {
  if (entry.d_type == DT_REG) return DosEntryKind::file;
  if (entry.d_type == DT_DIR) return DosEntryKind::directory;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return DosEntryKind::other;
  struct stat status {};
  if (::stat((dir + "/" + entry.d_name).c_str(), &status) != 0) return DosEntryKind::other;
  if (S_ISREG(status.st_mode)) return DosEntryKind::file;
  return S_ISDIR(status.st_mode) ? DosEntryKind::directory : DosEntryKind::other;
}

struct LinuxEntry {
  std::string name;
  DosEntryKind kind = DosEntryKind::other;
  bool translated = false;
};

// Model files are read as they are, whatever a translator would say of them.
bool is_model_file_name(std::string_view name) {
  size_t dot = name.rfind('.');
  return dot != std::string_view::npos && name.size() - dot == 3 && name[dot + 1] == '3' &&
         upper(name[dot + 2]) == 'D';
}

bool is_translated(const FileTranslator* translator, DosEntryKind kind, std::string_view name) {
  return translator && kind == DosEntryKind::file && !is_model_file_name(name) && translator->translates(name);
}

// A translated file whose extension does not begin with 3 is listed under
// its own base when that is a valid 8.3 base, with an extension that does:
// 3 and the first two letters of its own (see model_extension).
bool needs_model_extension(const LinuxEntry& entry) {
  if (!entry.translated) return false;
  size_t dot = entry.name.rfind('.');
  return dot == std::string::npos || dot + 1 == entry.name.size() || entry.name[dot + 1] != '3';
}

// Sorted by the bytes of the Linux name, so that aliases come out the same
// on every run.
std::vector<LinuxEntry> list_directory(const std::string& dir, const FileTranslator* translator) {
  std::vector<LinuxEntry> entries;
  DIR* stream = ::opendir(dir.c_str());
  if (!stream) return entries;
  while (const dirent* entry = ::readdir(stream)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    DosEntryKind kind = kind_of(dir, *entry);
    entries.push_back({.name = std::string(name), .kind = kind, .translated = is_translated(translator, kind, name)});
  }
  ::closedir(stream);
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
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // UTF-8 continuation byte
    out += is_dos_char(c) ? upper(c) : '_';
  }
  return out;
}

// The extension a translated file is listed with: the program lists names
// that match *.3*, and the rest shows the file's kind, so that spider.obj
// and spider.stl are SPIDER.3OB and SPIDER.3ST.
std::string model_extension(const std::string& linux_name) {
  const size_t dot = linux_name.rfind('.');
  const std::string own = dot == std::string::npos ? "" : alias_part(std::string_view(linux_name).substr(dot + 1), false);
  return own.empty() ? "3D" : "3" + own.substr(0, kExtensionChars - 1);
}

std::string model_file_name(const std::string& linux_name) {
  return upper(std::string_view(linux_name).substr(0, linux_name.rfind('.'))) + "." + model_extension(linux_name);
}

struct AliasBasis {
  std::string base;
  std::string extension;
};

// Leading dots are skipped; the extension is what follows the last dot.
AliasBasis alias_basis(std::string_view name) {
  size_t start = std::min(name.find_first_not_of('.'), name.size());
  name.remove_prefix(start);
  size_t dot = name.rfind('.');
  AliasBasis basis;
  basis.base = alias_part(name.substr(0, dot), true);
  if (basis.base.empty()) basis.base = "_";
  if (dot != std::string_view::npos) basis.extension = alias_part(name.substr(dot + 1), false).substr(0, kExtensionChars);
  return basis;
}

std::string alias_name(const std::string& prefix, size_t number, const std::string& extension) {
  std::string name = prefix + "~" + std::to_string(number);
  if (!extension.empty()) name += "." + extension;
  return name;
}

// Gives each name the lowest free alias, in one pass over the directory.  An
// alias is a prefix of the base (cut to leave room for "~" and the number),
// the number and the extension; for each prefix, width of number and
// extension the numbers below the one kept here are all taken already, and
// a name once taken stays taken, so no number is tried twice.
class AliasMaker {
 public:
  explicit AliasMaker(std::unordered_set<std::string>& taken) : taken_(taken) {}

  // `extension` replaces the name's own when not empty.
  std::string make(std::string_view linux_name, std::string_view extension = {}) {
    AliasBasis basis = alias_basis(linux_name);
    if (!extension.empty()) basis.extension = extension;
    size_t first = 1;
    // Seven digits leave no room for a prefix; a directory holds far fewer
    // names than that, so the loop ends well before.
    for (size_t digits = 1;; ++digits, first *= 10) {
      std::string prefix = basis.base.substr(0, kBaseChars - 1 - std::min(digits, kBaseChars - 1));
      std::string key = std::to_string(digits) + "|" + prefix + "|" + basis.extension;
      size_t& number = next_.try_emplace(key, first).first->second;
      for (; number < first * 10; ++number) {
        std::string name = alias_name(prefix, number, basis.extension);
        if (taken_.insert(name).second) return name;
      }
    }
  }

 private:
  std::unordered_set<std::string>& taken_;
  std::unordered_map<std::string, size_t> next_;
};

DosDirEntry dos_entry(const LinuxEntry& entry, std::string dos_name) {
  DosDirEntry out;
  out.dos_name = std::move(dos_name);
  out.hidden = !entry.name.empty() && entry.name[0] == '.';
  out.linux_name = entry.name;
  out.kind = entry.kind;
  out.translated = entry.translated;
  return out;
}

}  // namespace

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
// valid names in byte order, then translated files their name with .3 and
// their kind (.3OB); so a
// file of the directory never loses its name to a translated one.  Whatever
// is left gets the lowest free alias.
DosDirectory DosDirectory::read(const std::string& host_dir, const FileTranslator* translator) {
  DosDirectory directory;
  directory.dir_ = host_dir.empty() ? "." : host_dir;
  std::vector<LinuxEntry> entries = list_directory(directory.dir_, translator);
  std::vector<DosDirEntry>& table = directory.entries_;
  table.reserve(entries.size());
  std::unordered_set<std::string> taken;
  std::vector<bool> named(entries.size(), false);
  auto claim = [&](size_t i, const std::string& dos_name) {
    if (!is_valid_dos_name(dos_name) || !taken.insert(dos_name).second) return;
    named[i] = true;
    table.push_back(dos_entry(entries[i], dos_name));
  };
  for (bool upper_case_only : {true, false}) {
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string& name = entries[i].name;
      if (named[i] || needs_model_extension(entries[i]) || (upper_case_only && upper(name) != name)) continue;
      claim(i, upper(name));
    }
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!named[i] && needs_model_extension(entries[i])) claim(i, model_file_name(entries[i].name));
  }
  AliasMaker aliases(taken);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (named[i]) continue;
    const std::string extension = needs_model_extension(entries[i]) ? model_extension(entries[i].name) : "";
    table.push_back(dos_entry(entries[i], aliases.make(entries[i].name, extension)));
  }
  std::sort(table.begin(), table.end(),
            [](const DosDirEntry& a, const DosDirEntry& b) { return a.dos_name < b.dos_name; });
  directory.index();
  return directory;
}

// In DOS-name order, so that of several Linux names that differ only in
// case the one with the first DOS name answers to them.
void DosDirectory::index() {
  by_dos_name_.reserve(entries_.size());
  by_linux_name_.reserve(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    by_dos_name_.emplace(entries_[i].dos_name, i);
    by_linux_name_.emplace(upper(entries_[i].linux_name), i);
  }
}

std::filesystem::path DosDirectory::path_of(const DosDirEntry& entry) const {
  return std::filesystem::path(dir_) / entry.linux_name;
}

uint32_t DosDirectory::size_of(const DosDirEntry& entry) const {
  struct stat status {};
  if (::stat(path_of(entry).c_str(), &status) != 0 || status.st_size < 0) return 0;
  return static_cast<uint32_t>(std::min<uintmax_t>(static_cast<uintmax_t>(status.st_size), std::numeric_limits<uint32_t>::max()));
}

const DosDirEntry* DosDirectory::find(std::string_view name) const {
  std::string key = upper(name);
  for (const auto* names : {&by_dos_name_, &by_linux_name_}) {
    auto found = names->find(key);
    if (found != names->end()) return &entries_[found->second];
  }
  return nullptr;
}

const DosDirEntry* DosDirectory::find_linux_name(std::string_view linux_name) const {
  const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const DosDirEntry& e) { return e.linux_name == linux_name; });
  return entry == entries_.end() ? nullptr : &*entry;
}

std::optional<DosFile> resolve_dos_file(const std::string& drive_dir, const FileTranslator* translator,
                                        std::string_view dos_name) {
  if (dos_name.empty()) return std::nullopt;
  std::filesystem::path exact = std::filesystem::path(drive_dir) / std::string(dos_name);
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) {
    DosEntryKind kind = std::filesystem::is_regular_file(exact, ec) ? DosEntryKind::file : DosEntryKind::other;
    return DosFile{.path = exact, .translated = is_translated(translator, kind, exact.filename().string())};
  }
  if (dos_name.find('/') != std::string_view::npos || dos_name.find('\\') != std::string_view::npos) return std::nullopt;
  DosDirectory directory = DosDirectory::read(drive_dir, translator);
  const DosDirEntry* entry = directory.find(dos_name);
  if (!entry) return std::nullopt;
  return DosFile{.path = directory.path_of(*entry), .translated = entry->translated};
}

}  // namespace platform
