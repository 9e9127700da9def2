#include "convert/readers/stl.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "convert/core/ega_color.h"
#include "convert/core/mesh_parts.h"

namespace convert {

namespace {

static_assert(std::endian::native == std::endian::little, "a binary STL's numbers are read in place");

constexpr size_t kHeaderBytes = 84;
constexpr size_t kFacetBytes = 50;
constexpr uint16_t kFacetColored = 0x8000;

// A facet colour's five-bit channel, as Assimp scales it (in single precision).
float channel(uint16_t attribute, int shift) {
  return static_cast<float>((attribute >> shift) & 0x1fu) * (1.0f / 31.0f);
}

// A binary file walked in its bytes: vertex v is corner v % 3 of facet v / 3.
// Faces from `first` on, each of the next three vertices in order (an STL
// names every corner of every facet anew), in white; `scratch` holds their
// corner numbers until the next call.
void triangles_in_order(size_t first, std::span<std::span<const unsigned>> corners, std::span<uint8_t> colors,
                        std::vector<unsigned>& scratch) {
  scratch.resize(3 * corners.size());
  for (size_t i = 0; i < corners.size(); ++i) {
    for (unsigned k = 0; k < 3; ++k) scratch[3 * i + k] = static_cast<unsigned>(3 * (first + i) + k);
    corners[i] = {scratch.data() + 3 * i, 3};
  }
  std::fill(colors.begin(), colors.end(), kWhite);
}

class BinaryStl : public MeshParts {
 public:
  explicit BinaryStl(std::string_view bytes) : bytes_(bytes), facets_((bytes.size() - kHeaderBytes) / kFacetBytes) {
    read_header_color();
    for (size_t f = 0; f < facets_ && !colored_; ++f) colored_ = (attribute(f) & kFacetColored) != 0;
  }

  size_t part_count() const override { return 1; }
  size_t vertex_count(size_t) const override { return 3 * facets_; }
  void place(size_t, size_t first, std::span<Point3> out) const override {
    for (size_t i = 0; i < out.size(); ++i) out[i] = corner(first + i);
  }
  void place_listed(size_t, std::span<const uint32_t> listed, std::span<Point3> out) const override {
    for (size_t i = 0; i < out.size(); ++i) out[i] = corner(listed[i]);
  }
  size_t face_count(size_t) const override { return facets_; }
  void faces(size_t, size_t first, std::span<std::span<const unsigned>> corners,
             std::span<uint8_t> colors) const override {
    triangles_in_order(first, corners, colors, corners_);
  }
  bool has_vertex_colors(size_t) const override { return colored_; }
  void vertex_colors(size_t, size_t first, std::span<uint32_t> out) const override {
    for (size_t i = 0; i < out.size(); ++i) {
      const uint16_t a = attribute((first + i) / 3);
      if (!(a & kFacetColored)) out[i] = default_color_;
      else if (materialise_) out[i] = packed_rgb(channel(a, 0), channel(a, 5), channel(a, 10));
      else out[i] = packed_rgb(channel(a, 10), channel(a, 5), channel(a, 0));
    }
  }

 private:
  Point3 corner(size_t v) const {
    Point3 p;
    std::memcpy(p.data(), bytes_.data() + kHeaderBytes + kFacetBytes * (v / 3) + 12 + 12 * (v % 3), sizeof p);
    return p;
  }
  uint16_t attribute(size_t facet) const {
    uint16_t a = 0;
    std::memcpy(&a, bytes_.data() + kHeaderBytes + kFacetBytes * facet + 48, sizeof a);
    return a;
  }
  // Materialise's header names the colour of the facets without one after
  // "COLOR=".  The header is scanned as Assimp scans it: a partial match
  // skips the letters it took, so "CCOLOR=" is not found.
  void read_header_color() {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes_.data());
    const unsigned char* end = at + 80;
    while (at < end) {
      if ('C' == *at++ && 'O' == *at++ && 'L' == *at++ && 'O' == *at++ && 'R' == *at++ && '=' == *at++) {
        materialise_ = true;
        constexpr float kByte = 1.0f / 255.0f;
        default_color_ = packed_rgb(at[0] * kByte, at[1] * kByte, at[2] * kByte);
        return;
      }
    }
  }

  std::string_view bytes_;
  size_t facets_ = 0;
  bool colored_ = false;
  bool materialise_ = false;
  uint32_t default_color_ = packed_rgb(0.6f, 0.6f, 0.6f);  // Assimp's light grey
  mutable std::vector<unsigned> corners_;
};

// ASCII solids, read into their positions: three vertices a facet, one part a solid.
class AsciiStl : public MeshParts {
 public:
  // False when the text is not plainly written solids (see read_solid).
  bool read(std::string_view text);

  size_t part_count() const override { return solid_ends_.size(); }
  size_t vertex_count(size_t part) const override { return end_of(part) - start_of(part); }
  void place(size_t part, size_t first, std::span<Point3> out) const override {
    std::memcpy(out.data(), positions_.data() + start_of(part) + first, out.size_bytes());
  }
  void place_listed(size_t part, std::span<const uint32_t> listed, std::span<Point3> out) const override {
    for (size_t i = 0; i < out.size(); ++i) out[i] = positions_[start_of(part) + listed[i]];
  }
  size_t face_count(size_t part) const override { return vertex_count(part) / 3; }
  void faces(size_t, size_t first, std::span<std::span<const unsigned>> corners,
             std::span<uint8_t> colors) const override {
    triangles_in_order(first, corners, colors, corners_);
  }

 private:
  size_t start_of(size_t part) const { return part == 0 ? 0 : solid_ends_[part - 1]; }
  size_t end_of(size_t part) const { return solid_ends_[part]; }
  bool read_solid();
  bool read_facet();
  bool read_point(Point3& point);
  // Blanks within a line, then blanks and line ends.
  void skip_blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }
  void skip_lines() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
      ++at_;
  }
  bool line_ends() {
    skip_blanks();
    if (at_ < text_.size() && text_[at_] == '\r') ++at_;
    return at_ == text_.size() || text_[at_] == '\n';
  }
  // The keyword, then a blank; or at a line's end when `last`.
  bool keyword(std::string_view word, bool last = false) {
    skip_lines();
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    if (last) return line_ends();
    if (at_ >= text_.size() || (text_[at_] != ' ' && text_[at_] != '\t')) return false;
    skip_blanks();
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;
  std::vector<Point3> positions_;
  std::vector<size_t> solid_ends_;  // where each solid's positions end
  mutable std::vector<unsigned> corners_;
};

bool AsciiStl::read(std::string_view text) {
  text_ = text;
  positions_.reserve(text.size() / 80);  // a facet is some 250 bytes of text
  do {
    if (!read_solid()) return false;
    skip_lines();
  } while (at_ < text_.size());
  return true;
}

// "solid NAME", facets, "endsolid NAME": each on lines of its own, in
// lower case, numbers in the ordinary decimal forms.  Assimp reads more
// (keywords anywhere, numbers with commas, lines it skips word by word), and
// so reads some files differently; those files are left to it.
bool AsciiStl::read_solid() {
  skip_blanks();
  if (text_.substr(at_, 5) != "solid") return false;
  at_ += 5;
  // The name, which Assimp keeps for the solid's node; the line's later
  // words it reads as the solid's, so a keyword among them is its own.
  size_t line_end = std::min(text_.find('\n', at_), text_.size());
  const std::string_view line = text_.substr(at_, line_end - at_);
  if (line.find('\0') != std::string_view::npos) return false;
  size_t word = line.find_first_not_of(" \t\r");
  word = std::min(line.find_first_of(" \t\r", std::min(word, line.size())), line.size());
  while ((word = line.find_first_not_of(" \t\r", word)) != std::string_view::npos) {
    for (std::string_view key : {"facet", "vertex", "endsolid"}) {
      if (line.substr(word, key.size()) == key) return false;
    }
    word = std::min(line.find_first_of(" \t\r", word), line.size());
  }
  at_ = line_end;
  for (;;) {
    skip_lines();
    if (text_.substr(at_, 8) == "endsolid") break;
    if (!read_facet()) return false;
  }
  at_ += 8;
  while (at_ < text_.size() && text_[at_] != '\n') {
    if (text_[at_] == '\0') return false;
    ++at_;
  }
  solid_ends_.push_back(positions_.size());
  return true;
}

bool AsciiStl::read_facet() {
  Point3 normal;
  if (!keyword("facet") || !keyword("normal") || !read_point(normal) || !keyword("outer") || !keyword("loop", true))
    return false;
  for (int k = 0; k < 3; ++k) {
    Point3 p;
    if (!keyword("vertex") || !read_point(p)) return false;
    positions_.push_back(p);
  }
  return keyword("endloop", true) && keyword("endfacet", true);
}

// Three finite numbers on the line, then its end.
bool AsciiStl::read_point(Point3& point) {
  for (int axis = 0; axis < 3; ++axis) {
    skip_blanks();
    const char* first = text_.data() + at_;
    const char* last = text_.data() + text_.size();
    const auto [end, ec] = fast_float::from_chars(first, last, point[axis]);
    if (ec != std::errc() || !std::isfinite(point[axis])) return false;
    at_ = static_cast<size_t>(end - text_.data());
    if (at_ < text_.size() && text_[at_] != ' ' && text_[at_] != '\t' && text_[at_] != '\r' && text_[at_] != '\n')
      return false;
  }
  return line_ends();
}

bool is_binary(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes) return false;
  uint32_t facets = 0;
  std::memcpy(&facets, bytes.data() + 80, sizeof facets);
  return kHeaderBytes + kFacetBytes * uint64_t{facets} == bytes.size();
}

std::optional<Mesh> mesh_of(const MeshParts& parts, uint32_t arena_bytes) {
  std::optional<Mesh> mesh = cluster_parts(parts, arena_bytes);
  std::string error;
  if (!mesh) mesh = weld_parts(parts, error);
  return mesh;
}

}  // namespace

std::optional<Mesh> read_stl(std::string_view bytes, uint32_t arena_bytes) {
  if (is_binary(bytes)) {
    if (bytes.size() == kHeaderBytes) return std::nullopt;  // no facets: Assimp says so
    return mesh_of(BinaryStl(bytes), arena_bytes);
  }
  AsciiStl ascii;
  if (!ascii.read(bytes)) return std::nullopt;
  return mesh_of(ascii, arena_bytes);
}

}  // namespace convert
