// The converter's own PLY reader against Assimp's, as for STL (stl_test.cpp):
// the same model file byte for byte from every file the own reader takes,
// and files it does not take left to Assimp.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "convert/core/convert_mesh.h"
#include "convert/files/converter.h"
#include "convert/files/scene_reader.h"
#include "convert/fixtures.h"
#include "convert/readers/reader_support.h"
#include "convert/readers/readers.h"

namespace {

using reader_test::converted;
using reader_test::first_difference;
using reader_test::replace_all;

// The binary file's numbers the other way round: big-endian, as its header then says.
std::string big_endian(const fixtures::Shape& shape) {
  // The little-endian fixture is written first and its body is then copied value by value with
  // each value's bytes reversed, so both files hold the same numbers.
  std::string little = fixtures::ply_binary(shape);
  // 11 is the length of "end_header\n", so body is the offset of the first data byte.
  const size_t body = little.find("end_header\n") + 11;
  // The endianness word is replaced in the header text only, so no body bytes can be matched and
  // rewritten by replace_all.
  std::string out = replace_all(little.substr(0, body), "binary_little_endian", "binary_big_endian");
  // The fixture's layout: x y z as floats (and colours as bytes) a vertex, then a byte count and int corners a face.
  size_t at = body;
  // flip appends the next `size` body bytes in reverse order and moves past them, e.g. float bytes
  // b0 b1 b2 b3 come out as b3 b2 b1 b0.
  auto flip = [&](size_t size) {
    for (size_t i = size; i-- > 0;) out += little[at + i];
    at += size;
  };
  for (size_t v = 0; v < shape.vertices.size(); ++v) {
    for (int k = 0; k < 3; ++k) flip(4);
    // A shape without colours has no colour channels; with colours there are three, 4 bytes each
    // when they are floats and 1 byte otherwise. This walk must step exactly as the fixture lays
    // values out, or every later value is reversed across the wrong boundaries.
    for (size_t c = 0; c < (shape.colors.empty() ? 0 : 3); ++c) flip(shape.ply_float_colors ? 4 : 1);
  }
  for (const auto& face : shape.faces) {
    // The one-byte corner count reads the same either way round, but it still has to be copied and
    // stepped over.
    flip(1);
    for (size_t i = 0; i < face.size(); ++i) flip(4);
  }
  return out;
}

// Each vertex gets a colour derived from its index, e.g. vertex 3 gives (111, 273 % 256 = 17, 255
// - 39 = 216); every value stays within 0 to 255.
fixtures::Shape colored(fixtures::Shape shape, bool float_colors) {
  for (size_t v = 0; v < shape.vertices.size(); ++v)
    shape.colors.push_back({uint8_t(v * 37 % 256), uint8_t(v * 91 % 256), uint8_t(255 - v * 13 % 256)});
  // big_endian reads this flag to know each channel's width.
  shape.ply_float_colors = float_colors;
  return shape;
}

// An ASCII header of the box with the vertex properties and face list given, and its body.
std::string box_with(const std::string& vertex_properties, const std::function<std::string(size_t)>& vertex_values,
                     const std::string& face_list = "uchar int", const std::string& extra = "") {
  const fixtures::Shape box = fixtures::box_of_quads();
  // The header always declares 8 vertices and 6 faces while the body writes every vertex and face
  // of box_of_quads, so the two agree only while that fixture's counts do. `extra` goes after the
  // face list, so it can add face properties or further elements.
  std::string out = "ply\nformat ascii 1.0\ncomment made by hand\nelement vertex 8\n" + vertex_properties +
                    "element face 6\nproperty list " + face_list + " vertex_indices\n" + extra + "end_header\n";
  for (size_t v = 0; v < box.vertices.size(); ++v) {
    const auto& p = box.vertices[v];
    // Coordinates are written as integers, and vertex_values(v) must begin with its own space.
    out += std::to_string(int(p[0])) + " " + std::to_string(int(p[1])) + " " + std::to_string(int(p[2])) +
           vertex_values(v) + "\n";
  }
  for (const auto& face : box.faces) {
    // Each face line is its corner count followed by its vertex indices.
    out += std::to_string(face.size());
    for (uint32_t v : face) out += " " + std::to_string(v);
    out += "\n";
  }
  return out;
}

// The three float coordinate properties that most box_with callers put first.
const std::string kXyz = "property float x\nproperty float y\nproperty float z\n";

// A named case whose bytes are built only when its test runs.
struct Case {
  const char* name;
  std::function<std::string()> bytes;
};

class PlyReader : public testing::TestWithParam<Case> {};

// The own reader must accept the bytes. Its conversion must not start with "error", and it must
// match the Assimp-only conversion line for line.
TEST_P(PlyReader, gives_the_model_assimp_gives) {
  const std::string bytes = GetParam().bytes();
  ASSERT_TRUE(convert::read_own_format(bytes, "ply", 0).has_value());
  const std::string own = converted(bytes, "ply", true);
  EXPECT_EQ(own.rfind("error", 0), std::string::npos) << own;
  EXPECT_EQ(first_difference(own, converted(bytes, "ply", false)), "");
}

const fixtures::Shape kBox = fixtures::box_of_quads();

INSTANTIATE_TEST_SUITE_P(
    ply, PlyReader,
    testing::Values(
        Case{"ascii", [] { return fixtures::ply_ascii(kBox); }},
        Case{"binary", [] { return fixtures::ply_binary(kBox); }},
        Case{"binary_big_endian", [] { return big_endian(fixtures::bumpy_grid(6, 4)); }},
        Case{"ascii_byte_colours", [] { return fixtures::ply_ascii(colored(fixtures::bumpy_grid(6, 4), false)); }},
        Case{"binary_float_colours", [] { return fixtures::ply_binary(colored(fixtures::bumpy_grid(6, 4), true)); }},
        Case{"big_endian_colours", [] { return big_endian(colored(fixtures::bumpy_grid(6, 4), false)); }},
        Case{"point_cloud", [] { return fixtures::ply_binary(fixtures::colored_point_cloud()); }},
        Case{"ascii_point_cloud", [] { return fixtures::ply_ascii(fixtures::colored_point_cloud()); }},
        // Colour channels of every type, each scaled as Assimp scales it, and one missing.
        Case{"colour_types",
             [] {
               // Every value fits its type: red runs from -16000 to 12000 (short), green from 0 to
               // 56000 (ushort), alpha from -100 to 110 (char). The box gets no blue channel.
               return box_with(kXyz + "property short red\nproperty ushort green\nproperty char alpha\n",
                                [](size_t v) {
                                  return " " + std::to_string(int(v) * 4000 - 16000) + " " + std::to_string(v * 8000) +
                                         " " + std::to_string(int(v) * 30 - 100);
                                });
             }},
        Case{"colour_ints",
             [] {
               // red runs from -70 to 70 and green from 0 to 63000, and blue is written as "0."
               // plus the index, 0.0 to 0.7.
               return box_with(kXyz + "property int red\nproperty uint green\nproperty double blue\n",
                               [](size_t v) {
                                 return " " + std::to_string(int(v) * 20 - 70) + " " + std::to_string(v * 9000) + " 0." +
                                        std::to_string(v);
                               });
             }},
        // Properties and elements Assimp skips, lists of other count and index types, a CRLF file.
        Case{"skipped_parts",
             [] {
               // After the three integer coordinates, each vertex line holds nx = 0.5, quality =
               // index % 7, and an `extra` list of two floats, 1.5 and 2.5. Faces get ushort
               // counts, uint indices and an int flags property, and an edge element follows.
               std::string text = box_with(
                   "property double x\nproperty double y\nproperty double z\nproperty float nx\nproperty uchar "
                   "quality\nproperty list uchar float extra\n",
                   [](size_t v) { return " 0.5 " + std::to_string(v % 7) + " 2 1.5 2.5"; }, "ushort uint",
                   "property int flags\nelement edge 1\nproperty int vertex1\nproperty int vertex2\n");
               text = replace_all(text, "\n4 ", "\n4 ");
               // Each face's flags after its list, then the edge.
               size_t at = text.find("end_header\n") + 11;
               // The header is followed by 8 vertex lines, so `at` ends on the first face line.
               for (int line = 0; line < 8; ++line) at = text.find('\n', at) + 1;
               std::string faces = text.substr(at);
               // Every face line ends in a newline, so each one gains the flags value 7. "0 1" is
               // the single edge's two vertices.
               text = text.substr(0, at) + replace_all(faces, "\n", " 7\n") + "0 1\n";
               return replace_all(text, "\n", "\r\n");
             }},
        Case{"triangles_and_lines_and_points",
             [] {
               // The faces have 3, 2, 1 and 5 corners, one of each kind.
               return std::string(
                   "ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\nproperty float y\nproperty float z\n"
                   "element face 4\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n1 1 0\n0 1 "
                   "0\n0.5 0.5 1\n3 0 1 4\n2 1 2\n1 3\n5 0 1 2 3 4\n");
             }},
        Case{"binary_clustered", [] { return fixtures::ply_binary(fixtures::noisy_height_field(180, 0.002f)); }},
        Case{"binary_clustered_colours",
             [] { return fixtures::ply_binary(colored(fixtures::noisy_height_field(180, 0.002f), false)); }},
        // The page's test meshes.
        Case{"page_roof",
             [] {
               // The fourth face line has four corners and the others three; vertex 5 (2 0 0) is
               // used only by the triangle 1 5 2.
               return std::string(
                   "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\nproperty float z\n"
                   "element face 3\nproperty list uchar int vertex_indices\nend_header\n"
                   "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0.5 0.5 0.8\n2 0 0\n4 0 1 2 3\n3 1 5 2\n3 0 4 1\n");
             }}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

class PlyLeftToAssimp : public testing::TestWithParam<Case> {};

// The own reader must decline the bytes, and converting with the own readers switched on must
// still match Assimp alone, i.e. the file falls through to Assimp.
TEST_P(PlyLeftToAssimp, is_read_as_before) {
  const std::string bytes = GetParam().bytes();
  EXPECT_FALSE(convert::read_own_format(bytes, "ply", 0).has_value());
  EXPECT_EQ(first_difference(converted(bytes, "ply", true), converted(bytes, "ply", false)), "");
}

const std::string kAscii = fixtures::ply_ascii(kBox);

INSTANTIATE_TEST_SUITE_P(
    ply, PlyLeftToAssimp,
    testing::Values(
        Case{"index_out_of_range", [] { return replace_all(kAscii, "\n4 0 ", "\n4 9 "); }},
        Case{"face_without_corners", [] { return replace_all(kAscii, "\n4 0 2 3 1\n", "\n0\n"); }},
        Case{"too_few_values", [] { return replace_all(kAscii, "\n1 1 1\n", "\n1 1\n"); }},
        Case{"cut_short", [] { return fixtures::ply_binary(kBox).substr(0, fixtures::ply_binary(kBox).size() - 5); }},
        Case{"materials", [] { return replace_all(kAscii, "end_header", "element material 0\nproperty float diffuse_red\nend_header"); }},
        Case{"tristrips", [] { return replace_all(kAscii, "end_header", "element tristrips 0\nproperty list int int vertex_indices\nend_header"); }},
        Case{"comment_before_format", [] { return replace_all(kAscii, "ply\n", "ply\ncomment first\n"); }},
        Case{"format_unknown", [] { return replace_all(kAscii, "format ascii", "format binary_middle_endian"); }},
        Case{"not_a_number", [] { return replace_all(kAscii, "\n1 1 1\n", "\n1 nan 1\n"); }}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
