// The page's mesh converter: a module of its own, loaded with the mesh
// reader only when the first mesh file arrives, so that the viewer's first
// picture costs nothing more.  The page's script reads the file, walks its
// scene as the desktop's scene reader does (node transforms, materials as
// pen colours, faces, lines and points) and hands over its faces; the same
// conversion core as the desktop's turns them into a model file.
#include <emscripten.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert_mesh.h"
#include "convert/ega_color.h"
#include "convert/frame.h"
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
// Collada file names its up axis there); `up` and `front` are --up and
// --front ("+z", or "" for the file's own).
EMSCRIPTEN_KEEPALIVE int korv_convert_faces(const char* name, const char* head, const std::uint32_t* faces,
                                            double words, const float* points, double point_count,
                                            double crease_degrees, int all_edges, int color, const char* up,
                                            const char* front) {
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
  options.frame = {chosen(up), chosen(front)};
  if (convert::contradicts(options.frame)) {
    g_message = "the front cannot lie along the up axis";
    return 0;
  }
  convert::Mesh mesh = builder.take();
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
