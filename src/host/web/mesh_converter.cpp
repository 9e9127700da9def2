// The page's mesh converter: a module of its own, loaded with the mesh
// reader only when the first mesh file arrives, so that the viewer's first
// picture costs nothing more.  The page's script reads the file, walks its
// scene as the desktop's scene reader does (node transforms, materials and
// vertex colours as pen colours, faces, lines and points) and hands over
// its faces; the same
// conversion core as the desktop's turns them into a model file.
#include <emscripten.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/budget.h"
#include "convert/cluster.h"
#include "convert/convert_mesh.h"
#include "convert/ega_color.h"
#include "convert/fit.h"
#include "convert/frame.h"
#include "convert/mesh.h"

namespace {

std::string g_text;     // the last model file made
std::string g_message;  // the summary line, or why there is no model file

// The points' own colours, three channels from 0 to 1 each, as the page's
// script found them (a glTF's COLOR_0); none where red is below 0, and none
// at all without the list.
struct PointColors {
  const float* channels = nullptr;

  bool any() const { return channels != nullptr; }
  std::uint32_t of(std::size_t point) const {
    const float* c = channels + 3 * point;
    return !channels || c[0] < 0.0f ? convert::kNoVertexColor : convert::packed_rgb(c[0], c[1], c[2]);
  }
};

// One face of the stream: its corner count, its pen colour, then the index
// of each corner's placed position.
bool add_faces(const std::uint32_t* faces, std::size_t words, const float* points, std::size_t point_count,
               const PointColors& colors, convert::MeshBuilder& builder) {
  std::vector<std::uint32_t> corners;
  for (std::size_t at = 0; at < words;) {
    if (words - at < 2) return false;
    const std::uint32_t count = faces[at];
    const auto color = static_cast<std::uint8_t>(faces[at + 1]);
    at += 2;
    if (count == 0 || words - at < count) return false;
    corners.clear();
    for (std::uint32_t i = 0; i < count; ++i, ++at) {
      const std::uint32_t point = faces[at];
      if (point >= point_count) return false;
      corners.push_back(builder.vertex({points[point * 3], points[point * 3 + 1], points[point * 3 + 2]}));
      if (colors.any()) builder.vertex_color(corners.back(), colors.of(point));
    }
    if (count == 1) builder.dot(corners[0], color);
    else if (count == 2) builder.segment(corners[0], corners[1], color);
    else builder.polygon(corners, color);
  }
  return true;
}

// The stream's faces as the clustering reads them (cluster.h): one part,
// whose vertices are the placed points, as the desktop clusters a file far
// over the arena while reading it.
class FaceStream : public convert::MeshParts {
 public:
  FaceStream(const std::uint32_t* words, std::size_t word_count, const float* points, std::size_t point_count,
             const PointColors& colors)
      : words_(words), points_(points), point_count_(point_count), colors_(colors) {
    for (std::size_t at = 0; at < word_count && whole_;) {
      const std::size_t count = word_count - at >= 2 ? words[at] : 0;
      whole_ = count >= 3 && word_count - at - 2 >= count;  // lines and points are welded exactly
      starts_.push_back(at);
      at += 2 + count;
    }
  }
  // Whether every face is a polygon whose corners are all in the stream.
  bool whole() const { return whole_; }

  std::size_t part_count() const override { return 1; }
  std::size_t vertex_count(std::size_t) const override { return point_count_; }
  void place(std::size_t, std::size_t first, std::span<convert::Point3> out) const override {
    for (std::size_t i = 0; i < out.size(); ++i) {
      const float* p = points_ + 3 * (first + i);
      out[i] = {p[0], p[1], p[2]};
    }
  }
  std::size_t face_count(std::size_t) const override { return starts_.size(); }
  void faces(std::size_t, std::size_t first, std::span<std::span<const unsigned>> corners,
             std::span<std::uint8_t> colors) const override {
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const std::uint32_t* face = words_ + starts_[first + i];
      corners[i] = {face + 2, face[0]};
      colors[i] = static_cast<std::uint8_t>(face[1]);
    }
  }
  bool has_vertex_colors(std::size_t) const override { return colors_.any(); }
  void vertex_colors(std::size_t, std::size_t first, std::span<std::uint32_t> out) const override {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = colors_.of(first + i);
  }

 private:
  const std::uint32_t* words_ = nullptr;
  const float* points_ = nullptr;
  std::size_t point_count_ = 0;
  PointColors colors_;
  std::vector<std::size_t> starts_;  // each face's first word
  bool whole_ = true;
};

// The faces clustered as they are read, when they are far over the arena;
// else nothing, and they are welded exactly.
std::optional<convert::Mesh> clustered_faces(const std::uint32_t* words, std::size_t word_count, const float* points,
                                             std::size_t point_count, const PointColors& colors) {
  const FaceStream stream(words, word_count, points, point_count, colors);
  const std::size_t cells = convert::clustering_cells(stream.face_count(0), convert::default_arena_bytes());
  if (!stream.whole() || cells == 0) return std::nullopt;
  return convert::cluster_while_reading(stream, cells);
}

std::string extension_of(std::string_view name) {
  const size_t dot = name.rfind('.');
  std::string extension(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// The page's reader cannot be told to leave a scene as the file has it, as
// the desktop's is: what it turned is put back, and the frame is the file's
// own or its format's, as on the desktop.
void take_file_frame(convert::Mesh& mesh, std::string_view name, std::string_view head) {
  const std::string extension = extension_of(name);
  if (extension == "dae" || extension == "zae") {
    mesh.frame = convert::collada_frame(head).value_or(convert::kYUpFrame);
    convert::undo_collada_turn(mesh.positions, mesh.frame);
    return;
  }
  convert::undo_reader_turn(mesh.positions, extension);
  mesh.frame = convert::convention_frame(extension);
}

// "" is the file's own; anything else was checked by the page's controls.
std::optional<convert::Direction> chosen(const char* text) {
  return *text ? convert::parse_direction(text) : std::nullopt;
}

}  // namespace

extern "C" {

// Converts the faces; 1 when a model file was made (korv_model_text), 0 when
// not (korv_model_message says why).  `head` is the file's first bytes (a
// Collada file names its up axis there); `point_colors` is null, or three
// channels for each point (red below 0 where a point has no colour of its
// own); `up` and `front` are --up and --front ("+z", or "" for the file's own).
EMSCRIPTEN_KEEPALIVE int korv_convert_faces(const char* name, const char* head, const std::uint32_t* faces,
                                            double words, const float* points, const float* point_colors,
                                            double point_count, double crease_degrees, int all_edges, int color,
                                            const char* up, const char* front) {
  g_text.clear();
  const PointColors colors{point_colors};
  std::optional<convert::Mesh> read =
      clustered_faces(faces, static_cast<std::size_t>(words), points, static_cast<std::size_t>(point_count), colors);
  if (!read) {
    convert::MeshBuilder builder;
    if (!add_faces(faces, static_cast<std::size_t>(words), points, static_cast<std::size_t>(point_count), colors,
                   builder)) {
      g_message = "a face uses a vertex index out of range";
      return 0;
    }
    read = builder.take();
  }
  convert::ConvertOptions options;
  options.edges.crease_degrees = crease_degrees;
  options.edges.all_edges = all_edges != 0;
  options.color = static_cast<std::uint8_t>(color);
  options.frame = {chosen(up), chosen(front)};
  if (convert::contradicts(options.frame)) {
    g_message = "the front cannot lie along the up axis";
    return 0;
  }
  convert::Mesh mesh = std::move(*read);
  take_file_frame(mesh, name, head);
  std::string error;
  std::optional<convert::Conversion> conversion = convert::convert_mesh(std::move(mesh), options, error);
  if (!conversion) {
    g_message = error;
    return 0;
  }
  g_text = std::move(conversion->text);
  g_message = convert::summary_line(name, *conversion);
  return 1;
}

// A material's pen colour, as the desktop's scene reader picks it.
EMSCRIPTEN_KEEPALIVE int korv_nearest_ega_color(double red, double green, double blue) {
  return convert::nearest_ega_color(red, green, blue);
}

EMSCRIPTEN_KEEPALIVE const char* korv_model_text() { return g_text.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* korv_model_message() { return g_message.c_str(); }

}  // extern "C"
