// The page's mesh converter: a module of its own, loaded with the mesh
// reader only when the first mesh file arrives, so that the viewer's first
// picture costs nothing more.  The page's script reads the file, walks its
// scene as the desktop's scene reader does (node transforms, materials and
// vertex colours as pen colours, faces, lines and points) and hands over
// its faces; the converter's face (convert_faces) turns them into a model
// file as the desktop's converter does.  STL, PLY and OBJ it reads itself
// (convert_own_format), without the mesh reader.  What is here is only the glue: the
// script's numbers into the face's records, and the answer kept for it.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "convert/convert.h"

namespace {

std::string g_text;     // the last model file made
std::string g_message;  // the summary line, or why there is no model file

// The files dropped beside the mesh file, by name: an OBJ's material
// libraries.
std::map<std::string, std::string, std::less<>> g_beside;

class Beside : public convert::ObjCompanions {
 public:
  std::optional<std::string> material_library(std::string_view name) override {
    const auto found = g_beside.find(name);
    if (found == g_beside.end()) return std::nullopt;
    return found->second;
  }
  // The page decodes no pictures: a textured material shows its own colour,
  // as it did through the general reader.
  std::optional<std::array<float, 3>> texture_mean(std::string_view) override { return std::nullopt; }
};

// "" is the file's own; anything else was checked by the page's controls.
std::optional<convert::Direction> chosen(const char* text) {
  return *text ? convert::parse_direction(text) : std::nullopt;
}

// The page's option controls, as the converter's options.
convert::ConvertOptions options_of(double crease_degrees, int all_edges, int color, const char* up,
                                   const char* front) {
  convert::ConvertOptions options;
  options.edges.crease_degrees = crease_degrees;
  options.edges.all_edges = all_edges != 0;
  options.color = static_cast<std::uint8_t>(color);
  options.frame = {chosen(up), chosen(front)};
  return options;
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
  const convert::FaceList list{{faces, static_cast<std::size_t>(words)},
                               {points, 3 * static_cast<std::size_t>(point_count)}, point_colors};
  const convert::ConvertOptions options = options_of(crease_degrees, all_edges, color, up, front);
  std::string error;
  std::optional<convert::Conversion> conversion = convert::convert_faces(list, name, head, options, error);
  if (!conversion) {
    g_message = error;
    return 0;
  }
  g_text = std::move(conversion->text);
  g_message = convert::summary_line(name, *conversion);
  return 1;
}

// A file dropped beside the next mesh file (korv_convert_bytes reads it
// when the mesh names it); korv_clear_beside forgets them all.
EMSCRIPTEN_KEEPALIVE void korv_add_beside(const char* name, const char* bytes, double size) {
  g_beside[name] = std::string(bytes, static_cast<std::size_t>(size));
}
EMSCRIPTEN_KEEPALIVE void korv_clear_beside() { g_beside.clear(); }

// Converts a whole STL, PLY or OBJ file with the converter's own readers, which
// the page tries before it loads Assimp: 1 when a model file was made, 0
// when not (korv_model_message says why), -1 when the readers leave the
// file to Assimp.  The options are korv_convert_faces's.
EMSCRIPTEN_KEEPALIVE int korv_convert_bytes(const char* name, const char* bytes, double size, double crease_degrees,
                                            int all_edges, int color, const char* up, const char* front) {
  g_text.clear();
  const convert::ConvertOptions options = options_of(crease_degrees, all_edges, color, up, front);
  std::string error;
  Beside beside;
  std::optional<convert::Conversion> conversion =
      convert::convert_own_format({bytes, static_cast<std::size_t>(size)}, name, options, error, &beside);
  if (!conversion) {
    g_message = error;
    return error.empty() ? -1 : 0;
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
