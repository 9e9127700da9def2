// Files a model may bring in: a glTF names its buffers and images by URI, an
// OBJ its material library by name, a Collada its textures, and Assimp would
// open whatever they say (/etc/passwd, ../../../home/..., a FIFO, .ssh/id_rsa).
// The readers open files only through this, which allows the model itself
// and the regular files in its own directory and below, never through a
// hidden file or directory nor by a file:// URI, and remembers the first
// problem met, for the message.  Whether a name outside the directory exists
// is never told.
#pragma once

#include <assimp/DefaultIOSystem.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace convert {

// A name read from a file, fit to print on a terminal: control characters
// (C0, DEL, C1) and bytes that are not UTF-8 are shown as \xNN, so that
// a name cannot retitle or clear the terminal.  Every name a model gives
// goes through this before it is shown.
std::string printable_name(std::string_view name);

// Whether `file`, its links and ".." followed, lies in `directory` or below.
bool lies_within(const std::filesystem::path& directory, const std::filesystem::path& file);

enum class CompanionProblem { none, empty_name, file_uri, outside, hidden, missing, not_regular, unreadable };

// What is wrong, by its name alone, with `written` (a name as the model
// wrote it, joined to `base`: the model's directory as given, "" for the
// working directory) as a file of the model in `directory`.  The name and
// its %XX-decoded form are both judged, as Assimp tries both; a name that
// leads out of `directory` is `outside` whether or not it exists.
CompanionProblem name_problem(const std::filesystem::path& directory, const std::filesystem::path& base,
                              std::string_view written);

// The conversion's one-line error for a companion file the model needs:
// "refers to a file outside its directory: NAME" and its kin.
std::string companion_error(CompanionProblem problem, std::string_view written);
// A warning's middle for a companion the model can do without (a material
// library, a texture): "is missing", "lies outside the model's directory"...
std::string_view companion_phrase(CompanionProblem problem);

using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// `path` opened for reading without waiting on a FIFO or a device (opened
// non-blocking, then checked to be a regular file); null and why when not.
FileHandle open_regular(const std::filesystem::path& path, CompanionProblem& problem);

class ContainedIOSystem : public Assimp::DefaultIOSystem {
 public:
  explicit ContainedIOSystem(const std::string& model_path);

  bool Exists(const char* file) const override;
  Assimp::IOStream* Open(const char* file, const char* mode = "rb") override;

  // The first problem met, with the name as the model gave it where that
  // can be told (relative to the model's directory); `none` when no file
  // was refused or missing.  Assimp retries a name it cannot open under
  // guessed forms: the first attempt is the model's own name.
  CompanionProblem problem() const { return problem_; }
  const std::string& problem_name() const { return problem_name_; }

 private:
  std::string given(const char* file) const;
  CompanionProblem refusal(const char* file) const;
  void note(CompanionProblem problem, const char* file) const;

  std::string model_path_;
  std::string model_prefix_;  // the model's directory as given, with its '/'
  std::filesystem::path directory_;
  mutable CompanionProblem problem_ = CompanionProblem::none;
  mutable std::string problem_name_;
};

}  // namespace convert
