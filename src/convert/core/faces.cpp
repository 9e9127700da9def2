#include "convert/core/faces.h"

#include <utility>
#include <vector>

#include "convert/core/budget.h"
#include "convert/core/mesh_parts.h"
#include "convert/core/ega_color.h"
#include "convert/core/fit.h"
#include "convert/core/frame.h"
#include "convert/core/mesh.h"

namespace convert {

namespace {

// The points' own colours, as the list gives them; none where red is below
// 0, and none at all without the list.
struct PointColors {
  const float* channels = nullptr;

  bool any() const { return channels != nullptr; }
  std::uint32_t of(std::size_t point) const {
    const float* c = channels + 3 * point;
    return !channels || c[0] < 0.0f ? kNoVertexColor : packed_rgb(c[0], c[1], c[2]);
  }
};

// The list as the weld and the clustering read it (mesh_parts.h): one
// part, whose vertices are the placed points.
class FaceStream : public MeshParts {
 public:
  explicit FaceStream(const FaceList& list) : list_(list), colors_{list.point_colors} {
    const std::size_t word_count = list.words.size();
    for (std::size_t at = 0; at < word_count && whole_;) {
      const std::size_t count = word_count - at >= 2 ? list.words[at] : 0;
      whole_ = count >= 1 && word_count - at - 2 >= count;
      polygons_ = polygons_ && count >= 3;  // lines and points are welded exactly
      starts_.push_back(at);
      at += 2 + count;
    }
  }
  // Whether every face has corners and runs within the list; and whether
  // every face is a polygon.
  bool whole() const { return whole_; }
  bool polygons() const { return whole_ && polygons_; }

  std::size_t part_count() const override { return 1; }
  std::size_t vertex_count(std::size_t) const override { return list_.points.size() / 3; }
  void place(std::size_t, std::size_t first, std::span<Point3> out) const override {
    for (std::size_t i = 0; i < out.size(); ++i) {
      const float* p = list_.points.data() + 3 * (first + i);
      out[i] = {p[0], p[1], p[2]};
    }
  }
  void place_listed(std::size_t, std::span<const std::uint32_t> listed, std::span<Point3> out) const override {
    for (std::size_t i = 0; i < out.size(); ++i) {
      const float* p = list_.points.data() + 3 * std::size_t{listed[i]};
      out[i] = {p[0], p[1], p[2]};
    }
  }
  std::size_t face_count(std::size_t) const override { return starts_.size(); }
  void faces(std::size_t, std::size_t first, std::span<std::span<const unsigned>> corners,
             std::span<std::uint8_t> colors) const override {
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const std::uint32_t* face = list_.words.data() + starts_[first + i];
      corners[i] = {face + 2, face[0]};
      colors[i] = static_cast<std::uint8_t>(face[1]);
    }
  }
  bool has_vertex_colors(std::size_t) const override { return colors_.any(); }
  void vertex_colors(std::size_t, std::size_t first, std::span<std::uint32_t> out) const override {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = colors_.of(first + i);
  }

 private:
  FaceList list_;
  PointColors colors_;
  std::vector<std::size_t> starts_;  // each face's first word
  bool whole_ = true;
  bool polygons_ = true;
};

// A reader outside the converter cannot be told to leave a scene as the
// file has it: what it turned is put back, and the frame is the file's own
// or its format's, as for a file read here.
void take_file_frame(Mesh& mesh, std::string_view name, std::string_view head) {
  const std::string extension = extension_of(name);
  if (extension == "dae" || extension == "zae") {
    mesh.frame = collada_frame(head).value_or(kYUpFrame);
    undo_collada_turn(mesh.positions, mesh.frame);
    return;
  }
  undo_reader_turn(mesh.positions, extension);
  mesh.frame = convention_frame(extension);
}

}  // namespace

std::optional<Conversion> convert_faces(const FaceList& faces, std::string_view name, std::string_view head,
                                        const ConvertOptions& options, std::string& error) {
  const std::uint32_t arena = options.arena_bytes ? options.arena_bytes : default_arena_bytes();
  const FaceStream stream(faces);
  if (!stream.whole()) {
    error = "a face uses a vertex index out of range";
    return std::nullopt;
  }
  std::optional<Mesh> read = stream.polygons() ? cluster_parts(stream, arena) : std::nullopt;
  if (!read) read = weld_parts(stream, error);
  if (!read) return std::nullopt;
  if (auto problem = choice_problem(options.frame)) {
    error = *problem;
    return std::nullopt;
  }
  Mesh mesh = std::move(*read);
  take_file_frame(mesh, name, head);
  return convert_mesh(std::move(mesh), options, error);
}

}  // namespace convert
