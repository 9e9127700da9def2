// Files of the host that the DOS drive shows in another form.  A host gives
// the machine a translator to make files viewable that the program cannot
// read as they are: a mesh file is listed under a model-file name and reads
// as the model the converter makes of it.  The program sees ordinary files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class FileTranslator {
 public:
  virtual ~FileTranslator() = default;
  // Whether the Linux file name (without directory) is one this translator
  // reads, judged by its name alone so that listing a directory stays cheap.
  virtual bool translates(std::string_view linux_name) const = 0;
  // The bytes the program reads for the file at `linux_path`, or nothing and
  // a one-line message in `error` when it cannot be translated.
  virtual std::optional<std::string> translate(const std::string& linux_path, std::string& error) const = 0;
};

}  // namespace platform
