// The converter's own OBJ reader against Assimp's, as for STL and PLY
// (stl_test.cpp): the same model file byte for byte from every file the
// own reader takes, and files it does not take left to Assimp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "convert/core/convert_mesh.h"
#include "convert/files/converter.h"
#include "convert/files/scene_reader.h"
#include "convert/fixtures.h"
#include "convert/readers/readers.h"

namespace {

std::string converted(const std::string& bytes, bool own_reader) {
  convert::use_own_readers(own_reader);
  std::string error;
  std::optional<convert::Conversion> conversion = convert::convert_memory(bytes.data(), bytes.size(), "obj", {}, error);
  convert::use_own_readers(true);
  return conversion ? convert::summary_line("m.obj", *conversion) + "\n" + conversion->text : "error: " + error;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

fixtures::Shape colored(fixtures::Shape shape) {
  for (size_t v = 0; v < shape.vertices.size(); ++v)
    shape.colors.push_back({uint8_t(v * 37 % 256), uint8_t(v * 91 % 256), uint8_t(255 - v * 13 % 256)});
  return shape;
}

// The page's far grid: a wavy surface of 2 x quads x quads triangles.
std::string wavy_grid(int quads, bool dyed) {
  std::string out;
  char line[96];
  for (int y = 0; y <= quads; ++y) {
    for (int x = 0; x <= quads; ++x) {
      const double z = std::sin(x / 7.0) * std::cos(y / 5.0) * 3;
      std::snprintf(line, sizeof line, "v %d %d %.4f", x, y, z);
      out += line;
      if (dyed) {
        std::snprintf(line, sizeof line, " %.3f 0.2 %.3f", (z + 3) / 6, 1 - (z + 3) / 6);
        out += line;
      }
      out += "\n";
    }
  }
  const auto at = [&](int x, int y) { return std::to_string(y * (quads + 1) + x + 1); };
  for (int y = 0; y < quads; ++y) {
    for (int x = 0; x < quads; ++x) {
      out += "f " + at(x, y) + " " + at(x + 1, y) + " " + at(x + 1, y + 1) + "\n";
      out += "f " + at(x, y) + " " + at(x + 1, y + 1) + " " + at(x, y + 1) + "\n";
    }
  }
  return out;
}

// The box's faces written with every corner form and negative indices,
// faces of the shape's vertices otherwise as fixtures::obj writes them.
std::string corner_forms(const fixtures::Shape& shape) {
  std::string out = "# corners of every form\nvt 0 0\nvt 1 0 0\nvn 0 0 1\n";
  for (const auto& p : shape.vertices)
    out += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
  const int count = static_cast<int>(shape.vertices.size());
  for (size_t f = 0; f < shape.faces.size(); ++f) {
    out += "f";
    for (uint32_t v : shape.faces[f]) {
      const std::string n = f % 2 ? std::to_string(int(v) - count) : std::to_string(v + 1);
      const char* forms[] = {"", "/1", "/2/1", "//1"};
      out += " " + n + forms[(f + v) % 4];
    }
    out += "\n";
  }
  return out;
}

struct Case {
  const char* name;
  std::function<std::string()> bytes;
};

class ObjReader : public testing::TestWithParam<Case> {};

TEST_P(ObjReader, gives_the_model_assimp_gives) {
  const std::string bytes = GetParam().bytes();
  ASSERT_TRUE(convert::read_own_format(bytes, "obj", 0).has_value());
  const std::string own = converted(bytes, true);
  EXPECT_EQ(own.rfind("error", 0), std::string::npos) << own;
  EXPECT_EQ(own, converted(bytes, false));
}

const fixtures::Shape kBox = fixtures::box_of_quads();
const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 1\nv 2 0 1\nv 2 2 2\n";

INSTANTIATE_TEST_SUITE_P(
    obj, ObjReader,
    testing::Values(
        Case{"quads", [] { return fixtures::obj(kBox); }},
        Case{"triangles", [] { return fixtures::obj(fixtures::box_of_triangles()); }},
        Case{"creased_grid", [] { return fixtures::obj(fixtures::bumpy_grid(6, 4)); }},
        Case{"vertex_colours", [] { return fixtures::obj(colored(fixtures::bumpy_grid(6, 4))); }},
        Case{"point_cloud", [] { return fixtures::obj(fixtures::colored_point_cloud()); }},
        Case{"plain_point_cloud", [] { return "# scan\n" + kTriangle + kTriangle; }},
        Case{"corner_forms_and_negative_indices", [] { return corner_forms(fixtures::bumpy_grid(5, 3)); }},
        // CRLF, tabs, blank lines, a comment header past the first 200 bytes, smoothing groups.
        Case{"written_as_exporters_write_it",
             [] {
               std::string text = "# " + std::string(300, '-') + "\n\n# Exported\ns off\n" + fixtures::obj(kBox);
               text = replace_all(text, "v ", "v\t");
               text = replace_all(text, "f ", "f  ");
               return replace_all(text, "\n", "\r\n") + "   \r\n";
             }},
        // w divides the position; faces may name vertices written after them.
        Case{"homogeneous_and_forward",
             [] { return std::string("f 1 2 3 4\nv 0 0 0 2\nv 2 0 0 0.5\nv 2 2 0 1\nv 0 2 1 1\n"); }},
        // Lines are chains of segments, points dots, beside faces.
        Case{"lines_points_and_faces",
             [] { return kTriangle + "f 1 2 3\nl 3 4 5 6\nl 1/1 6/1\np 5 6\np -1\n"; }},
        // Objects and groups split the faces into meshes in Assimp's order:
        // faces after "o" names an earlier object stay in the newest mesh.
        Case{"objects_and_groups",
             [] {
               return kTriangle + "f 1 2 3\no first\nf 2 3 4\no second\ng part\nf 3 4 5\ng part\nf 4 5 6\no first\n"
                                  "f 1 5 6\ng other\nf 1 2 6\n";
             }},
        // Materials no library defines are Assimp's grey defaults, one mesh each.
        Case{"materials_without_a_library",
             [] {
               return kTriangle + "usemtl red\nf 1 2 3\nusemtl blue\nf 2 3 4\ng side\nusemtl blue\nf 3 4 5\n"
                                  "usemtl DefaultMaterial\nf 4 5 6\n";
             }},
        Case{"clustered", [] { return fixtures::obj(fixtures::noisy_height_field(180, 0.002f)); }},
        Case{"clustered_in_groups",
             [] {
               std::string text = fixtures::obj(fixtures::noisy_height_field(180, 0.002f));
               const size_t half = text.find("\nf ", text.size() / 2) + 1;
               return "g one\n" + text.substr(0, half) + "g two\n" + text.substr(half);
             }},
        // The page's test meshes, and the example shipped with the program.
        Case{"page_painted",
             [] { return std::string("v 0 0 0 1 0 0\nv 2 0 0 0 0.7 0\nv 2 1 0.5 0 0 1\nv 0 1 0.2 1 1 0\nf 1 2 3\nf 1 3 4\n"); }},
        Case{"page_wavy", [] { return wavy_grid(180, false); }},
        Case{"page_dyed_wavy", [] { return wavy_grid(180, true); }},
        Case{"example_icosahedron",
             [] {
               std::ifstream in(KORV_SOURCE_DIR "/examples/icosahedron.obj", std::ios::binary);
               std::stringstream text;
               text << in.rdbuf();
               return text.str();
             }}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

class ObjLeftToAssimp : public testing::TestWithParam<Case> {};

TEST_P(ObjLeftToAssimp, is_read_as_before) {
  const std::string bytes = GetParam().bytes();
  EXPECT_FALSE(convert::read_own_format(bytes, "obj", 0).has_value());
  EXPECT_EQ(converted(bytes, true), converted(bytes, false));
}

const std::string kObj = fixtures::obj(kBox);

INSTANTIATE_TEST_SUITE_P(
    obj, ObjLeftToAssimp,
    testing::Values(
        Case{"index_out_of_range", [] { return replace_all(kObj, "f 1 ", "f 9 "); }},
        Case{"index_zero", [] { return replace_all(kObj, "f 1 ", "f 0 "); }},
        Case{"negative_before_the_first", [] { return "f -1 -2 -3\n" + kObj; }},
        Case{"leading_zero", [] { return replace_all(kObj, "f 1 ", "f 01 "); }},
        Case{"two_corners", [] { return kObj + "f 1 2\n"; }},
        Case{"w_of_zero", [] { return replace_all(kObj, "v 1 1 1\n", "v 1 1 1 0\n"); }},
        Case{"five_numbers", [] { return replace_all(kObj, "v 1 1 1\n", "v 1 1 1 0 0\n"); }},
        Case{"colours_on_some_vertices", [] { return replace_all(kObj, "v 1 1 1\n", "v 1 1 1 1 0 0\n"); }},
        Case{"not_a_number", [] { return replace_all(kObj, "v 1 1 1\n", "v 1 nan 1\n"); }},
        Case{"leading_point", [] { return replace_all(kObj, "v 1 1 1\n", "v .5 1 1\n"); }},
        Case{"line_continued", [] { return replace_all(kObj, "f 1 ", "f \\\n1 "); }},
        Case{"indented", [] { return replace_all(kObj, "\nf ", "\n  f "); }},
        Case{"named_in_words", [] { return "o two words\n" + kObj; }},
        Case{"comment_after_a_face", [] { return kObj + "f 1 2 3 # the last\n"; }},
        Case{"free_form", [] { return kObj + "cstype bspline\ndeg 3\ncurv 0 1 1 2 3 4\nparm u 0 1\nend\n"; }},
        Case{"material_library", [] { return "mtllib box.mtl\nusemtl red\n" + kObj; }},
        Case{"objects_without_faces", [] { return std::string("o empty\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"); }},
        Case{"comments_alone", [] { return std::string("# nothing but a comment, long enough to be read\n"); }},
        Case{"too_short", [] { return std::string("v 0 0 0\n"); }},
        Case{"ply_under_another_name", [] { return fixtures::ply_ascii(kBox); }}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
