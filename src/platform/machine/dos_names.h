// DOS file names over a Linux directory, the DOS drive.  DOS sees every
// directory entry by an upper-case 8.3 name and matches names without regard
// to case.  A Linux name that is no valid 8.3 name, or one that only differs
// in case from a name already taken, is known to DOS programs by an alias of
// the usual form (TEAPOT~1.3D), and opening the alias opens the real file.
// With a translator on the machine, the host files it reads (meshes, say)
// are model files to DOS: listed under a name whose extension begins with 3
// (their own, or .3D), and read as what the translator makes of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/machine/file_translator.h"

namespace platform {

// The longest DOS file name: 8 characters, a dot, 3 characters.
inline constexpr size_t kDosNameChars = 12;

enum class DosEntryKind { file, directory, other };

struct DosDirEntry {
  std::string dos_name;  // upper case, at most kDosNameChars characters
  std::string linux_name;
  DosEntryKind kind = DosEntryKind::other;
  bool hidden = false;      // a Linux name beginning with a dot
  bool translated = false;  // reads as the translator's output
};

// True when `name` is a valid DOS 8.3 name: 1 to 8 characters, optionally a
// dot and 1 to 3 more, all of them characters DOS allows, in either case.
bool is_valid_dos_name(std::string_view name);

// One reading of a directory as DOS sees it.  A search works on the snapshot
// its find-first took, as a DOS search walks the directory it started in.
class DosDirectory {
 public:
  // The entries of `host_dir` (empty: the current directory), with the
  // files `translator` reads (null: none) as model files.  Empty when the
  // directory cannot be read.
  static DosDirectory read(const std::string& host_dir, const FileTranslator* translator = nullptr);

  // Sorted by DOS name, every DOS name unique without regard to case.
  const std::vector<DosDirEntry>& entries() const { return entries_; }
  // The entry a DOS program means by `name`: its DOS name (alias included),
  // else its Linux name, both without regard to case.  Null when none.
  const DosDirEntry* find(std::string_view name) const;
  // The entry of exactly this Linux name, case included: a host naming a
  // file it was given must not meet a neighbour that differs only in case.
  const DosDirEntry* find_linux_name(std::string_view linux_name) const;
  std::filesystem::path path_of(const DosDirEntry& entry) const;
  // Bytes in the file now, clamped to 32 bits; only the entries a search
  // reports are asked, so a large directory is read without a stat a file.
  uint32_t size_of(const DosDirEntry& entry) const;

 private:
  void index();

  std::string dir_;
  std::vector<DosDirEntry> entries_;
  std::unordered_map<std::string, size_t> by_dos_name_;    // upper-case DOS name to entry
  std::unordered_map<std::string, size_t> by_linux_name_;  // upper-cased Linux name to its first entry
};

// A file on the drive as an open sees it.
struct DosFile {
  std::filesystem::path path;
  bool translated = false;  // read the translator's output, not the file
};

// The file on the drive at `drive_dir` (empty: the current directory), with
// the files `translator` reads (null: none) as model files, that a DOS
// program means by `dos_name`, or nothing when there is none.  An existing
// Linux path (taken from the drive's directory when relative) is taken as it
// is; otherwise the name is looked up in the drive's directory.
std::optional<DosFile> resolve_dos_file(const std::string& drive_dir, const FileTranslator* translator,
                                        std::string_view dos_name);

}  // namespace platform
