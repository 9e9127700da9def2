// Mesh files on the DOS drive: the host shows every file the converter reads
// (OBJ, STL, glTF and the rest; never the viewer's own .3d files) as the
// model file the converter makes of it, so the program opens a mesh as it
// opens any model.  Conversions are kept while the file stays the same, so
// showing a model again does not convert it again; a failed one is tried
// again at the next open.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "convert/convert.h"
#include "platform/machine/file_translator.h"

namespace host {

class MeshTranslator : public platform::FileTranslator {
 public:
  // Models are fitted to the arena the viewer takes from this much memory,
  // and drawn as `options` say (their arena is set here).
  // `notes` (null: none) gets what each conversion is worth telling: the
  // converter's warning and its summary line.
  explicit MeshTranslator(uint32_t dos_free_bytes, const convert::ConvertOptions& options = {},
                          std::ostream* notes = nullptr);

  // A file kept from a conversion with other options is converted again.
  void set_options(const convert::ConvertOptions& options);

  bool translates(std::string_view linux_name) const override;
  std::optional<std::string> translate(const std::string& linux_path, std::string& error) const override;

  // How many conversions have run (the rest came from what was kept).
  int conversions() const { return conversions_; }

 private:
  // A file is the same while its size, inode and both times are: a mesh of
  // the same size written with the same modification time is another inode
  // or has another status-change time.
  struct Kept {
    uintmax_t size = 0;
    std::time_t changed = 0;
    long changed_ns = 0;
    convert::ConvertOptions options;
    uintmax_t device = 0;
    uintmax_t inode = 0;
    std::time_t status_changed = 0;
    long status_changed_ns = 0;
    std::optional<std::string> text;
  };

  void note(const std::string& linux_path, const convert::Conversion& conversion) const;
  static Kept kept_of(const struct stat& status);
  static bool same_file(const Kept& a, const Kept& b);

  convert::ConvertOptions options_;
  std::ostream* notes_ = nullptr;
  mutable std::map<std::string, Kept> kept_;
  mutable int conversions_ = 0;
};

std::shared_ptr<const platform::FileTranslator> make_mesh_translator(uint32_t dos_free_bytes,
                                                                     const convert::ConvertOptions& options = {},
                                                                     std::ostream* notes = nullptr);

}  // namespace host
