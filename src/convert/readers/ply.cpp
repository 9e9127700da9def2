/*
 * Reads a PLY file into a one-part mesh, or returns nothing when the file is written in a way this
 * reader is not sure Assimp reads the same. read_header turns the text header into elements and
 * properties and gives each property a role: a position axis, a colour channel, the face corners,
 * or skipped. read_ply bounds each element's count by the file's size, then hands AsciiValues or
 * BinaryValues to the templated read_body, which fills a PlyMesh element by element in header
 * order. In binary files, elements of scalars alone and face elements of the corner list alone are
 * read at fixed offsets. Once every corner is checked against the vertex count, the mesh goes to
 * cluster_parts, with weld_parts as the fallback.
 */
#include "convert/readers/ply.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "convert/core/ega_color.h"
#include "convert/core/mesh_parts.h"

namespace convert {

namespace {

// The eight scalar types a header may name; type_named accepts two spellings of each.
enum class Type : uint8_t { int8, uint8, int16, uint16, int32, uint32, float32, float64 };

std::optional<Type> type_named(std::string_view name) {
  // The old names (char, uchar, short...) and the sized ones (int8, uint8, int16...) give the same
  // type; any other name, such as int64, gives nothing and fails the header.
  constexpr std::pair<std::string_view, Type> kTypes[] = {
      {"char", Type::int8},     {"int8", Type::int8},     {"uchar", Type::uint8},   {"uint8", Type::uint8},
      {"short", Type::int16},   {"int16", Type::int16},   {"ushort", Type::uint16}, {"uint16", Type::uint16},
      {"int", Type::int32},     {"int32", Type::int32},   {"uint", Type::uint32},   {"uint32", Type::uint32},
      {"float", Type::float32}, {"float32", Type::float32}, {"double", Type::float64}, {"float64", Type::float64}};
  for (const auto& [n, type] : kTypes) {
    if (n == name) return type;
  }
  return std::nullopt;
}

size_t size_of(Type type) {
  switch (type) {
    case Type::int8: case Type::uint8: return 1;
    case Type::int16: case Type::uint16: return 2;
    case Type::int32: case Type::uint32: case Type::float32: return 4;
    case Type::float64: return 8;
  }
  // Reached only for a value outside the eight enumerators.
  return 0;
}

// Every type but the two floating ones counts as an integer; list counts and corner indices must
// be one.
bool is_integer(Type type) { return type != Type::float32 && type != Type::float64; }

// What a property is to the mesh.
enum class Role : uint8_t { skipped, x, y, z, red, green, blue, alpha, corners };

// One property line: for a list, count_type is the length's type and type is each item's; role is
// given by role_of from the name and the element's kind.
struct Property {
  Type type = Type::float32;
  bool list = false;
  Type count_type = Type::uint8;
  Role role = Role::skipped;
};

enum class Kind : uint8_t { vertices, faces, other };

// count comes from the element line; properties are kept in header order, the order their values
// appear in each record or line.
struct Element {
  Kind kind = Kind::other;
  uint64_t count = 0;
  std::vector<Property> properties;
};

// A value of any of the types: a double holds each exactly.
struct Value {
  double number = 0;
};

// A colour channel scaled as Assimp scales it (in single precision; an
// unsigned int by 65535 and a signed one offset, as it does).
float channel(const Value& value, Type type) {
  // Worked through: a uint8 of 200 gives 200/255, about 0.784; an int8 of -127 gives 0 and one of
  // 127 gives 254/255.
  const auto n = value.number;
  switch (type) {
    case Type::float32: return static_cast<float>(n);
    case Type::float64: return static_cast<float>(n);
    case Type::uint8: return static_cast<float>(n) / 255.0f;
    case Type::int8: return static_cast<float>(n + 127) / 255.0f;
    case Type::uint16: return static_cast<float>(n) / 65535.0f;
    case Type::int16: return static_cast<float>(n + 32767) / 65535.0f;
    case Type::uint32: return static_cast<float>(n) / 65535.0f;
    case Type::int32: return static_cast<float>(n) / 255.0f + 0.5f;
  }
  return 0.0f;
}

// The header; false for anything not plainly written.
struct Header {
  enum class Format { ascii, little, big } format = Format::ascii;
  std::vector<Element> elements;
  // Offset just past the end_header line's newline, where read_ply starts the body.
  size_t body = 0;
  // Set by any red, green, blue or alpha property; every vertex then gets a packed colour, and a
  // channel the header lacks reads as 0.
  bool colored = false;
  Type colors[4] = {};  // red, green, blue, alpha: their types
};

// One header line ending in a newline, its trailing carriage return dropped; ok is false when no
// newline follows, or when a carriage return, NUL or form feed is left inside the line.
std::string_view next_line(std::string_view bytes, size_t& at, bool& ok) {
  const size_t end = bytes.find('\n', at);
  if (end == std::string_view::npos) {
    ok = false;
    return {};
  }
  std::string_view line = bytes.substr(at, end - at);
  at = end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ok = line.find_first_of(std::string_view("\r\0\f", 3)) == std::string_view::npos;
  return line;
}

// Splits on spaces and tabs only and drops empty words, so "element  vertex 8" gives three words.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while ((at = line.find_first_not_of(" \t", at)) != std::string_view::npos) {
    const size_t end = std::min(line.find_first_of(" \t", at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// Only vertex elements give position and colour roles, and only face elements the corner list; any
// other name, in any element, is skipped.
Role role_of(std::string_view name, Kind kind) {
  if (kind == Kind::vertices) {
    constexpr std::pair<std::string_view, Role> kRoles[] = {{"x", Role::x},         {"y", Role::y},
                                                             {"z", Role::z},         {"red", Role::red},
                                                             {"green", Role::green}, {"blue", Role::blue},
                                                             {"alpha", Role::alpha}};
    for (const auto& [n, role] : kRoles) {
      if (n == name) return role;
    }
  }
  if (kind == Kind::faces && (name == "vertex_indices" || name == "vertex_index")) return Role::corners;
  return Role::skipped;
}

// Property names Assimp gives a meaning this reader does not follow (other
// colours, materials, texture coordinates of faces): such files are left to it.
bool meant_otherwise(std::string_view name) {
  // A one-letter entry must match the whole name, so "r" catches a property named r but not
  // "radius"; longer entries match as prefixes, so "material_index" and "texcoord_u" are caught.
  for (std::string_view prefix : {"diffuse_", "ambient_", "specular_", "material", "texcoord", "r", "g", "b"}) {
    if (prefix.size() == 1 ? name == prefix : name.starts_with(prefix)) return true;
  }
  return false;
}

// Takes "ply", a format line, then element, property, comment and obj_info lines up to a lone
// end_header; any other line, or a header with no newline at its end, fails the whole read.
std::optional<Header> read_header(std::string_view bytes) {
  Header header;
  size_t at = 0;
  bool ok = true;
  std::string_view line = next_line(bytes, at, ok);
  if (!ok || line != "ply") return std::nullopt;
  line = next_line(bytes, at, ok);
  std::vector<std::string_view> words = words_of(line);
  // Words after the format's name, such as its version, are not looked at.
  if (!ok || words.size() < 2 || words[0] != "format") return std::nullopt;
  if (words[1] == "ascii") header.format = Header::Format::ascii;
  else if (words[1] == "binary_little_endian") header.format = Header::Format::little;
  else if (words[1] == "binary_big_endian") header.format = Header::Format::big;
  else return std::nullopt;
  bool vertices = false, faces = false;
  for (;;) {
    line = next_line(bytes, at, ok);
    words = words_of(line);
    if (!ok || words.empty()) return std::nullopt;
    if (words[0] == "end_header" && words.size() == 1) break;
    if (words[0] == "comment" || words[0] == "obj_info") continue;
    if (words[0] == "element" && words.size() == 3) {
      Element element;
      // Other element names are kept as Kind::other and read past; the few names listed below make
      // the file refused.
      if (words[1] == "vertex") element.kind = Kind::vertices;
      else if (words[1] == "face") element.kind = Kind::faces;
      else if (words[1] == "material" || words[1] == "tristrips" || words[1] == "TextureFile" ||
               words[1] == "vertices" || words[1] == "faces")
        return std::nullopt;
      bool& seen = element.kind == Kind::vertices ? vertices : faces;
      // std::exchange returns the flag as it was, so a second vertex or a second face element
      // fails the header.
      if (element.kind != Kind::other && std::exchange(seen, true)) return std::nullopt;
      // The count must be digits alone that fit a uint64_t: from_chars takes no sign here, and the
      // end check refuses anything after the digits.
      const auto [end, ec] = std::from_chars(words[2].data(), words[2].data() + words[2].size(), element.count);
      if (ec != std::errc() || end != words[2].data() + words[2].size()) return std::nullopt;
      header.elements.push_back(element);
      continue;
    }
    // A property before any element, or a keyword not handled above, fails.
    if (words[0] != "property" || header.elements.empty()) return std::nullopt;
    Element& element = header.elements.back();
    Property property;
    std::string_view name;
    // A list line reads "property list <count type> <item type> <name>"; its count type must be an
    // integer.
    if (words.size() == 5 && words[1] == "list") {
      const auto count_type = type_named(words[2]), type = type_named(words[3]);
      if (!count_type || !type || !is_integer(*count_type)) return std::nullopt;
      property = {*type, true, *count_type, Role::skipped};
      name = words[4];
    } else if (words.size() == 3) {
      const auto type = type_named(words[1]);
      if (!type) return std::nullopt;
      property.type = *type;
      name = words[2];
    } else {
      return std::nullopt;
    }
    if (meant_otherwise(name)) return std::nullopt;
    property.role = role_of(name, element.kind);
    // The corners are a list of whole numbers; a position or colour is one number.
    if ((property.role == Role::corners) != property.list) {
      if (property.role != Role::skipped) return std::nullopt;
    }
    if (property.role == Role::corners && !is_integer(property.type)) return std::nullopt;
    // Two properties of one role in an element, such as two x, fail; skipped properties may
    // repeat.
    for (const Property& other : element.properties) {
      if (other.role != Role::skipped && other.role == property.role) return std::nullopt;
    }
    // Depends on red, green, blue and alpha following one another in Role, so the difference
    // indexes colors.
    if (property.role >= Role::red && property.role <= Role::alpha) {
      header.colored = true;
      header.colors[static_cast<int>(property.role) - static_cast<int>(Role::red)] = property.type;
    }
    element.properties.push_back(property);
  }
  // A binary body that starts with a line end is one Assimp may take for the header's.
  if (header.format != Header::Format::ascii && at < bytes.size() && (bytes[at] == '\n' || bytes[at] == '\r'))
    return std::nullopt;
  // A file with no vertex element fails; one without a face element is kept and gives a mesh of
  // vertices and no faces.
  if (!vertices) return std::nullopt;
  header.body = at;
  return header;
}

// The mesh as read: its positions, its vertices' colours, its faces.
class PlyMesh : public MeshParts {
 public:
  std::vector<Point3> positions;
  std::vector<uint32_t> colors;  // empty without colours
  std::vector<unsigned> corners;
  // Faces of one size (all triangles, as most files are) need no list of
  // where each starts: face f is corners[uniform * f ...].  The list is
  // made at the first face of another size.
  size_t uniform = 0;   // the faces' one size; 0 before the first
  size_t face_total = 0;
  std::vector<size_t> starts;  // each face's first corner, and the end; empty while uniform

  // The face whose corners end the list now.
  void end_face(size_t size) {
    // The first face's size becomes the uniform size.
    if (face_total == 0) uniform = size;
    if (starts.empty() && size != uniform) {
      // Example: after two triangles a quad arrives with corners already holding 10 indices;
      // starts becomes 0, 3, 6, and the push below adds 10 for the quad's end.
      for (size_t f = 0; f <= face_total; ++f) starts.push_back(f * uniform);
    }
    if (!starts.empty()) starts.push_back(corners.size());
    ++face_total;
  }

  // A single part holding every vertex; place copies a run of positions straight into the output.
  size_t part_count() const override { return 1; }
  size_t vertex_count(size_t) const override { return positions.size(); }
  void place(size_t, size_t first, std::span<Point3> out) const override {
    std::memcpy(out.data(), positions.data() + first, out.size_bytes());
  }
  void place_listed(size_t, std::span<const uint32_t> listed, std::span<Point3> out) const override {
    for (size_t i = 0; i < out.size(); ++i) out[i] = positions[listed[i]];
  }
  size_t face_count(size_t) const override { return face_total; }
  // Face i is a span into corners: uniform corners starting at uniform*(first+i), or the range
  // between two entries of starts; every face gets the white pen.
  void faces(size_t, size_t first, std::span<std::span<const unsigned>> out, std::span<uint8_t> pens) const override {
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = starts.empty() ? std::span<const unsigned>(corners.data() + uniform * (first + i), uniform)
                              : std::span<const unsigned>(corners.data() + starts[first + i],
                                                          starts[first + i + 1] - starts[first + i]);
    std::fill(pens.begin(), pens.end(), kWhite);
  }
  bool has_vertex_colors(size_t) const override { return !colors.empty(); }
  void vertex_colors(size_t, size_t first, std::span<uint32_t> out) const override {
    std::copy_n(colors.begin() + static_cast<std::ptrdiff_t>(first), out.size(), out.begin());
  }
};

// Values from an ASCII body: one element a line, words apart.
class AsciiValues {
 public:
  explicit AsciiValues(std::string_view body) : body_(body) {}
  // The next element's line; false at the end or on a line of blanks.
  bool next_line() {
    while (at_ < body_.size() && (body_[at_] == '\n' || body_[at_] == '\r')) ++at_;
    if (at_ >= body_.size()) return false;
    const size_t end = std::min(body_.find('\n', at_), body_.size());
    line_ = body_.substr(at_, end - at_);
    at_ = end;
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    word_ = 0;
    return line_.find_first_not_of(" \t") != std::string_view::npos;
  }
  // Integers go through std::from_chars into an int64_t and must then fit the declared type, so
  // "300" fails for uchar and "1.0" for any integer; floats go through fast_float and must stay
  // finite once held as a float.
  bool value(Type type, Value& out) {
    word_ = line_.find_first_not_of(" \t", word_);
    if (word_ == std::string_view::npos) return false;
    const size_t end = std::min(line_.find_first_of(" \t", word_), line_.size());
    const char* first = line_.data() + word_;
    const char* last = line_.data() + end;
    word_ = end;
    if (is_integer(type)) {
      int64_t n = 0;
      const auto [stop, ec] = std::from_chars(first, last, n);
      out = {static_cast<double>(n)};
      return ec == std::errc() && stop == last && fits(type, n);
    }
    if (type == Type::float32) {
      float f = 0;
      const auto [stop, ec] = fast_float::from_chars(first, last, f);
      out = {f};
      return ec == std::errc() && stop == last && std::isfinite(f);
    }
    double d = 0;
    const auto [stop, ec] = fast_float::from_chars(first, last, d);
    out = {d};
    return ec == std::errc() && stop == last && std::isfinite(static_cast<float>(d));
  }
  // True once only blanks remain, so read_body refuses a line holding more values than its element
  // has properties.
  bool line_done() const { return line_.find_first_not_of(" \t", word_) == std::string_view::npos; }
  // Only blanks and line ends may follow the last element.
  bool at_end() {
    while (at_ < body_.size() && (body_[at_] == '\n' || body_[at_] == '\r' || body_[at_] == ' ' || body_[at_] == '\t')) ++at_;
    return at_ >= body_.size();
  }

 private:
  static bool fits(Type type, int64_t n) {
    switch (type) {
      case Type::int8: return n >= INT8_MIN && n <= INT8_MAX;
      case Type::uint8: return n >= 0 && n <= UINT8_MAX;
      case Type::int16: return n >= INT16_MIN && n <= INT16_MAX;
      case Type::uint16: return n >= 0 && n <= UINT16_MAX;
      case Type::int32: return n >= INT32_MIN && n <= INT32_MAX;
      case Type::uint32: return n >= 0 && n <= UINT32_MAX;
      default: return true;
    }
  }
  std::string_view body_;
  size_t at_ = 0;
  std::string_view line_;
  size_t word_ = 0;
};

// Values from a binary body, in its byte order.
class BinaryValues {
 public:
  BinaryValues(std::string_view body, bool big) : body_(body), big_(big) {}
  // No-ops, so read_body's line steps serve both readers.
  bool next_line() { return true; }
  bool line_done() const { return true; }
  // The body must be used up exactly; bytes after the last element fail the read.
  bool at_end() const { return at_ == body_.size(); }
  std::string_view rest() const { return body_.substr(at_); }
  void skip(size_t bytes) { at_ += bytes; }
  bool big() const { return big_; }
  // A scalar at `p`, in the body's byte order.
  double scalar(const char* p, Type type) const {
    unsigned char b[8];
    const size_t size = size_of(type);
    std::memcpy(b, p, size);
    // Reversal turns big-endian bytes into the order load then reads.
    if (big_) std::reverse(b, b + size);
    switch (type) {
      case Type::int8: return static_cast<int8_t>(b[0]);
      case Type::uint8: return b[0];
      case Type::int16: return load<int16_t>(b);
      case Type::uint16: return load<uint16_t>(b);
      case Type::int32: return load<int32_t>(b);
      case Type::uint32: return load<uint32_t>(b);
      case Type::float32: return load<float>(b);
      case Type::float64: return load<double>(b);
    }
    return 0;
  }
  // Checks the room before reading, then moves past the value; an integer always succeeds, a
  // float32 must be finite and a float64 finite once narrowed to float.
  bool value(Type type, Value& out) {
    const size_t size = size_of(type);
    if (body_.size() - at_ < size) return false;
    unsigned char b[8];
    std::memcpy(b, body_.data() + at_, size);
    at_ += size;
    if (big_) std::reverse(b, b + size);
    switch (type) {
      case Type::int8: out = {static_cast<double>(static_cast<int8_t>(b[0]))}; break;
      case Type::uint8: out = {static_cast<double>(b[0])}; break;
      case Type::int16: out = {static_cast<double>(load<int16_t>(b))}; break;
      case Type::uint16: out = {static_cast<double>(load<uint16_t>(b))}; break;
      case Type::int32: out = {static_cast<double>(load<int32_t>(b))}; break;
      case Type::uint32: out = {static_cast<double>(load<uint32_t>(b))}; break;
      case Type::float32: out = {static_cast<double>(load<float>(b))}; return std::isfinite(out.number);
      case Type::float64: out = {load<double>(b)}; return std::isfinite(static_cast<float>(out.number));
    }
    return true;
  }

 private:
  // memcpy from the byte buffer leaves the read free of alignment and aliasing limits.
  template <typename T>
  static T load(const unsigned char* b) {
    T value;
    std::memcpy(&value, b, sizeof value);
    return value;
  }
  std::string_view body_;
  bool big_ = false;
  size_t at_ = 0;
};

// A binary element of scalars alone, read record by record at fixed
// offsets; false when the body cannot hold it or a value is not finite.
bool read_records(const Header& header, const Element& element, BinaryValues& values, PlyMesh& mesh) {
  // record becomes the byte size of one whole record, and each used property keeps its offset
  // within it.
  size_t record = 0;
  struct Used {
    size_t offset;
    Type type;
    Role role;
  };
  std::vector<Used> used;
  for (const Property& property : element.properties) {
    if (property.role != Role::skipped) used.push_back({record, property.type, property.role});
    record += size_of(property.type);
  }
  const std::string_view rest = values.rest();
  // Dividing instead of multiplying keeps the check from overflowing; three float32 axes make a
  // 12-byte record, so 10 vertices need 120 bytes left.
  if (record == 0 || element.count > rest.size() / record) return false;
  for (uint64_t k = 0; k < element.count; ++k) {
    const char* at = rest.data() + k * record;
    Point3 position{0, 0, 0};
    float channels[4] = {0, 0, 0, 0};
    for (const Used& u : used) {
      const double value = values.scalar(at + u.offset, u.type);
      if (!std::isfinite(static_cast<float>(value))) return false;
      // x, y and z come first in Role, so a role up to z is position index 0 to 2; any other used
      // role here is a colour channel.
      if (u.role <= Role::z) position[static_cast<int>(u.role) - static_cast<int>(Role::x)] = static_cast<float>(value);
      else channels[static_cast<int>(u.role) - static_cast<int>(Role::red)] = channel({value}, u.type);
    }
    // Records of other elements are still checked for finite values, then dropped.
    if (element.kind == Kind::vertices) {
      mesh.positions.push_back(position);
      if (header.colored) mesh.colors.push_back(packed_rgb(channels[0], channels[1], channels[2]));
    }
  }
  values.skip(element.count * record);
  return true;
}

// A binary face element of the corners' list alone.
bool read_corner_lists(const Property& list, uint64_t count, BinaryValues& values, PlyMesh& mesh) {
  const std::string_view rest = values.rest();
  const size_t count_bytes = size_of(list.count_type), index_bytes = size_of(list.type);
  size_t at = 0;
  for (uint64_t k = 0; k < count; ++k) {
    if (rest.size() - at < count_bytes) return false;
    const double n = values.scalar(rest.data() + at, list.count_type);
    at += count_bytes;
    // A face without corners is refused by Assimp's validation.
    if (n <= 0 || (rest.size() - at) / index_bytes < n) return false;
    for (size_t i = 0; i < static_cast<size_t>(n); ++i, at += index_bytes) {
      const double v = values.scalar(rest.data() + at, list.type);
      // Indices must lie in 0 to UINT32_MAX-1 here; whether they name a read vertex is checked by
      // read_ply after the whole body.
      if (v < 0 || v >= UINT32_MAX) return false;
      mesh.corners.push_back(static_cast<unsigned>(v));
    }
    mesh.end_face(static_cast<size_t>(n));
  }
  values.skip(at);
  return true;
}

// One loop serves both readers; only BinaryValues, chosen at compile time, takes the two
// fixed-layout paths, and everything else is read value by value.
template <typename Values>
bool read_body(const Header& header, Values& values, PlyMesh& mesh) {
  for (const Element& element : header.elements) {
    if (element.kind == Kind::vertices) {
      // Counts are already bounded by the file's size in read_ply, so these reserves stay within a
      // few times the file.
      mesh.positions.reserve(element.count);
      if (header.colored) mesh.colors.reserve(element.count);
    }
    if (element.kind == Kind::faces) {
      // Room for triangles, the common case; larger faces grow the vector.
      mesh.corners.reserve(3 * element.count);
    }
    if constexpr (std::is_same_v<Values, BinaryValues>) {
      const auto& properties = element.properties;
      if (std::none_of(properties.begin(), properties.end(), [](const Property& p) { return p.list; })) {
        if (!read_records(header, element, values, mesh)) return false;
        continue;
      }
      // Only a face element whose one property is the corner list takes this path; a face that
      // also carries, say, a flag falls through to the general loop.
      if (properties.size() == 1 && properties[0].role == Role::corners) {
        if (!read_corner_lists(properties[0], element.count, values, mesh)) return false;
        continue;
      }
    }
    for (uint64_t k = 0; k < element.count; ++k) {
      if (!values.next_line()) return false;
      Point3 position{0, 0, 0};
      float channels[4] = {0, 0, 0, 0};
      for (const Property& property : element.properties) {
        Value value;
        if (!property.list) {
          if (!values.value(property.type, value)) return false;
          if (property.role >= Role::x && property.role <= Role::z)
            position[static_cast<int>(property.role) - static_cast<int>(Role::x)] = static_cast<float>(value.number);
          else if (property.role >= Role::red && property.role <= Role::alpha)
            channels[static_cast<int>(property.role) - static_cast<int>(Role::red)] = channel(value, property.type);
          continue;
        }
        Value count;
        // A negative count, which a signed count type can give, fails.
        if (!values.value(property.count_type, count) || count.number < 0) return false;
        const auto n = static_cast<uint64_t>(count.number);
        // Items of a skipped list are still read, to move past them.
        for (uint64_t i = 0; i < n; ++i) {
          if (!values.value(property.type, value)) return false;
          if (property.role == Role::corners) {
            if (value.number < 0 || value.number >= UINT32_MAX) return false;
            mesh.corners.push_back(static_cast<unsigned>(value.number));
          }
        }
        // A face without corners is refused by Assimp's validation.
        if (property.role == Role::corners) {
          if (n == 0) return false;
          mesh.end_face(static_cast<size_t>(n));
        }
      }
      if (!values.line_done()) return false;
      // A vertex is pushed once all its properties are read; an axis the header lacks stays 0.
      if (element.kind == Kind::vertices) {
        mesh.positions.push_back(position);
        if (header.colored) mesh.colors.push_back(packed_rgb(channels[0], channels[1], channels[2]));
      }
    }
  }
  return values.at_end();
}

}  // namespace

std::optional<Mesh> read_ply(std::string_view bytes, uint32_t arena_bytes) {
  const std::optional<Header> header = read_header(bytes);
  if (!header) return std::nullopt;
  for (const Element& element : header->elements) {
    // Every value at least a byte: a count the file cannot hold is left to
    // Assimp's checks, and what is reserved for the elements stays within
    // a few times the file.
    if (element.count > 0 && element.properties.empty()) return std::nullopt;
    if (element.count > bytes.size() / std::max<size_t>(1, element.properties.size())) return std::nullopt;
    // A face element without the corner list fails.
    if (element.kind == Kind::faces &&
        std::none_of(element.properties.begin(), element.properties.end(),
                     [](const Property& p) { return p.role == Role::corners; }))
      return std::nullopt;
  }
  PlyMesh mesh;
  const std::string_view body = bytes.substr(header->body);
  bool read = false;
  if (header->format == Header::Format::ascii) {
    AsciiValues values(body);
    read = read_body(*header, values, mesh);
  } else {
    BinaryValues values(body, header->format == Header::Format::big);
    read = read_body(*header, values, mesh);
  }
  if (!read) return std::nullopt;
  // Run after the whole body, since faces may come before the vertex element ends or in any
  // element order.
  for (unsigned v : mesh.corners) {
    if (v >= mesh.positions.size()) return std::nullopt;  // Assimp's validation says so
  }
  // Clustering is tried first; when it gives nothing, the exact weld is used.
  std::optional<Mesh> out = cluster_parts(mesh, arena_bytes);
  std::string error;
  if (!out) out = weld_parts(mesh, error);
  return out;
}

}  // namespace convert
