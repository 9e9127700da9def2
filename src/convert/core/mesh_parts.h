// A mesh as its reader holds it, and the one walk from there to the
// converter's mesh.  Every reader (Assimp's scene, the format readers of
// convert/readers/, the page's face lists) hands its mesh over as parts
// whose faces index the part's own vertices; the walk below welds them, or
// the clustering (cluster.h) reads them a few times over, so that one file
// gives the same mesh whichever reader read it.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "convert/core/mesh.h"

namespace convert {

class MeshParts {
 public:
  virtual ~MeshParts() = default;
  virtual size_t part_count() const = 0;
  virtual size_t vertex_count(size_t part) const = 0;
  // The part's vertices from `first` on, as many as `out` holds, as placed in the scene.
  virtual void place(size_t part, size_t first, std::span<Point3> out) const = 0;
  // The listed vertices of the part (each below its vertex count), as placed.
  virtual void place_listed(size_t part, std::span<const uint32_t> vertices, std::span<Point3> out) const {
    for (size_t i = 0; i < vertices.size(); ++i) place(part, vertices[i], out.subspan(i, 1));
  }
  virtual size_t face_count(size_t part) const = 0;
  // The corners (indices of the part's vertices; not checked) and the pen
  // colours of the faces from `first` on, as many as `corners` holds.  The
  // corners stay valid until the next call.
  virtual void faces(size_t part, size_t first, std::span<std::span<const unsigned>> corners,
                     std::span<uint8_t> colors) const = 0;
  // Whether the part's vertices have colours of their own; and those of
  // the vertices from `first` on (packed_rgb, or kNoVertexColor), as many
  // as `out` holds.
  virtual bool has_vertex_colors(size_t) const { return false; }
  virtual void vertex_colors(size_t, size_t, std::span<uint32_t> out) const {
    std::fill(out.begin(), out.end(), kNoVertexColor);
  }
  // The pen colour of a part without faces, whose vertices are drawn as
  // points (a point cloud).
  virtual uint8_t points_color(size_t) const { return kWhite; }
};

// Every part welded exactly (MeshBuilder), in the parts' order: a face of
// one corner is a dot, of two a segment, of more a polygon, and a part
// without faces is its points.  The vertex numbers are those that welding
// corner by corner would give.  Nothing, and why in `error`, when a face
// names a vertex its part lacks.
std::optional<Mesh> weld_parts(const MeshParts& parts, std::string& error);

// The parts clustered as they are read (cluster_while_reading) when their
// faces are far over an arena of `arena_bytes` and every part has faces;
// else nothing, and they are welded exactly.
std::optional<Mesh> cluster_parts(const MeshParts& parts, uint32_t arena_bytes);

}  // namespace convert
