// The page's mesh converter: a module of its own, loaded with the mesh
// reader only when the first mesh file arrives, so that the viewer's first
// picture costs nothing more.  The page's script reads the file, walks its
// scene as the desktop's scene reader does (node transforms, materials as
// pen colours, faces, lines and points) and hands over its faces; the same
// conversion core as the desktop's turns them into a model file.
#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/convert_mesh.h"
#include "convert/ega_color.h"
#include "convert/mesh.h"

namespace {

std::string g_text;     // the last model file made
std::string g_message;  // the summary line, or why there is no model file

// One face of the stream: its corner count, its pen colour, then the index
// of each corner's placed position.
bool add_faces(const std::uint32_t* faces, std::size_t words, const float* points, std::size_t point_count,
               convert::MeshBuilder& builder) {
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
    }
    if (count == 1) builder.dot(corners[0], color);
    else if (count == 2) builder.segment(corners[0], corners[1], color);
    else builder.polygon(corners, color);
  }
  return true;
}

}  // namespace

extern "C" {

// Converts the faces; 1 when a model file was made (korv_model_text), 0 when
// not (korv_model_message says why).
EMSCRIPTEN_KEEPALIVE int korv_convert_faces(const char* name, const std::uint32_t* faces, double words,
                                            const float* points, double point_count, double crease_degrees,
                                            int all_edges, int color) {
  convert::MeshBuilder builder;
  g_text.clear();
  if (!add_faces(faces, static_cast<std::size_t>(words), points, static_cast<std::size_t>(point_count), builder)) {
    g_message = "a face uses a vertex index out of range";
    return 0;
  }
  convert::ConvertOptions options;
  options.edges.crease_degrees = crease_degrees;
  options.edges.all_edges = all_edges != 0;
  options.color = static_cast<std::uint8_t>(color);
  std::string error;
  std::optional<convert::Conversion> conversion = convert::convert_mesh(builder.take(), options, error);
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
