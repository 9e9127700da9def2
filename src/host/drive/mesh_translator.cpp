#include "host/drive/mesh_translator.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "convert/convert.h"

namespace host {

namespace {

// Conversions kept at most; a directory of meshes is shown a few at a time.
constexpr size_t kMostKept = 32;

}  // namespace

MeshTranslator::Kept MeshTranslator::kept_of(const struct stat& status) {
  Kept kept;
  kept.size = uintmax_t(status.st_size);
  kept.changed = status.st_mtim.tv_sec;
  kept.changed_ns = status.st_mtim.tv_nsec;
  kept.device = uintmax_t(status.st_dev);
  kept.inode = uintmax_t(status.st_ino);
  kept.status_changed = status.st_ctim.tv_sec;
  kept.status_changed_ns = status.st_ctim.tv_nsec;
  return kept;
}

bool MeshTranslator::same_file(const Kept& a, const Kept& b) {
  return a.size == b.size && a.changed == b.changed && a.changed_ns == b.changed_ns && a.device == b.device &&
         a.inode == b.inode && a.status_changed == b.status_changed && a.status_changed_ns == b.status_changed_ns;
}

MeshTranslator::MeshTranslator(uint32_t dos_free_bytes, const convert::ConvertOptions& options, std::ostream* notes)
    : options_(options), notes_(notes) {
  // With too little memory the viewer stops at start-up; any arena will do.
  options_.arena_bytes = convert::arena_for_memory(dos_free_bytes).value_or(convert::default_arena_bytes());
}

void MeshTranslator::set_options(const convert::ConvertOptions& options) {
  const uint32_t arena_bytes = options_.arena_bytes;
  options_ = options;
  options_.arena_bytes = arena_bytes;
}

// As korvantise-convert tells them.
void MeshTranslator::note(const std::string& linux_path, const convert::Conversion& conversion) const {
  const std::string name = std::filesystem::path(linux_path).filename().string();
  if (!conversion.warning.empty()) *notes_ << "korvantise: " << linux_path << ": " << conversion.warning << "\n";
  *notes_ << convert::summary_line(name, conversion) << "\n";
}

bool MeshTranslator::translates(std::string_view linux_name) const { return convert::reads_file_name(linux_name); }

std::optional<std::string> MeshTranslator::translate(const std::string& linux_path, std::string& error) const {
  struct stat status {};
  if (::stat(linux_path.c_str(), &status) != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  auto found = kept_.find(linux_path);
  Kept kept = kept_of(status);
  kept.options = options_;
  if (found != kept_.end() && same_file(found->second, kept) && convert::same_drawing(found->second.options, options_))
    return found->second.text;
  ++conversions_;
  std::optional<convert::Conversion> conversion = convert::convert_file_guarded(linux_path, options_, error);
  // A failure is not kept: it may be the machine's (a reader stopped while
  // the system was busy or suspended) or a file still being written, and
  // the next open tries again.
  if (!conversion) {
    if (found != kept_.end()) kept_.erase(found);
    return std::nullopt;
  }
  if (notes_) note(linux_path, *conversion);
  if (kept_.size() >= kMostKept && found == kept_.end()) kept_.erase(kept_.begin());
  kept.text = std::move(conversion->text);
  std::optional<std::string> text = kept.text;
  kept_[linux_path] = std::move(kept);
  return text;
}

std::shared_ptr<const platform::FileTranslator> make_mesh_translator(uint32_t dos_free_bytes,
                                                                     const convert::ConvertOptions& options,
                                                                     std::ostream* notes) {
  return std::make_shared<MeshTranslator>(dos_free_bytes, options, notes);
}

}  // namespace host
