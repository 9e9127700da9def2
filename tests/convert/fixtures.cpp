/*
 * Builds test inputs in many mesh and picture formats from an in-memory Shape, and reads the
 * converter's output back so tests can compare the two. The writers share a few helpers: `put` and
 * `put_big` append raw bytes, `number` writes decimals, and `triangles` fans polygons into
 * triangles for the formats that need them. `gltf` and `glb` both build on `gltf_parts`, which
 * lays out one buffer and the JSON that describes it. The PNG and PSD builders write headers that
 * declare more pixels than their data holds. `read_model` parses drawn strokes into segments, and
 * `edges_of` gives the expected set to compare them with.
 */
#include "convert/fixtures.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include <zlib.h>

namespace fixtures {

namespace {

template <typename T>
void put(std::string& out, T value) {
  char bytes[sizeof(T)];
  // memcpy appends the value's bytes in the host's byte order, without breaking aliasing rules.
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

std::string number(float value) {
  std::ostringstream s;
  // Nine significant digits are enough to bring a float back exactly; for example, 0.1f prints as
  // 0.100000001.
  s.precision(9);
  s << value;
  return s.str();
}

std::string point_text(const Point& p) { return number(p[0]) + " " + number(p[1]) + " " + number(p[2]); }

std::vector<std::array<uint32_t, 3>> triangles(const Shape& shape) {
  std::vector<std::array<uint32_t, 3>> out;
  for (const auto& face : shape.faces) {
    // Fans out from the face's first corner, so a quad {0,2,3,1} gives {0,2,3} and {0,3,1}. A face
    // with fewer than three corners gives nothing.
    for (size_t i = 1; i + 1 < face.size(); ++i) out.push_back({face[0], face[i], face[i + 1]});
  }
  return out;
}

std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each group of three bytes becomes four digits, and a short last group is padded with '='. For
  // example, "ab" is chunk 0x616200, which gives "YWI=".
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t chunk = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) chunk |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) chunk |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[(chunk >> 18) & 63];
    out += kDigits[(chunk >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(chunk >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[chunk & 63] : '=';
  }
  return out;
}

// The positions then the indices (16-bit), and the glTF JSON describing
// them with the buffer given by `buffer_json`.
struct GltfParts {
  // In order: float positions, 16-bit indices padded to 4 bytes, the PNG padded to 4 bytes, then
  // float colours.
  std::string binary;
  std::string json;
};

// `buffer_uri` is spliced in right after the buffer's byteLength, so it must be empty or begin
// with a comma. A negative `color[0]` means no base colour factor.
GltfParts gltf_parts(const Shape& shape, const std::string& buffer_uri, std::array<float, 3> color,
                     const std::string& png = "") {
  GltfParts parts;
  // Bounds start at ±1e30 so the first vertex replaces them, because glTF requires min and max on
  // POSITION. An empty shape leaves them at ±1e30.
  Point low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
  for (const Point& p : shape.vertices) {
    for (int k = 0; k < 3; ++k) {
      put(parts.binary, p[k]);
      low[k] = std::min(low[k], p[k]);
      high[k] = std::max(high[k], p[k]);
    }
  }
  const size_t position_bytes = parts.binary.size();
  auto tris = triangles(shape);
  for (const auto& t : tris) {
    // Indices are cut to 16 bits, so vertex numbers above 65535 wrap around.
    for (uint32_t v : t) put(parts.binary, static_cast<uint16_t>(v));
  }
  while (parts.binary.size() % 4) parts.binary += '\0';
  // The padding before this point keeps the PNG view and the colour floats that follow on 4-byte
  // boundaries.
  const size_t png_at = parts.binary.size();
  parts.binary += png;
  while (parts.binary.size() % 4) parts.binary += '\0';
  const size_t colors_at = parts.binary.size();
  for (const Rgb& rgb : shape.colors) {
    for (uint8_t c : rgb) put(parts.binary, c / 255.0f);
  }
  const bool material = color[0] >= 0 || !png.empty();
  // The colour view is number 2, or number 3 when the PNG view takes slot 2.
  const std::string color_view = std::to_string(png.empty() ? 2 : 3);
  std::ostringstream j;
  j << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
    << R"("meshes":[{"primitives":[{"attributes":{"POSITION":0)" << (shape.colors.empty() ? "" : R"(,"COLOR_0":2)")
    << R"(},"indices":1,"mode":4)"
    << (material ? R"(,"material":0)" : "") << "}]}],";
  // A base colour takes precedence over the texture. `glb` passes no colour and `gltf` passes no
  // PNG, so only one of the two is ever requested.
  if (color[0] >= 0)
    j << R"("materials":[{"pbrMetallicRoughness":{"baseColorFactor":[)" << color[0] << "," << color[1] << ","
      << color[2] << ",1]}}],";
  else if (!png.empty())
    j << R"("materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],)"
      << R"("textures":[{"source":0}],"images":[{"bufferView":2,"mimeType":"image/png"}],)";
  // The buffer length counts the padding, but each view covers only its data. For the quad box: 8
  // vertices give 96 position bytes, and 12 triangles give 12 × 6 = 72 index bytes at offset 96.
  // 5126 and 5123 are glTF's float and unsigned-short component types.
  j << R"("buffers":[{"byteLength":)" << parts.binary.size() << buffer_uri << "}],"
    << R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":)" << position_bytes
    << R"(},{"buffer":0,"byteOffset":)" << position_bytes << R"(,"byteLength":)" << tris.size() * 6 << "}"
    << (png.empty() ? "" : R"(,{"buffer":0,"byteOffset":)" + std::to_string(png_at) + R"(,"byteLength":)" +
                               std::to_string(png.size()) + "}")
    << (shape.colors.empty() ? "" : R"(,{"buffer":0,"byteOffset":)" + std::to_string(colors_at) + R"(,"byteLength":)" +
                                        std::to_string(shape.colors.size() * 12) + "}")
    << "],"
    << R"("accessors":[{"bufferView":0,"componentType":5126,"count":)" << shape.vertices.size()
    << R"(,"type":"VEC3","min":[)" << low[0] << "," << low[1] << "," << low[2] << "],\"max\":[" << high[0] << ","
    << high[1] << "," << high[2] << "]},"
    << R"({"bufferView":1,"componentType":5123,"count":)" << tris.size() * 3 << R"(,"type":"SCALAR"})"
    << (shape.colors.empty() ? "" : R"(,{"bufferView":)" + color_view + R"(,"componentType":5126,"count":)" +
                                        std::to_string(shape.colors.size()) + R"(,"type":"VEC3"})")
    << "]}";
  parts.json = j.str();
  return parts;
}

// A point cloud has no face element at all, as scanners write it.
std::string ply_header(const Shape& shape, const char* format) {
  // Each face is a uchar count followed by int indices. The colour channels are uchar, or float
  // when `ply_float_colors` is set.
  std::string header = std::string("ply\nformat ") + format + " 1.0\nelement vertex " +
                       std::to_string(shape.vertices.size()) + "\nproperty float x\nproperty float y\nproperty float z\n";
  const std::string channel = shape.ply_float_colors ? "float" : "uchar";
  if (!shape.colors.empty())
    header += "property " + channel + " red\nproperty " + channel + " green\nproperty " + channel + " blue\n";
  if (!shape.faces.empty())
    header += "element face " + std::to_string(shape.faces.size()) + "\nproperty list uchar int vertex_indices\n";
  return header + "end_header\n";
}

std::string ply_color_text(const Shape& shape, size_t v) {
  if (shape.colors.empty()) return "";
  std::string text;
  // Each channel is written with a leading space: as bytes, or for example 200 becomes
  // number(200/255.0f), about 0.784.
  for (uint8_t c : shape.colors[v]) text += " " + (shape.ply_float_colors ? number(c / 255.0f) : std::to_string(c));
  return text;
}

void put_ply_color(std::string& out, const Shape& shape, size_t v) {
  // This is the binary counterpart of `ply_color_text`: one byte per channel, or one float per
  // channel.
  if (shape.colors.empty()) return;
  for (uint8_t c : shape.colors[v]) {
    if (shape.ply_float_colors) put(out, c / 255.0f);
    else put(out, c);
  }
}

}  // namespace

Shape box_of_quads(Point offset) {
  Shape shape;
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of `i` pick +1 or -1 on x, y and z. For example, vertex 5 is (1, -1, 1) plus
    // the offset.
    shape.vertices.push_back({offset[0] + (i & 1 ? 1.f : -1.f), offset[1] + (i & 2 ? 1.f : -1.f),
                              offset[2] + (i & 4 ? 1.f : -1.f)});
  }
  // Each face lists the four corners that share one fixed bit. For example, face {0,2,3,1} is
  // every corner with bit 2 clear, which is z = -1.
  shape.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  return shape;
}

Shape colored_point_cloud() {
  Shape shape;
  constexpr Rgb kColumns[] = {{255, 0, 0}, {0, 200, 0}, {0, 0, 255}, {255, 0, 0}};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      // The cloud has twelve points on a 4 × 3 grid, with z = 0.1·x·y; for example, x = 3 and y =
      // 2 give 0.6.
      shape.vertices.push_back({float(x), float(y), 0.1f * float(x * y)});
      shape.colors.push_back(kColumns[x]);
    }
  }
  return shape;
}

Shape box_of_triangles() {
  Shape quads = box_of_quads();
  Shape shape;
  shape.vertices = quads.vertices;
  // Six quads become 12 triangles. That gives 18 distinct edges: the box's 12 plus one diagonal
  // per side. Colours are not copied.
  for (const auto& t : triangles(quads)) shape.faces.push_back({t[0], t[1], t[2]});
  return shape;
}

Shape bumpy_grid(int columns, int rows) {
  Shape shape;
  for (int y = 0; y <= rows; ++y) {
    for (int x = 0; x <= columns; ++x) {
      // The height combines a smooth wave with a step of 0.05 × ((7x + 13y) mod 5). For example, x
      // = 1, y = 0 gives 0.3·sin(1.3) + 0.1, about 0.389.
      float height = 0.3f * std::sin(1.3f * x) * std::cos(0.9f * y) + 0.05f * ((x * 7 + y * 13) % 5);
      shape.vertices.push_back({float(x), float(y), height});
    }
  }
  // Vertices are stored row by row. With 40 columns, (0, 1) is vertex 41.
  auto at = [columns](int x, int y) { return static_cast<uint32_t>(y * (columns + 1) + x); };
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) shape.faces.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1)});
  }
  return shape;
}

std::string obj(const Shape& shape) {
  std::string out;
  for (size_t v = 0; v < shape.vertices.size(); ++v) {
    out += "v " + point_text(shape.vertices[v]);
    if (!shape.colors.empty()) {
      // Colours are written as floats from 0 to 1 after x y z.
      for (uint8_t c : shape.colors[v]) out += " " + number(c / 255.0f);
    }
    out += "\n";
  }
  for (const auto& face : shape.faces) {
    out += "f";
    // OBJ counts vertices from 1, so each index is shifted up by one.
    for (uint32_t v : face) out += " " + std::to_string(v + 1);
    out += "\n";
  }
  return out;
}

std::string stl_ascii(const Shape& shape) {
  std::string out = "solid fixture\n";
  for (const auto& t : triangles(shape)) {
    // The normal is written as zero for every facet.
    out += "facet normal 0 0 0\nouter loop\n";
    for (uint32_t v : t) out += "vertex " + point_text(shape.vertices[v]) + "\n";
    out += "endloop\nendfacet\n";
  }
  return out + "endsolid fixture\n";
}

std::string stl_binary(const Shape& shape) {
  // Layout is an 80-byte header, a uint32 triangle count, then 50 bytes per triangle: a zero
  // normal, three corners and a 2-byte attribute. The quad box comes to 80 + 4 + 12 × 50 = 684
  // bytes.
  std::string out(80, ' ');
  out.replace(0, 14, "binary fixture");
  auto tris = triangles(shape);
  put(out, static_cast<uint32_t>(tris.size()));
  for (const auto& t : tris) {
    for (int k = 0; k < 3; ++k) put(out, 0.0f);
    for (uint32_t v : t) {
      for (float c : shape.vertices[v]) put(out, c);
    }
    put(out, uint16_t{0});
  }
  return out;
}

std::string ply_ascii(const Shape& shape) {
  std::string out = ply_header(shape, "ascii");
  for (size_t v = 0; v < shape.vertices.size(); ++v) out += point_text(shape.vertices[v]) + ply_color_text(shape, v) + "\n";
  for (const auto& face : shape.faces) {
    out += std::to_string(face.size());
    for (uint32_t v : face) out += " " + std::to_string(v);
    out += "\n";
  }
  return out;
}

std::string ply_binary(const Shape& shape) {
  std::string out = ply_header(shape, "binary_little_endian");
  for (size_t v = 0; v < shape.vertices.size(); ++v) {
    for (float c : shape.vertices[v]) put(out, c);
    put_ply_color(out, shape, v);
  }
  for (const auto& face : shape.faces) {
    // The corner count is stored in one byte, so a face with more than 255 corners wraps. Indices
    // are int32.
    put(out, static_cast<uint8_t>(face.size()));
    for (uint32_t v : face) put(out, static_cast<int32_t>(v));
  }
  return out;
}

std::string off(const Shape& shape) {
  // The header counts vertices, faces and edges, with edges written as 0.
  std::string out = "OFF\n" + std::to_string(shape.vertices.size()) + " " + std::to_string(shape.faces.size()) + " 0\n";
  for (const Point& p : shape.vertices) out += point_text(p) + "\n";
  for (const auto& face : shape.faces) {
    out += std::to_string(face.size());
    for (uint32_t v : face) out += " " + std::to_string(v);
    out += "\n";
  }
  return out;
}

std::string gltf(const Shape& shape, std::array<float, 3> base_color) {
  // The buffer's bytes do not depend on the URI, so a first pass with no URI gives the bytes to
  // encode. The second pass places the URI in the JSON.
  GltfParts probe = gltf_parts(shape, "", base_color);
  std::string uri = R"(,"uri":"data:application/octet-stream;base64,)" + base64(probe.binary) + "\"";
  return gltf_parts(shape, uri, base_color).json;
}

std::string glb(const Shape& shape, const std::string& png) {
  GltfParts parts = gltf_parts(shape, "", {-1, -1, -1}, png);
  while (parts.json.size() % 4) parts.json += ' ';
  std::string out = "glTF";
  put(out, uint32_t{2});
  // The total length is the 12-byte file header, plus two chunks that each carry an 8-byte
  // length-and-type header.
  put(out, static_cast<uint32_t>(12 + 8 + parts.json.size() + 8 + parts.binary.size()));
  put(out, static_cast<uint32_t>(parts.json.size()));
  out += "JSON" + parts.json;
  put(out, static_cast<uint32_t>(parts.binary.size()));
  out += std::string("BIN\0", 4) + parts.binary;
  return out;
}

// 3DS chunks: an id, the length with this six-byte header, the body.
std::string chunk(uint16_t id, const std::string& body) {
  // The length includes the header, so nested chunks add up correctly: an empty body gives length
  // 6.
  std::string out;
  put(out, id);
  put(out, static_cast<uint32_t>(6 + body.size()));
  return out + body;
}

std::string three_ds(const Shape& shape) {
  std::string vertices;
  put(vertices, static_cast<uint16_t>(shape.vertices.size()));
  for (const Point& p : shape.vertices) {
    for (float c : p) put(vertices, c);
  }
  auto tris = triangles(shape);
  std::string faces;
  put(faces, static_cast<uint16_t>(tris.size()));
  for (const auto& t : tris) {
    for (uint32_t v : t) put(faces, static_cast<uint16_t>(v));
    // Each face is three uint16 corners followed by a zero word. Counts are uint16, so more than
    // 65535 vertices or triangles wrap.
    put(faces, uint16_t{0});
  }
  std::string version;
  put(version, uint32_t{3});
  // The object name "box" is written with its terminating NUL, because the string is four bytes
  // long. 0x4110 wraps the vertex list and 0x4120 wraps the face list.
  std::string object = chunk(0x4000, std::string("box", 4) + chunk(0x4100, chunk(0x4110, vertices) + chunk(0x4120, faces)));
  return chunk(0x4D4D, chunk(0x0002, version) + chunk(0x3D3D, object));
}

std::string gltf_textured(const Shape& shape, const std::vector<std::string>& image_uris) {
  GltfParts parts = gltf_parts(shape, "", {-1, -1, -1});
  // The JSON's front up to its materials, and the buffer onward, are the
  // untextured file's.
  const std::string& json = parts.json;
  // Everything between "meshes" and "buffers" is replaced. Without colour or PNG, that span holds
  // only the mesh, so no material is lost. COLOR_0 is not carried over.
  const size_t meshes = json.find(R"("meshes")"), buffers = json.find(R"("buffers")");
  std::ostringstream j;
  j << json.substr(0, meshes) << R"("meshes":[{"primitives":[)";
  // Writes one primitive per image, each using the same position and index accessors, with
  // material i. An empty list leaves the primitives empty.
  for (size_t i = 0; i < image_uris.size(); ++i)
    j << (i ? "," : "") << R"({"attributes":{"POSITION":0},"indices":1,"mode":4,"material":)" << i << "}";
  j << "]}],";
  std::string materials, textures, images;
  for (size_t i = 0; i < image_uris.size(); ++i) {
    const std::string comma = i ? "," : "";
    materials += comma + R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":)" + std::to_string(i) + "}}}";
    textures += comma + R"({"source":)" + std::to_string(i) + "}";
    images += comma + R"({"uri":")" + image_uris[i] + "\"}";
  }
  j << R"("materials":[)" << materials << R"(],"textures":[)" << textures << R"(],"images":[)" << images << "],";
  const std::string rest = json.substr(buffers);
  // The first '}' after "buffers" closes the buffer object, because byteLength's value is a bare
  // number. The URI goes in just before it.
  const size_t length_end = rest.find('}');
  j << rest.substr(0, length_end) << R"(,"uri":")" << data_uri("application/octet-stream", parts.binary) << "\""
    << rest.substr(length_end);
  return j.str();
}

std::string data_uri(const std::string& mime, const std::string& bytes) {
  return "data:" + mime + ";base64," + base64(bytes);
}

namespace {

template <typename T>
void put_big(std::string& out, T value) {
  // Writes the most significant byte first; for example, uint16 0x0102 becomes 01 02.
  for (int shift = 8 * (int(sizeof(T)) - 1); shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

std::string png_chunk(const char* type, const std::string& body) {
  std::string out;
  // The length covers the body only, while the CRC covers the type and the body.
  put_big(out, static_cast<uint32_t>(body.size()));
  const std::string typed = std::string(type, 4) + body;
  out += typed;
  put_big(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
  return out;
}

// One row of zeros deflated and flushed to a byte boundary: such blocks,
// each standing alone, follow one another in a zlib stream.
std::string deflated_zeros(size_t bytes) {
  const std::string zeros(bytes, '\0');
  // The 64 extra bytes leave room beyond compressBound for the flush marker.
  std::string out(compressBound(uLong(bytes)) + 64, '\0');
  z_stream stream{};
  // A window of -15 gives raw deflate with no zlib header, so the caller adds the header and
  // checksum once for the whole stream.
  deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
  stream.avail_in = uInt(zeros.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  // A full flush ends the output on a byte boundary and drops the history, so this block decodes
  // the same wherever it is repeated.
  deflate(&stream, Z_FULL_FLUSH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

std::string black_png(uint32_t width, uint32_t height) {
  std::string header;
  put_big(header, width);
  put_big(header, height);
  // The IHDR body is 13 bytes: width and height, then depth, colour type, compression, filter and
  // interlace.
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, deflate, no interlace
  const uint64_t row_bytes = 1 + uint64_t(width);  // filter "none", then black
  const std::string row = deflated_zeros(row_bytes);
  // Writes the zlib header; every deflated row follows it.
  std::string data = "\x78\x01";
  for (uint32_t y = 0; y < height; ++y) data += row;
  data += std::string("\x03\x00", 2);  // the last block: fixed codes, end of block at once
  // Adler-32 of zeros: the first sum stays 1, the second gains 1 a byte.
  put_big(data, static_cast<uint32_t>((((row_bytes * height) % 65521) << 16) | 1));
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) + png_chunk("IDAT", data) +
         png_chunk("IEND", "");
}

std::string psd_header(uint32_t width, uint32_t height) {
  // The fixed header is 26 bytes. Three zero section lengths and a 2-byte compression word follow,
  // making 40 bytes in all with no pixels.
  std::string out = "8BPS";
  put_big(out, uint16_t{1});
  out += std::string(6, '\0');
  put_big(out, uint16_t{3});  // channels
  put_big(out, height);
  put_big(out, width);
  put_big(out, uint16_t{8});   // bits a channel
  put_big(out, uint16_t{3});   // RGB
  for (int section = 0; section < 3; ++section) put_big(out, uint32_t{0});
  put_big(out, uint16_t{0});  // raw data follows (none does)
  return out;
}

// std::array compares lexicographically, so an edge gives the same Segment whichever direction it
// was traced in.
Segment segment(Point a, Point b) { return a < b ? Segment{a, b} : Segment{b, a}; }

std::set<Segment> edges_of(const Shape& shape) {
  std::set<Segment> edges;
  for (const auto& face : shape.faces) {
    for (size_t i = 0; i < face.size(); ++i)
      edges.insert(segment(shape.vertices[face[i]], shape.vertices[face[(i + 1) % face.size()]]));
  }
  return edges;
}

Drawn read_model(const std::string& text) {
  Drawn drawn;
  std::istringstream in(text);
  size_t n = 0, m = 0;
  in >> n;
  drawn.vertices.resize(n);
  for (Point& p : drawn.vertices) in >> p[0] >> p[1] >> p[2];
  in >> m;
  int previous = 0;
  bool last_was_move = true;
  // `in` ends the loop once the stream has failed.
  for (size_t j = 0; j < m && in; ++j) {
    int vertex = 0, color = 0;
    in >> vertex >> color;
    drawn.strokes.push_back({vertex, color});
    if (color == 0) {
      ++drawn.runs;
      if (j > 0 && last_was_move) drawn.runs_well_formed = false;
    } else {
      if (j == 0) drawn.runs_well_formed = false;
      // A coloured stroke draws from the previous vertex to this one. at() throws if either index
      // is 0 or past the end. For example, "1 0, 2 15, 3 15" gives one run and two segments.
      drawn.segments.insert(segment(drawn.vertices.at(previous - 1), drawn.vertices.at(vertex - 1)));
      drawn.colors.insert(color);
    }
    last_was_move = color == 0;
    previous = vertex;
  }
  // A path that ends on a move is malformed.
  if (m > 0 && last_was_move) drawn.runs_well_formed = false;
  return drawn;
}

namespace {

// One triangle's positions as a glTF buffer (a data URI) and its view and
// accessor; nodes, sparse parts and more buffer bytes are the caller's.
std::string triangle_json(const std::string& nodes, const std::string& extra_binary, const std::string& sparse,
                          const std::string& extra_views) {
  std::string binary;
  // Writes the triangle (0,0,0), (1,0,0), (0,1,0) as 36 bytes. Extra bytes start at offset 36, and
  // `nodes` must supply the whole "nodes" member.
  for (float c : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) put(binary, c);
  binary += extra_binary;
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)" + nodes +
         R"(,"meshes":[{"primitives":[{"attributes":{"POSITION":0},"mode":4}]}],)"
         R"("buffers":[{"byteLength":)" + std::to_string(binary.size()) +
         R"(,"uri":"data:application/octet-stream;base64,)" + base64(binary) + R"("}],)"
         R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36})" + extra_views + "],"
         R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3")" + sparse + "}]}";
}

}  // namespace

std::string gltf_shared_children(int levels) {
  // Level L holds nodes 2L−1 and 2L, which both name 2L+1 and 2L+2. With 2 levels, node 0 → 1, 2;
  // nodes 1 and 2 → 3, 4; nodes 3 and 4 hold the mesh.
  std::string nodes = R"("nodes":[{"children":[1,2]})";
  for (int level = 1; level <= levels; ++level) {
    const std::string below = level == levels ? R"("mesh":0)"
                                              : R"("children":[)" + std::to_string(2 * level + 1) + "," +
                                                    std::to_string(2 * level + 2) + "]";
    nodes += ",{" + below + "},{" + below + "}";
  }
  return triangle_json(nodes + "]", "", "", "");
}

std::string collada_shared_instances(int levels) {
  std::ostringstream x;
  x << R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<library_geometries><geometry id="tri"><mesh>
<source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array>
<technique_common><accessor source="#pa" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
<vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
<triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry></library_geometries>
<library_nodes>
)";
  for (int level = 0; level < levels; ++level) {
    x << "<node id=\"n" << level << "\">";
    // Each node but the last instances the next node twice, so 3 levels give 4 paths from n0 to
    // the triangle.
    if (level + 1 < levels) x << "<instance_node url=\"#n" << level + 1 << "\"/><instance_node url=\"#n" << level + 1 << "\"/>";
    else x << "<instance_geometry url=\"#tri\"/>";
    x << "</node>\n";
  }
  x << R"(</library_nodes>
<library_visual_scenes><visual_scene id="scene"><node id="top"><instance_node url="#n0"/></node></visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
  return x.str();
}

std::string gltf_sparse(uint32_t count, uint16_t index) {
  std::string extra;
  put(extra, index);
  // Two zero bytes move the replacement position to offset 40, so the float view starts on a
  // 4-byte boundary.
  extra += std::string(2, '\0');
  for (float c : {1.f, 1.f, 0.f}) put(extra, c);
  // `count` can exceed the single index and position the buffer holds.
  const std::string sparse = R"(,"sparse":{"count":)" + std::to_string(count) +
                             R"(,"indices":{"bufferView":1,"componentType":5123},"values":{"bufferView":2}})";
  return triangle_json(R"("nodes":[{"mesh":0}])", extra, sparse,
                       R"(,{"buffer":0,"byteOffset":36,"byteLength":2},{"buffer":0,"byteOffset":40,"byteLength":12})");
}

// A scan of a rough surface: a height field over the unit square of
// `side` x `side` squares in two triangles each, every vertex moved at
// random by up to half a square across and `noise` up or down (a fixed
// sequence, the same on every run).
Shape noisy_height_field(int side, float noise) {
  Shape shape;
  // Uses a fixed seed, so every run gives the same vertices.
  uint32_t state = 12345;
  auto random = [&state] {  // from -0.5 to 0.5
    state = state * 1664525u + 1013904223u;
    // The top 24 bits of the state, divided by 2^24, fall in [0, 1); subtracting 0.5 gives [-0.5,
    // 0.5).
    return float(state >> 8) / float(1u << 24) - 0.5f;
  };
  const float square = 1.0f / float(side);
  for (int y = 0; y <= side; ++y) {
    for (int x = 0; x <= side; ++x) {
      const float u = float(x) * square, v = float(y) * square;
      const float height = 0.05f * std::sin(6 * u) * std::cos(5 * v) + 2 * noise * random();
      // Elements of a braced list are evaluated left to right, so the height's draw comes first,
      // then x, then y. Each coordinate moves by under half a square.
      shape.vertices.push_back({u + square * random(), v + square * random(), height});
    }
  }
  auto at = [side](int x, int y) { return static_cast<uint32_t>(y * (side + 1) + x); };
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Each square is split along its diagonal from (x, y) to (x+1, y+1).
      shape.faces.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
      shape.faces.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
    }
  }
  return shape;
}

}  // namespace fixtures
