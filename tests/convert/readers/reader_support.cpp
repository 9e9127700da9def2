/*
 * Converts a file's bytes in memory with the own readers switched on or off and renders the
 * result, or the error, as text. It also names the first line where two such texts part, and
 * replaces substrings.
 */
#include "convert/readers/reader_support.h"

#include <algorithm>
#include <optional>

#include "convert/core/convert_mesh.h"
#include "convert/files/converter.h"
#include "convert/files/scene_reader.h"

namespace reader_test {

std::string converted(const std::string& bytes, const std::string& extension, bool own_readers) {
  // The switch is global, so it is set back to true after each conversion to leave later tests on
  // the own readers.
  convert::use_own_readers(own_readers);
  std::string error;
  std::optional<convert::Conversion> conversion =
      convert::convert_memory(bytes.data(), bytes.size(), extension, {}, error);
  convert::use_own_readers(true);
  return conversion ? convert::summary_line("m." + extension, *conversion) + "\n" + conversion->text
                    : "error: " + error;
}

std::string first_difference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t line = a.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t start = line == std::string::npos || at == 0 ? 0 : line + 1;
  const size_t line_number = static_cast<size_t>(std::count(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(start), '\n')) + 1;
  auto line_of = [start](const std::string& text) { return text.substr(start, text.find('\n', start) - start); };
  return "line " + std::to_string(line_number) + ": \"" + line_of(a) + "\" against \"" + line_of(b) + "\"";
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  // Searching resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again.
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

}  // namespace reader_test
