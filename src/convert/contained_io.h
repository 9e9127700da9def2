// Files a model may bring in: a glTF names its buffers and images by URI, an
// OBJ its material library by name, and Assimp would open whatever they say
// (/etc/passwd, ../../../home/...).  The readers open files only through
// this, which allows the model itself and what lies in its own directory and
// below, and remembers the first name it refused, for the message.
#pragma once

#include <assimp/DefaultIOSystem.h>

#include <filesystem>
#include <string>

namespace convert {

// Whether `file`, its links and ".." followed, lies in `directory` or below.
bool lies_within(const std::filesystem::path& directory, const std::filesystem::path& file);

class ContainedIOSystem : public Assimp::DefaultIOSystem {
 public:
  explicit ContainedIOSystem(const std::string& model_path);

  bool Exists(const char* file) const override;
  Assimp::IOStream* Open(const char* file, const char* mode = "rb") override;

  // The first name refused, as the model gave it where that can be told
  // (relative to the model's directory); empty when none was.
  const std::string& refused() const { return refused_; }

 private:
  bool inside(const std::string& file) const;
  bool allowed(const char* file) const;

  std::string model_path_;
  std::string model_prefix_;  // the model's directory as given, with its '/'
  std::filesystem::path directory_;
  mutable std::string refused_;
};

}  // namespace convert
