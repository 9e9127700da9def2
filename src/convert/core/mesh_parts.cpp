#include "convert/core/mesh_parts.h"

#include <vector>

#include "convert/core/cluster.h"
#include "convert/core/fit.h"

namespace convert {

namespace {

constexpr uint32_t kUnset = UINT32_MAX;
constexpr uint32_t kPending = UINT32_MAX - 1;  // met in the current block, not yet welded
// A part's faces are taken in blocks of this many: first the block's new
// vertices are welded together, which lets the builder fetch their table
// slots ahead, then its faces are added.
constexpr size_t kBlockFaces = 1024;

class PartWelder {
 public:
  explicit PartWelder(const MeshParts& parts) : parts_(parts) {}
  bool weld();
  Mesh take() { return builder_.take(); }

 private:
  bool add_part(size_t part);
  bool weld_block(size_t part, size_t count);
  void weld_fresh(size_t part);
  void add_points(size_t part);

  const MeshParts& parts_;
  MeshBuilder builder_;
  std::vector<uint32_t> welded_;  // the current part's vertices, as welded
  std::vector<uint32_t> fresh_;   // the block's vertices met first in it, in that order
  std::vector<Point3> placed_;    // their positions in the scene
  std::vector<uint32_t> numbers_;  // their vertex numbers once welded
  std::vector<uint32_t> colors_;   // their own colours
  std::vector<std::span<const unsigned>> block_ = std::vector<std::span<const unsigned>>(kBlockFaces);
  std::vector<uint8_t> pens_ = std::vector<uint8_t>(kBlockFaces);
  std::vector<uint32_t> corners_;
};

bool PartWelder::weld() {
  size_t faces = 0, vertices = 0;
  for (size_t part = 0; part < parts_.part_count(); ++part) {
    faces += parts_.face_count(part);
    vertices += parts_.vertex_count(part);
  }
  builder_.reserve(faces, vertices);  // the mesh then grows without copies
  for (size_t part = 0; part < parts_.part_count(); ++part) {
    if (!add_part(part)) return false;
  }
  return true;
}

bool PartWelder::add_part(size_t part) {
  welded_.assign(parts_.vertex_count(part), kUnset);
  const size_t faces = parts_.face_count(part);
  if (faces == 0) add_points(part);
  for (size_t first = 0; first < faces; first += kBlockFaces) {
    const size_t count = std::min(kBlockFaces, faces - first);
    parts_.faces(part, first, {block_.data(), count}, {pens_.data(), count});
    if (!weld_block(part, count)) return false;
    for (size_t f = 0; f < count; ++f) {
      corners_.clear();
      for (unsigned v : block_[f]) corners_.push_back(welded_[v]);
      if (corners_.size() == 1) builder_.dot(corners_[0], pens_[f]);
      else if (corners_.size() == 2) builder_.segment(corners_[0], corners_[1], pens_[f]);
      else if (corners_.size() >= 3) builder_.polygon(corners_, pens_[f]);
    }
  }
  return true;
}

// Welds the vertices that the block's faces meet for the first time, in
// the order they meet them.
bool PartWelder::weld_block(size_t part, size_t count) {
  fresh_.clear();
  for (size_t f = 0; f < count; ++f) {
    for (unsigned v : block_[f]) {
      if (v >= welded_.size()) return false;
      if (welded_[v] != kUnset) continue;
      welded_[v] = kPending;
      fresh_.push_back(v);
    }
  }
  weld_fresh(part);
  return true;
}

void PartWelder::weld_fresh(size_t part) {
  placed_.resize(fresh_.size());
  parts_.place_listed(part, fresh_, placed_);
  numbers_.resize(placed_.size());
  builder_.vertices(placed_, numbers_);
  for (size_t k = 0; k < fresh_.size(); ++k) welded_[fresh_[k]] = numbers_[k];
  if (!parts_.has_vertex_colors(part)) return;
  colors_.resize(fresh_.size());
  for (size_t k = 0; k < fresh_.size(); ++k) parts_.vertex_colors(part, fresh_[k], {&colors_[k], 1});
  for (size_t k = 0; k < fresh_.size(); ++k) builder_.vertex_color(numbers_[k], colors_[k]);
}

// A part of vertices alone (a point cloud, an OBJ of "v" lines) is drawn
// as its points.
void PartWelder::add_points(size_t part) {
  const uint8_t color = parts_.points_color(part);
  const size_t count = welded_.size();
  for (size_t first = 0; first < count; first += kBlockFaces) {
    const size_t end = first + std::min(kBlockFaces, count - first);
    fresh_.clear();
    for (size_t v = first; v < end; ++v) fresh_.push_back(static_cast<uint32_t>(v));
    weld_fresh(part);
    for (size_t v = first; v < end; ++v) builder_.dot(welded_[v], color);
  }
}

}  // namespace

std::optional<Mesh> weld_parts(const MeshParts& parts, std::string& error) {
  PartWelder welder(parts);
  if (!welder.weld()) {
    error = "a face uses a vertex index out of range";
    return std::nullopt;
  }
  return welder.take();
}

std::optional<Mesh> cluster_parts(const MeshParts& parts, uint32_t arena_bytes) {
  if (arena_bytes == 0 || parts.part_count() == 0) return std::nullopt;
  size_t faces = 0;
  for (size_t part = 0; part < parts.part_count(); ++part) {
    if (parts.face_count(part) == 0) return std::nullopt;  // points are drawn as they are
    faces += parts.face_count(part);
  }
  // Each face is a triangle at least.
  const size_t cells = clustering_cells(faces, arena_bytes);
  if (cells == 0) return std::nullopt;
  return cluster_while_reading(parts, cells);
}

}  // namespace convert
