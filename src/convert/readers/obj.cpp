#include "convert/readers/obj.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "convert/core/ega_color.h"
#include "convert/core/mesh_parts.h"

namespace convert {

namespace {

// Assimp refuses an OBJ file shorter than this.
constexpr size_t kSmallestFile = 16;
// The name Assimp gives the material of faces that name none, and the
// object of faces before any "o" or "g".
constexpr std::string_view kDefaultMaterial = "DefaultMaterial";
constexpr std::string_view kDefaultObject = "defaultobject";
constexpr int kNoMaterial = -1;

using Words = std::vector<std::string_view>;

// Control characters (but tabs) Assimp's versions take differently: as
// line ends, or not.
bool is_control(char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f; }

// A statement's words, blanks apart; false for a control character, or a
// comment after the statement (read differently by Assimp's versions).
bool statement_words(std::string_view line, Words& words) {
  words.clear();
  const char* p = line.data();
  const char* const end = p + line.size();
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    const char* const start = p;
    for (; p < end && *p != ' ' && *p != '\t'; ++p) {
      if (is_control(*p) || *p == '#') return false;
    }
    if (p > start) words.emplace_back(start, static_cast<size_t>(p - start));
  }
  return true;
}

// A number as Assimp's reader reads it: the whole part and up to 15
// digits of the fraction apart, each rounded to a float and added in
// floats, and an exponent as a power of ten in floats.  (That is not always
// the float nearest the number written, which fast_float would give; the
// model is to be the same whichever reader read the file.)  Only numbers
// written plainly are taken: an optional minus, digits, an optional
// fraction and exponent; not "nan" or "inf", a plus, a leading point or a
// comma, which Assimp reads otherwise.
bool number(std::string_view word, float& out) {
  static constexpr double kTenths[16] = {0.0,   0.1,   0.01,   0.001,   0.0001,   0.00001,   0.000001,   0.0000001,
                                         1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};
  size_t at = 0;
  const bool negative = !word.empty() && word[0] == '-';
  if (negative) ++at;
  const auto digit = [&](size_t i) { return i < word.size() && word[i] >= '0' && word[i] <= '9'; };
  if (!digit(at)) return false;
  uint64_t whole = 0;
  size_t digits = 0;
  for (; digit(at); ++at, ++digits) whole = whole * 10 + static_cast<uint64_t>(word[at] - '0');
  if (digits > 18) return false;
  float f = static_cast<float>(whole);
  if (at < word.size() && word[at] == '.') {
    ++at;
    uint64_t fraction = 0;
    size_t read = 0;
    for (; digit(at); ++at) {
      if (read < 15) fraction = fraction * 10 + static_cast<uint64_t>(word[at] - '0'), ++read;
    }
    if (read > 0) f += static_cast<float>(static_cast<double>(fraction) * kTenths[read]);
  }
  if (at < word.size() && (word[at] == 'e' || word[at] == 'E')) {
    ++at;
    const bool down = at < word.size() && word[at] == '-';
    if (at < word.size() && (word[at] == '-' || word[at] == '+')) ++at;
    if (!digit(at)) return false;
    uint64_t exponent = 0;
    for (; digit(at); ++at) {
      exponent = exponent * 10 + static_cast<uint64_t>(word[at] - '0');
      if (exponent > 1000) return false;
    }
    const float e = static_cast<float>(exponent);
    f *= std::pow(10.0f, down ? -e : e);
  }
  if (negative) f = -f;
  out = f;
  return at == word.size() && std::isfinite(f);
}

// An index as Assimp reads it a digit at a time, from `p` to a slash or the
// word's end: no sign but a minus, no leading zero, no more digits than an
// int holds.
bool index_at(const char*& p, const char* end, int64_t& out) {
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* const start = p;
  int64_t n = 0;
  for (; p < end && *p != '/'; ++p) {
    if (*p < '0' || *p > '9' || p - start == 9) return false;
    n = n * 10 + (*p - '0');
  }
  if (p == start || *start == '0') return false;
  out = negative ? -n : n;
  return true;
}

using Rgb = std::array<float, 3>;

struct Material {
  std::string name;
  Rgb diffuse{0.6f, 0.6f, 0.6f};
  std::string texture;
};

// One of Assimp's meshes: a run of faces (each face goes to the newest
// mesh), with a material.
struct ObjMeshRun {
  size_t first_face = 0;
  size_t end_face = 0;
  int material = kNoMaterial;
};

class ObjFile : public MeshParts {
 public:
  explicit ObjFile(ObjCompanions* companions) : companions_(companions) {
    materials_.push_back({std::string(kDefaultMaterial), {0.6f, 0.6f, 0.6f}, ""});
    material_index_[std::string(kDefaultMaterial)] = 0;
  }
  bool read(std::string_view bytes);
  bool lines_or_points() const { return lines_or_points_; }
  bool gather();

  // As in Assimp's meshes, each corner of a part's faces is a vertex of its
  // own (the clustering weighs a vertex by the corners it stands for).
  size_t part_count() const override { return parts_.size(); }
  size_t vertex_count(size_t part) const override {
    return cloud_ ? positions_.size() : starts_[parts_[part].run.end_face] - starts_[parts_[part].run.first_face];
  }
  void place(size_t part, size_t first, std::span<Point3> out) const override {
    if (cloud_) {
      std::memcpy(out.data(), positions_.data() + first, out.size_bytes());
      return;
    }
    const unsigned* corners = corners_.data() + starts_[parts_[part].run.first_face] + first;
    for (size_t i = 0; i < out.size(); ++i) out[i] = positions_[corners[i]];
  }
  void place_listed(size_t part, std::span<const uint32_t> listed, std::span<Point3> out) const override {
    if (cloud_) {
      for (size_t i = 0; i < out.size(); ++i) out[i] = positions_[listed[i]];
      return;
    }
    const unsigned* corners = corners_.data() + starts_[parts_[part].run.first_face];
    for (size_t i = 0; i < out.size(); ++i) out[i] = positions_[corners[listed[i]]];
  }
  size_t face_count(size_t part) const override { return parts_[part].run.end_face - parts_[part].run.first_face; }
  void faces(size_t part, size_t first, std::span<std::span<const unsigned>> out,
             std::span<uint8_t> pens) const override {
    const size_t base = parts_[part].run.first_face;
    const size_t origin = starts_[base];
    for (size_t i = 0; i < out.size(); ++i) {
      const size_t f = base + first + i;
      out[i] = {numbers_.data() + (starts_[f] - origin), starts_[f + 1] - starts_[f]};
    }
    std::fill(pens.begin(), pens.end(), parts_[part].pen);
  }
  bool has_vertex_colors(size_t) const override { return !colors_.empty(); }
  void vertex_colors(size_t part, size_t first, std::span<uint32_t> out) const override {
    if (cloud_) {
      std::copy_n(colors_.begin() + static_cast<std::ptrdiff_t>(first), out.size(), out.begin());
      return;
    }
    const unsigned* corners = corners_.data() + starts_[parts_[part].run.first_face] + first;
    for (size_t i = 0; i < out.size(); ++i) out[i] = colors_[corners[i]];
  }

 private:
  bool line(std::string_view text);
  bool vertex(const Words& words);
  bool face(const Words& words, char kind);
  bool corner(std::string_view word, uint32_t& out) const;
  void create_object(std::string_view name);
  void create_mesh();
  int material_named(std::string_view name) const;
  bool use_material(std::string_view name);
  bool material_library(std::string_view name);
  bool read_library(std::string_view text);
  uint8_t pen(int material);

  ObjCompanions* companions_;
  std::vector<Point3> positions_;
  std::vector<uint32_t> colors_;
  size_t plain_vertices_ = 0;  // "v" lines without colours
  std::vector<unsigned> corners_;
  std::vector<size_t> starts_{0};  // each face's first corner, and the end
  bool lines_or_points_ = false;
  bool cloud_ = false;
  size_t normals_ = 0;  // "vn" lines
  std::vector<unsigned> numbers_;  // 0, 1, 2...: a part's faces name its corners in order

  std::vector<std::string> objects_;
  std::vector<std::vector<size_t>> object_meshes_;
  int current_object_ = -1;
  std::vector<ObjMeshRun> meshes_;
  int current_mesh_ = -1;
  std::string active_group_;

  std::vector<Material> materials_;
  std::map<std::string, int, std::less<>> material_index_;
  int current_material_ = kNoMaterial;
  std::vector<int> pens_;  // each material's pen, once worked out

  struct Part {
    ObjMeshRun run;
    uint8_t pen = kWhite;
  };
  std::vector<Part> parts_;
  Words words_;
};

bool ObjFile::read(std::string_view bytes) {
  if (bytes.size() < kSmallestFile) return false;
  // A byte-order mark, which Assimp's versions skip or not.
  if (bytes.starts_with("\xef\xbb\xbf")) return false;
  size_t at = 0;
  std::string joined;  // a line continued on the next ones
  while (at < bytes.size()) {
    const size_t end = std::min(bytes.find('\n', at), bytes.size());
    std::string_view text = bytes.substr(at, end - at);
    at = end + 1;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    // A backslash at a line's end joins the next line to it, as Assimp
    // joins them: the backslash and the line end taken out, nothing put in.
    if (!text.empty() && text.back() == '\\') {
      if (at >= bytes.size()) return false;
      joined.append(text.substr(0, text.size() - 1));
      continue;
    }
    if (!joined.empty()) {
      joined.append(text);
      text = joined;
    }
    if (!line(text)) return false;
    joined.clear();
  }
  if (!joined.empty()) return false;
  if (!colors_.empty() && plain_vertices_ != 0) return false;  // Assimp's versions pair them differently
  return true;
}

bool ObjFile::line(std::string_view text) {
  if (text.empty()) return true;
  if (text[0] == '#') return std::none_of(text.begin(), text.end(), is_control);
  if (!statement_words(text, words_)) return false;
  if (words_.empty()) return true;
  // A statement indented Assimp's versions read differently.
  if (text[0] == ' ' || text[0] == '\t') return false;
  const std::string_view keyword = words_[0];
  if (keyword == "v") return vertex(words_);
  if (keyword == "vt") {
    float ignored = 0;
    for (size_t w = 1; w < words_.size(); ++w) {
      if (!number(words_[w], ignored)) return false;
    }
    return words_.size() == 3 || words_.size() == 4;
  }
  if (keyword == "vn") ++normals_;
  if (keyword == "vn" || keyword == "s") return true;
  if (keyword == "f" || keyword == "l" || keyword == "p") return face(words_, keyword[0]);
  if (keyword == "o" || keyword == "g") {
    if (words_.size() != 2) return false;
    if (keyword == "o") {
      const auto found = std::find(objects_.begin(), objects_.end(), words_[1]);
      if (found == objects_.end()) create_object(words_[1]);
      else current_object_ = static_cast<int>(found - objects_.begin());
    } else if (active_group_ != words_[1]) {
      create_object(words_[1]);
      active_group_ = words_[1];
    }
    return true;
  }
  if (keyword == "usemtl") return words_.size() == 2 && use_material(words_[1]);
  // Assimp takes the library's name to the line's end, blanks and all.
  if (keyword == "mtllib") return words_.size() == 2 && text.back() != ' ' && text.back() != '\t' && material_library(words_[1]);
  // Other words that begin as Assimp's keywords do are read as them, or
  // are free-form geometry; any else is skipped, as Assimp skips it.
  return std::string_view("vplf#umgsoc").find(keyword[0]) == std::string_view::npos || keyword == "vp" ||
         keyword == "mg";
}

bool ObjFile::vertex(const Words& words) {
  float values[6];
  const size_t count = words.size() - 1;
  if (count != 3 && count != 4 && count != 6) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!number(words[i + 1], values[i])) return false;
  }
  if (count == 4) {
    if (values[3] == 0) return false;  // Assimp refuses it
    positions_.push_back({values[0] / values[3], values[1] / values[3], values[2] / values[3]});
  } else {
    positions_.push_back({values[0], values[1], values[2]});
  }
  if (count == 6) colors_.push_back(packed_rgb(values[3], values[4], values[5]));
  else ++plain_vertices_;
  return true;
}

// A corner's vertex (v, v/vt, v/vt/vn or v//vn), 0-based; a negative index
// counts back from the vertices read so far.  Whether it is below the
// file's vertex count is checked once all are read.
bool ObjFile::corner(std::string_view word, uint32_t& out) const {
  const char* p = word.data();
  const char* const end = p + word.size();
  int64_t n = 0, ignored = 0;
  if (!index_at(p, end, n)) return false;
  if (p < end) {  // at the first slash
    ++p;
    if (p < end && *p == '/') {  // v//vn
      ++p;
      if (!index_at(p, end, ignored) || p != end) return false;
    } else {
      if (!index_at(p, end, ignored)) return false;  // v/vt
      if (p < end) {  // v/vt/vn
        ++p;
        if (!index_at(p, end, ignored) || p != end) return false;
      }
    }
  }
  n = n > 0 ? n - 1 : static_cast<int64_t>(positions_.size()) + n;
  if (n < 0) return false;
  out = static_cast<uint32_t>(n);
  return true;
}

bool ObjFile::face(const Words& words, char kind) {
  const size_t count = words.size() - 1;
  // A face of fewer than three corners fails Assimp's validation; a line
  // of one point makes no segment.
  if (count < (kind == 'f' ? 3u : kind == 'l' ? 2u : 1u)) return false;
  if (current_object_ < 0) create_object(kDefaultObject);
  if (current_mesh_ < 0) create_mesh();
  uint32_t previous = 0;
  for (size_t w = 1; w <= count; ++w) {
    uint32_t v = 0;
    if (!corner(words[w], v)) return false;
    if (kind == 'f') {
      corners_.push_back(v);
    } else if (kind == 'p') {
      corners_.push_back(v);
      starts_.push_back(corners_.size());
    } else if (w > 1) {
      corners_.push_back(previous);
      corners_.push_back(v);
      starts_.push_back(corners_.size());
    }
    previous = v;
  }
  if (kind == 'f') starts_.push_back(corners_.size());
  else lines_or_points_ = true;
  meshes_[static_cast<size_t>(current_mesh_)].end_face = starts_.size() - 1;
  return true;
}

void ObjFile::create_object(std::string_view name) {
  objects_.emplace_back(name);
  object_meshes_.emplace_back();
  current_object_ = static_cast<int>(objects_.size() - 1);
  create_mesh();
  if (current_material_ != kNoMaterial) meshes_.back().material = current_material_;
}

void ObjFile::create_mesh() {
  const size_t faces = starts_.size() - 1;
  meshes_.push_back({faces, faces, kNoMaterial});
  current_mesh_ = static_cast<int>(meshes_.size() - 1);
  // A mesh made before any object belongs to none, and is never drawn.
  if (current_object_ >= 0) object_meshes_[static_cast<size_t>(current_object_)].push_back(meshes_.size() - 1);
}

int ObjFile::material_named(std::string_view name) const {
  const auto found = material_index_.find(name);
  return found == material_index_.end() ? kNoMaterial : found->second;
}

bool ObjFile::use_material(std::string_view name) {
  if (current_material_ != kNoMaterial && materials_[static_cast<size_t>(current_material_)].name == name) return true;
  int material = material_named(name);
  if (material == kNoMaterial) {
    // A material no library defines: Assimp makes one of its defaults.
    materials_.push_back({std::string(name), {0.6f, 0.6f, 0.6f}, ""});
    material = static_cast<int>(materials_.size() - 1);
    material_index_[std::string(name)] = material;
  }
  current_material_ = material;
  const bool new_mesh = current_mesh_ < 0 || (meshes_[static_cast<size_t>(current_mesh_)].material != kNoMaterial &&
                                               meshes_[static_cast<size_t>(current_mesh_)].material != material &&
                                               meshes_[static_cast<size_t>(current_mesh_)].end_face !=
                                                   meshes_[static_cast<size_t>(current_mesh_)].first_face);
  if (new_mesh) create_mesh();
  meshes_[static_cast<size_t>(current_mesh_)].material = material;
  return true;
}

bool ObjFile::material_library(std::string_view name) {
  // Assimp's library reader sets the material of a mesh already made, in
  // ways its versions differ on.
  if (!companions_ || !meshes_.empty()) return false;
  std::optional<std::string> text = companions_->material_library(name);
  // A library that cannot be read Assimp looks for under the model's own
  // name, and the user is told: left to it.
  if (!text) return false;
  return read_library(*text);
}

// The library's materials, their diffuse colours and textures; anything
// this reader is not sure Assimp reads the same leaves the file to it.
bool ObjFile::read_library(std::string_view text) {
  Words words;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (line[0] == '#') {
      if (std::any_of(line.begin(), line.end(), is_control)) return false;
      continue;
    }
    if (!statement_words(line, words) || line.back() == '\\') return false;
    if (words.empty()) continue;
    if (line[0] == ' ' || line[0] == '\t') return false;
    const std::string_view key = words[0];
    if (key == "newmtl") {
      if (words.size() != 2 || words[1] == kDefaultMaterial) return false;
      current_material_ = material_named(words[1]);
      if (current_material_ == kNoMaterial) {
        materials_.push_back({std::string(words[1]), {0.6f, 0.6f, 0.6f}, ""});
        current_material_ = static_cast<int>(materials_.size() - 1);
        material_index_[std::string(words[1])] = current_material_;
      }
      continue;
    }
    if (key == "Kd" || key == "map_Kd") {
      if (current_material_ == kNoMaterial) return false;
      Material& material = materials_[static_cast<size_t>(current_material_)];
      if (key == "map_Kd") {
        if (words.size() != 2 || words[1][0] == '-') return false;
        material.texture = std::string(words[1]);
        continue;
      }
      if (words.size() != 4) return false;
      for (int c = 0; c < 3; ++c) {
        if (!number(words[c + 1], material.diffuse[static_cast<size_t>(c)])) return false;
      }
      continue;
    }
    // What else a library says does not change a pen colour: its other
    // colours, numbers and maps.  Words of other meanings leave it to Assimp.
    static constexpr std::string_view kOthers[] = {"Ka", "Ks", "Ke", "Ns", "Ni", "d", "Tr", "Tf", "illum",
                                                   "map_Ka", "map_Ks", "map_Ke", "map_Ns", "map_d", "map_bump",
                                                   "bump", "map_Bump", "disp", "norm", "refl", "Pr", "Pm", "Ps",
                                                   "Pc", "Pcr", "aniso", "anisor", "map_Pr", "map_Pm"};
    if (std::find(std::begin(kOthers), std::end(kOthers), key) == std::end(kOthers)) return false;
  }
  return true;
}

// A material's pen, as the converter colours Assimp's: the mean of its
// texture, else its diffuse colour; Assimp's default material is white.
uint8_t ObjFile::pen(int material) {
  if (material == kNoMaterial || material == 0) return kWhite;
  if (pens_.empty()) pens_.assign(materials_.size(), -1);
  int& pen = pens_[static_cast<size_t>(material)];
  if (pen < 0) {
    const Material& m = materials_[static_cast<size_t>(material)];
    std::optional<std::array<float, 3>> mean;
    if (!m.texture.empty() && companions_) mean = companions_->texture_mean(m.texture);
    pen = mean ? nearest_ega_color((*mean)[0], (*mean)[1], (*mean)[2])
               : nearest_ega_color(m.diffuse[0], m.diffuse[1], m.diffuse[2]);
  }
  return static_cast<uint8_t>(pen);
}

// The parts in Assimp's order: its objects as made, each object's meshes
// as made, meshes without faces dropped.
bool ObjFile::gather() {
  if (corners_.size() >= UINT32_MAX) return false;
  for (uint32_t v : corners_) {
    if (v >= positions_.size()) return false;  // Assimp says so
  }
  for (const auto& meshes : object_meshes_) {
    for (size_t m : meshes) {
      const ObjMeshRun& run = meshes_[m];
      if (run.end_face == run.first_face) continue;
      parts_.push_back({run, pen(run.material)});
    }
  }
  if (parts_.empty()) {
    // Vertices alone are a point cloud, unless objects were named: then
    // Assimp finds nothing to draw, and says so.
    // (Assimp's versions take a cloud's normals differently.)
    if (!objects_.empty() || positions_.empty() || normals_ != 0) return false;
    parts_.push_back({{0, 0, kNoMaterial}, kWhite});
    cloud_ = true;
    return true;
  }
  size_t most = 0;
  for (const Part& part : parts_) most = std::max(most, starts_[part.run.end_face] - starts_[part.run.first_face]);
  numbers_.resize(most);
  for (size_t i = 0; i < most; ++i) numbers_[i] = static_cast<unsigned>(i);
  return true;
}

}  // namespace

std::optional<Mesh> read_obj(std::string_view bytes, uint32_t arena_bytes, ObjCompanions* companions) {
  ObjFile file(companions);
  if (!file.read(bytes) || !file.gather()) return std::nullopt;
  // Lines and points are drawn as they are: a file that has any is welded exactly.
  std::optional<Mesh> mesh = file.lines_or_points() ? std::nullopt : cluster_parts(file, arena_bytes);
  std::string error;
  if (!mesh) mesh = weld_parts(file, error);
  return mesh;
}

}  // namespace convert
