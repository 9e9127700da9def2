/*
 * Lets Assimp's readers open only the model itself and the regular files in its directory or
 * below, and shapes the names models give into text fit for a terminal. Exists and Open both go
 * through refusal, which strips the model's directory prefix with given and passes the rest to
 * name_problem. name_problem judges the name both as written and %XX-decoded, through
 * path_problem, names_hidden and lies_within, all of which compare paths after resolved has
 * followed links. A name that passes is opened with open_regular. note keeps only the first
 * problem in the mutable fields, so the const Exists can record it too.
 */
#include "convert/files/contained_io.h"

#include <assimp/DefaultIOStream.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace convert {

namespace {

// The path with every link and "..", resolved as far as the path exists.
std::filesystem::path resolved(const std::filesystem::path& path) {
  std::error_code ec;
  // When canonicalising fails, the path is only made absolute and normalised, so links in it are
  // not followed.
  std::filesystem::path full = std::filesystem::weakly_canonical(path, ec);
  return ec ? std::filesystem::absolute(path, ec).lexically_normal() : full;
}

// How long a UTF-8 sequence that starts with `lead` is (0: it starts none).
size_t utf8_length(unsigned char lead) {
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms, and leads above 0xF4
  // because they would go past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The length of the UTF-8 sequence at `at` that is not a control
// character, or 0.
size_t printable_sequence(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // Bytes below 0x20 and 0x7F are not in this range, and utf8_length returns 0 for them, so they
  // are escaped.
  if (lead >= 0x20 && lead < 0x7F) return 1;
  const size_t length = utf8_length(lead);
  // A sequence cut short by the end of the text gives 0, so each of its bytes is then escaped on
  // its own.
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = at + 1; i < at + length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  // For example 0xC2 0x9B (U+009B) gives 0: the lead prints as \xc2, and the lone 0x9B then fails
  // as a lead and prints as \x9b.
  if (lead == 0xC2 && byte(at + 1) < 0xA0) return 0;  // C1 controls, CSI among them
  return length;
}

// "." and ".." are not counted as hidden; ".." is judged by lies_within instead.
bool is_hidden_component(std::string_view part) { return part.size() > 1 && part[0] == '.' && part != ".."; }

// Any part of the name, split at '/' or '\\', that starts with a dot.
bool names_hidden(std::string_view name) {
  size_t start = 0;
  // The `<=` lets an empty last part after a trailing separator be checked too; an empty part is
  // never hidden. "a/.b" splits into "a" and ".b" and is hidden.
  while (start <= name.size()) {
    const size_t end = std::min(name.find_first_of("/\\", start), name.size());
    if (is_hidden_component(name.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

bool is_file_uri(std::string_view name) {
  if (name.size() < 5) return false;
  // The scheme is compared without regard to case, so "FILE:" is caught as well.
  std::string scheme(name.substr(0, 5));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "file:";
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A URI's %XX escapes decoded, as Assimp retries a name it cannot open.
std::string percent_decoded(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // An escape needs two hex digits after the '%'; "%2f" gives 2*16+15 = 47, while "%zz" or a '%'
    // too near the end is copied as it stands.
    const int high = name[i] == '%' && i + 2 < name.size() ? hex_digit(name[i + 1]) : -1;
    const int low = high >= 0 ? hex_digit(name[i + 2]) : -1;
    if (low < 0) {
      out += name[i];
      continue;
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

CompanionProblem path_problem(const std::filesystem::path& directory, const std::filesystem::path& full,
                              std::string_view written) {
  // The hidden test comes first, so a hidden name that also leads out is reported as hidden here;
  // name_problem then lets outside win.
  if (names_hidden(written)) return CompanionProblem::hidden;
  // A leading '/' is outside even when the resolved path would land inside the directory.
  if (written.starts_with('/') || !lies_within(directory, full)) return CompanionProblem::outside;
  // A link inside the directory may lead into a hidden one.
  const std::filesystem::path inside = resolved(full).lexically_relative(resolved(directory));
  return names_hidden(inside.generic_string()) ? CompanionProblem::hidden : CompanionProblem::none;
}

// A read-only stream over a file opened here; Assimp's own stream closes it.
class CompanionStream : public Assimp::DefaultIOStream {
 public:
  CompanionStream(std::FILE* file, const std::string& name) : Assimp::DefaultIOStream(file, name) {}
};

}  // namespace

std::string printable_name(std::string_view name) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t at = 0; at < name.size();) {
    const size_t length = printable_sequence(name, at);
    if (length > 0) {
      out.append(name.substr(at, length));
      at += length;
      continue;
    }
    // A byte that cannot be printed becomes four characters, such as 0x1B becoming "\x1b".
    const auto byte = static_cast<unsigned char>(name[at++]);
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

bool lies_within(const std::filesystem::path& directory, const std::filesystem::path& file) {
  const std::filesystem::path top = resolved(directory.empty() ? std::filesystem::path(".") : directory);
  const std::filesystem::path full = resolved(file);
  // The directory's components must all match the file's, and the file must have at least one
  // more; the directory itself does not lie within.
  const auto [end, at] = std::mismatch(top.begin(), top.end(), full.begin(), full.end());
  return end == top.end() && at != full.end();
}

CompanionProblem name_problem(const std::filesystem::path& directory, const std::filesystem::path& base,
                              std::string_view written) {
  if (written.empty()) return CompanionProblem::empty_name;
  if (is_file_uri(written)) return CompanionProblem::file_uri;
  // An empty base makes the name relative to the working directory.
  const std::filesystem::path from = base.empty() ? std::filesystem::path(".") : base;
  const CompanionProblem as_written = path_problem(directory, from / written, written);
  const std::string decoded = percent_decoded(written);
  const CompanionProblem as_decoded =
      decoded == written ? CompanionProblem::none : path_problem(directory, from / decoded, decoded);
  // "..%2f" is a hidden name as written, and leads out once decoded.
  if (as_written == CompanionProblem::outside || as_decoded == CompanionProblem::outside) return CompanionProblem::outside;
  return as_written != CompanionProblem::none ? as_written : as_decoded;
}

std::string companion_error(CompanionProblem problem, std::string_view written) {
  const std::string name = printable_name(written);
  switch (problem) {
    case CompanionProblem::none: return "";
    case CompanionProblem::empty_name: return "refers to a file by an empty name";
    case CompanionProblem::file_uri: return "refers to a file by a file:// URI, which is not followed: " + name;
    case CompanionProblem::outside: return "refers to a file outside its directory: " + name;
    case CompanionProblem::hidden: return "refers to a hidden file or directory, which is not followed: " + name;
    case CompanionProblem::missing: return "refers to a file that is missing: " + name;
    case CompanionProblem::not_regular: return "refers to something that is not a regular file: " + name;
    case CompanionProblem::unreadable: return "refers to a file it cannot read: " + name;
  }
  return "";
}

std::string_view companion_phrase(CompanionProblem problem) {
  switch (problem) {
    case CompanionProblem::none: return "";
    case CompanionProblem::empty_name: return "has an empty name";
    case CompanionProblem::file_uri: return "is a file:// URI, which is not followed";
    case CompanionProblem::outside: return "lies outside the model's directory";
    case CompanionProblem::hidden: return "is hidden (a name starting with a dot), which is not followed";
    case CompanionProblem::missing: return "is missing";
    case CompanionProblem::not_regular: return "is not a regular file";
    case CompanionProblem::unreadable: return "cannot be read";
  }
  return "";
}

FileHandle open_regular(const std::filesystem::path& path, CompanionProblem& problem) {
  FileHandle none(nullptr, &std::fclose);
  // O_NONBLOCK keeps the open of a FIFO with no writer from waiting; O_NOCTTY keeps a terminal
  // device from becoming the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    problem = errno == ENOENT || errno == ENOTDIR ? CompanionProblem::missing : CompanionProblem::unreadable;
    return none;
  }
  struct stat status {};
  // If fstat fails, `status` stays zeroed, S_ISREG is false, and the file is reported as not
  // regular.
  std::FILE* file = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? ::fdopen(fd, "rb") : nullptr;
  if (!file) {
    // Only a regular file whose fdopen failed is unreadable.
    problem = S_ISREG(status.st_mode) ? CompanionProblem::unreadable : CompanionProblem::not_regular;
    ::close(fd);
    return none;
  }
  problem = CompanionProblem::none;
  return FileHandle(file, &std::fclose);
}

ContainedIOSystem::ContainedIOSystem(const std::string& model_path) : model_path_(model_path) {
  // "models/a.obj" gives the prefix "models/" and the directory "models"; "a.obj" gives an empty
  // prefix and ".".
  const size_t slash = model_path.rfind('/');
  model_prefix_ = slash == std::string::npos ? std::string() : model_path.substr(0, slash + 1);
  directory_ = resolved(std::filesystem::path(model_path).parent_path().empty()
                            ? std::filesystem::path(".")
                            : std::filesystem::path(model_path).parent_path());
}

// A reader joins the model's directory and the name the model gives, so an
// absolute name arrives as "dir//etc/passwd".
std::string ContainedIOSystem::given(const char* file) const {
  const std::string name = file ? file : "";
  // A name outside the prefix is kept whole, as the model gave it.
  return name.starts_with(model_prefix_) ? name.substr(model_prefix_.size()) : name;
}

CompanionProblem ContainedIOSystem::refusal(const char* file) const {
  const std::string name = file ? file : "";
  // The model file itself is always allowed.
  if (name == model_path_) return CompanionProblem::none;
  const bool joined = name.starts_with(model_prefix_);
  // The prefix is the base only when the name was joined to it, so the judged path matches what
  // will be opened.
  return name_problem(directory_, joined ? model_prefix_ : std::string(), given(file));
}

void ContainedIOSystem::note(CompanionProblem problem, const char* file) const {
  // Later problems are dropped, so the message names the first attempt, which is the model's own
  // name.
  if (problem_ != CompanionProblem::none) return;
  problem_ = problem;
  problem_name_ = given(file);
}

bool ContainedIOSystem::Exists(const char* file) const {
  if (const CompanionProblem problem = refusal(file); problem != CompanionProblem::none) {
    note(problem, file);
    return false;
  }
  struct stat status {};
  // A refused name has already returned false above, so whether a file outside exists is never
  // revealed.
  return ::stat(file, &status) == 0;
}

Assimp::IOStream* ContainedIOSystem::Open(const char* file, const char* mode) {
  CompanionProblem problem = refusal(file);
  // Only read modes without '+' are allowed; any other mode is noted as unreadable.
  if (problem == CompanionProblem::none && mode && std::strchr(mode, 'r') && !std::strchr(mode, '+')) {
    if (FileHandle opened = open_regular(file, problem)) {
      // A name found under a form Assimp guessed was only missing as written.
      if (problem_ == CompanionProblem::missing) problem_ = CompanionProblem::none;
      // The handle gives up ownership, and the stream closes the file when Assimp deletes it.
      return new CompanionStream(opened.release(), file);
    }
  }
  // A name that passed refusal but could not be opened carries open_regular's reason, or
  // unreadable for a refused mode.
  note(problem == CompanionProblem::none ? CompanionProblem::unreadable : problem, file);
  return nullptr;
}

}  // namespace convert
