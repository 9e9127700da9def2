#include "convert/files/declared_counts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "convert/core/frame.h"
#include "convert/files/collada_nodes.h"
#include "convert/files/gltf_checks.h"
#include "convert/files/mapped_file.h"

namespace convert {

namespace {

bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The OFF reader takes any file so named, and, when the reader its name
// picks declines it, any file whose first three bytes say "off" in any case.
bool read_as_off(std::string_view bytes, std::string_view extension) {
  return same_letters(extension, "off") || same_letters(bytes.substr(0, 3), "off");
}

// A NUL ends a word for the readers, as it ends their lines.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0';
}

// Blank-separated words, optionally skipping '#' comments to the line's end.
class Words {
 public:
  Words(std::string_view text, bool comments) : text_(text), comments_(comments) {}
  std::string_view next() {
    for (;;) {
      while (at_ < text_.size() && is_blank(text_[at_])) ++at_;
      if (!comments_ || at_ >= text_.size() || text_[at_] != '#') break;
      while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    }
    const size_t start = at_;
    while (at_ < text_.size() && !is_blank(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }
  size_t position() const { return at_; }

 private:
  std::string_view text_;
  bool comments_ = false;
  size_t at_ = 0;
};

// A count as the readers take it: the digits a word begins with.  One too
// large for 64 bits is as absurd as the largest, and is taken as that.
std::optional<uint64_t> count_of(std::string_view word) {
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (end == word.data()) return std::nullopt;
  return ec == std::errc::result_out_of_range ? UINT64_MAX : value;
}

std::string too_many(uint64_t count, const std::string& what, size_t bytes) {
  return "declares " + std::to_string(count) + " " + what + ", more than its " + std::to_string(bytes) +
         " bytes can hold; the file is damaged";
}

namespace off {

// The OFF reader's own token rule: blanks and line ends are skipped, and a
// '#' where a token would start skips its line.  A NUL, which ends the
// reader's buffer, is skipped too: past it the reader sees no count at all.
size_t next_token(std::string_view bytes, size_t at) {
  for (;;) {
    while (at < bytes.size() && is_blank(bytes[at])) ++at;
    if (at >= bytes.size() || bytes[at] != '#') return at;
    while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r') ++at;
  }
}

bool at_letters(std::string_view bytes, size_t at, std::string_view letters) {
  return bytes.substr(at, letters.size()) == letters;
}

// The counts as the reader finds them: the letters ST, C, N, 4 and n may
// stand in that order before "OFF" (n: a dimension follows it), and the
// "OFF" itself may be missing, the counts then opening the file.
struct Counts {
  uint64_t dimensions = 3;
  uint64_t vertices = 0;
  uint64_t faces = 0;
  size_t end = 0;  // just past the face count
};

uint64_t number_at(std::string_view bytes, size_t& at) {
  const size_t start = at;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') ++at;
  return count_of(bytes.substr(start, at - start)).value_or(0);
}

std::optional<Counts> read_counts(std::string_view bytes) {
  size_t at = next_token(bytes, 0);
  if (at_letters(bytes, at, "ST")) at += 2;
  for (char prefix : {'C', 'N', '4'}) {
    if (at_letters(bytes, at, {&prefix, 1})) ++at;
  }
  const bool has_dimension = at_letters(bytes, at, "n");
  if (has_dimension) ++at;
  const bool has_magic = at_letters(bytes, at, "OFF");
  at = next_token(bytes, has_magic ? at + 3 : at);
  if (!has_magic && (at >= bytes.size() || bytes[at] < '0' || bytes[at] > '9')) return std::nullopt;
  Counts counts;
  if (has_dimension) {
    counts.dimensions = number_at(bytes, at) % (uint64_t{1} << 32);  // the reader's 32 bits, wrapped
    at = next_token(bytes, at);
  }
  counts.vertices = number_at(bytes, at);
  at = next_token(bytes, at);
  counts.faces = number_at(bytes, at);
  counts.end = at;
  return counts;
}

// Each vertex is at least its numbers and each face one, every number a
// character and a blank.
std::optional<std::string> check(std::string_view bytes) {
  const std::optional<Counts> counts = read_counts(bytes);
  if (!counts || counts->dimensions > 3) return std::nullopt;  // the reader refuses it itself
  const uint64_t vertex_bytes = std::max<uint64_t>(2 * counts->dimensions, 1);
  const uint64_t room = bytes.size() - counts->end + 1;
  if (counts->vertices > room / vertex_bytes) return too_many(counts->vertices, "vertices", bytes.size());
  if (counts->faces > (room - vertex_bytes * counts->vertices) / 2) return too_many(counts->faces, "faces", bytes.size());
  return std::nullopt;
}

}  // namespace off

namespace ply {

struct Property {
  bool list = false;
  uint64_t least_bytes = 0;  // binary: the scalar, or a list's count
};

struct Element {
  std::string name;
  uint64_t count = 0;
  std::vector<Property> properties;
};

struct Header {
  bool ascii = false;
  std::vector<Element> elements;
  size_t body = 0;      // where the data starts
  bool whole = true;    // every line understood, so the body can be walked
  bool closed = false;  // the last element takes no more properties
};

std::optional<uint64_t> type_bytes(std::string_view type) {
  constexpr std::pair<std::string_view, uint64_t> kTypes[] = {
      {"char", 1},   {"uchar", 1},  {"int8", 1},   {"uint8", 1},   {"short", 2},  {"ushort", 2},
      {"int16", 2},  {"uint16", 2}, {"int", 4},    {"uint", 4},    {"int32", 4},  {"uint32", 4},
      {"float", 4},  {"float32", 4}, {"double", 8}, {"float64", 8}};
  for (const auto& [name, bytes] : kTypes) {
    if (name == type) return bytes;
  }
  return std::nullopt;
}

// A property of a type the reader does not know ends its element's list,
// as any other line does (a comment too): later properties are not the
// element's.
bool read_property(Words& words, Header& header) {
  if (header.elements.empty() || header.closed) return false;
  std::string_view type = words.next();
  const bool list = type == "list";
  if (list) type = words.next();
  const auto bytes = type_bytes(type);
  if (!bytes || (list && !type_bytes(words.next()))) {
    header.closed = true;
    return false;
  }
  header.elements.back().properties.push_back({list, *bytes});
  return true;
}

// One header line into `header`; false when it is not understood.  The
// reader skips such lines, and so does the count: an element it reads is
// never missed, whatever stands around it.
bool read_line(std::string_view line, Header& header) {
  Words words(line, false);
  const std::string_view key = words.next();
  if (key == "property") return read_property(words, header);
  header.closed = true;
  if (key == "format") {
    header.ascii = words.next() == "ascii";
  } else if (key == "element") {
    Element element;
    element.name = std::string(words.next());
    const auto count = count_of(words.next());
    element.count = count.value_or(0);  // the reader's count of a word without digits
    header.elements.push_back(std::move(element));
    header.closed = false;
    return count.has_value();
  }
  return key == "comment" || key == "obj_info" || key == "format" || key.empty();
}

bool is_line_end(char c) { return c == '\n' || c == '\r' || c == '\f' || c == '\0'; }

// The reader's lines end at any of its line ends, a form feed or a NUL as
// much as a newline; its magic is "ply" in either case.
std::optional<Header> read_header(std::string_view bytes) {
  if (!same_letters(bytes.substr(0, 3), "ply")) return std::nullopt;
  Header header;
  size_t at = 3;
  while (at < bytes.size()) {
    size_t end = at;
    while (end < bytes.size() && !is_line_end(bytes[end])) ++end;
    const std::string_view line = bytes.substr(at, end - at);
    at = std::min(end + 1, bytes.size());
    if (Words(line, false).next() == "end_header") {
      if (end < bytes.size() && bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
      header.body = at;
      return header;
    }
    if (!read_line(line, header)) header.whole = false;
  }
  return std::nullopt;
}

// The least bytes of one element: two characters a number in ASCII.
uint64_t least_bytes(const Element& element, bool ascii) {
  uint64_t bytes = 0;
  for (const Property& p : element.properties) bytes += ascii ? 2 : p.least_bytes;
  return bytes;
}

std::optional<std::string> check_room(const Header& header, size_t file_bytes) {
  uint64_t room = file_bytes - header.body + (header.ascii ? 1 : 0);
  for (const Element& element : header.elements) {
    const uint64_t each = least_bytes(element, header.ascii);
    if (each == 0) continue;
    if (element.count > room / each) return too_many(element.count, "'" + element.name + "' elements", file_bytes);
    room -= element.count * each;
  }
  return std::nullopt;
}

std::string cut_short(const Element& element, uint64_t whole) {
  return "truncated: declares " + std::to_string(element.count) + " '" + element.name + "' elements and holds " +
         std::to_string(whole);
}

// Walks the words of an ASCII body, a list's length telling how many follow.
std::optional<std::string> check_ascii_body(const Header& header, std::string_view body) {
  Words words(body, false);
  for (const Element& element : header.elements) {
    for (uint64_t k = 0; k < element.count; ++k) {
      for (const Property& property : element.properties) {
        const std::string_view word = words.next();
        if (word.empty()) return cut_short(element, k);
        if (!property.list) continue;
        const auto length = count_of(word);
        if (!length) return std::nullopt;  // not ours to judge: the reader says what is wrong
        for (uint64_t i = 0; i < *length; ++i) {
          if (words.next().empty()) return cut_short(element, k);
        }
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> check(std::string_view bytes) {
  const std::optional<Header> header = read_header(bytes);
  if (!header) return std::nullopt;
  if (auto problem = check_room(*header, bytes.size())) return problem;
  if (header->ascii && header->whole) return check_ascii_body(*header, bytes.substr(header->body));
  return std::nullopt;
}

}  // namespace ply

namespace stl {

constexpr size_t kHeaderBytes = 84;
constexpr uint64_t kTriangleBytes = 50;

bool starts_with_solid(std::string_view bytes) {
  const size_t start = std::min(bytes.find_first_not_of(" \t\r\n"), bytes.size());
  return same_letters(bytes.substr(start, 5), "solid");
}

// Every facet closes its loop and itself, and every solid ends.
std::optional<std::string> check_ascii(std::string_view bytes) {
  constexpr std::string_view kKeys[] = {"solid", "endsolid", "facet", "endfacet", "outer", "endloop"};
  uint64_t seen[std::size(kKeys)] = {};
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = std::min(bytes.find('\n', at), bytes.size());
    const std::string_view first = Words(bytes.substr(at, end - at), false).next();
    for (size_t k = 0; k < std::size(kKeys); ++k) {
      if (same_letters(first, kKeys[k])) ++seen[k];
    }
    at = end + 1;
  }
  if (seen[0] == seen[1] && seen[2] == seen[3] && seen[2] == seen[4] && seen[2] == seen[5]) return std::nullopt;
  return std::string("truncated: a facet or the solid is not closed (no endloop, endfacet or endsolid)");
}

std::optional<std::string> check(std::string_view bytes) {
  uint32_t triangles = 0;
  if (bytes.size() >= kHeaderBytes) {
    std::memcpy(&triangles, bytes.data() + 80, sizeof triangles);  // little-endian, as the format is
    if (kHeaderBytes + kTriangleBytes * triangles == bytes.size()) return std::nullopt;
  }
  if (starts_with_solid(bytes)) return check_ascii(bytes);
  if (bytes.size() < kHeaderBytes || kHeaderBytes + kTriangleBytes * triangles < bytes.size()) return std::nullopt;
  return "truncated: declares " + std::to_string(triangles) + " triangles and its " + std::to_string(bytes.size()) +
         " bytes hold " + std::to_string((bytes.size() - kHeaderBytes) / kTriangleBytes);
}

}  // namespace stl

namespace glb {

constexpr size_t kHeaderBytes = 20;  // the file's header and the first chunk's

// The first chunk's length (the scene's, in either version) is read whole
// by the reader before anything else.
std::optional<std::string> check(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes) return std::nullopt;
  uint32_t chunk_bytes = 0;
  std::memcpy(&chunk_bytes, bytes.data() + 12, sizeof chunk_bytes);  // little-endian, as the format is
  if (chunk_bytes <= bytes.size() - kHeaderBytes) return std::nullopt;
  return "declares a first chunk of " + std::to_string(chunk_bytes) + " bytes, more than its " +
         std::to_string(bytes.size()) + " bytes can hold; the file is damaged";
}

}  // namespace glb

}  // namespace

std::optional<std::string> check_declared_counts(std::string_view bytes, std::string_view extension) {
  if (read_as_off(bytes, extension)) {
    if (auto problem = off::check(bytes)) return problem;
  }
  if (auto problem = ply::check(bytes)) return problem;
  if (same_letters(extension, "stl")) {
    if (auto problem = stl::check(bytes)) return problem;
  }
  if (bytes.substr(0, 4) == "glTF") {
    if (auto problem = glb::check(bytes)) return problem;
  }
  if (auto problem = check_gltf_file(bytes)) return problem;
  return check_collada_nodes(bytes);
}

std::optional<std::string> check_declared_counts_of_file(const std::string& path) {
  const std::string extension = extension_of(path);
  const MappedFile file(path);
  if (!file.mapped()) return std::nullopt;  // the reader says why
  std::optional<std::string> problem = check_declared_counts(file.bytes(), extension);
  return problem;
}

}  // namespace convert
