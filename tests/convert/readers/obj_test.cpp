// The converter's own OBJ reader against Assimp's, as for STL and PLY
// (stl_test.cpp): the same model file byte for byte from every file the
// own reader takes, and files it does not take left to Assimp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <sstream>
#include <string>

#include "convert/core/convert_mesh.h"
#include "convert/files/converter.h"
#include "convert/files/guarded.h"
#include "convert/files/scene_reader.h"
#include "convert/fixtures.h"
#include "convert/readers/reader_support.h"
#include "convert/readers/readers.h"
#include "host/pictures/png.h"

namespace {

std::string converted(const std::string& bytes, bool own_reader) {
  return reader_test::converted(bytes, "obj", own_reader);
}

using reader_test::replace_all;

fixtures::Shape colored(fixtures::Shape shape) {
  for (size_t v = 0; v < shape.vertices.size(); ++v)
    shape.colors.push_back({uint8_t(v * 37 % 256), uint8_t(v * 91 % 256), uint8_t(255 - v * 13 % 256)});
  return shape;
}

// The page's far grid: a wavy surface of 2 x quads x quads triangles.
std::string wavy_grid(int quads, bool dyed) {
  std::string out;
  char line[400];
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
        // A backslash at a line's end joins the next line to it.
        Case{"lines_continued",
             [] {
               std::string text = replace_all(fixtures::obj(kBox), "f 1 ", "f \\\n1 ");
               text = replace_all(text, "v 1 1 1\n", "v 1 1\\\r\n 1\n");
               return replace_all(text, "f 2 ", "f 2\\\n \\\n");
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
        Case{"indented", [] { return replace_all(kObj, "\nf ", "\n  f "); }},
        Case{"named_in_words", [] { return "o two words\n" + kObj; }},
        Case{"comment_after_a_face", [] { return kObj + "f 1 2 3 # the last\n"; }},
        Case{"free_form", [] { return kObj + "cstype bspline\ndeg 3\ncurv 0 1 1 2 3 4\nparm u 0 1\nend\n"; }},
        Case{"material_library", [] { return "mtllib box.mtl\nusemtl red\n" + kObj; }},
        Case{"byte_order_mark", [] { return "\xef\xbb\xbf" + kObj; }},
        Case{"cloud_with_normals", [] { return kTriangle + "vn 0 0 1\n"; }},
        Case{"objects_without_faces", [] { return std::string("o empty\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"); }},
        Case{"comments_alone", [] { return std::string("# nothing but a comment, long enough to be read\n"); }},
        Case{"too_short", [] { return std::string("v 0 0 0\n"); }},
        Case{"ply_under_another_name", [] { return fixtures::ply_ascii(kBox); }}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// Material libraries and textures beside the model.  The own reader is
// given them as the page gives them (the files dropped with the model);
// the desktop's programs open them in the model's directory, in their
// reading child.  Either way
// the model file and its warning are Assimp's.
class Dropped : public convert::ObjCompanions {
 public:
  explicit Dropped(const std::map<std::string, std::string>& files) : files_(files) {}
  std::optional<std::string> material_library(std::string_view name) override {
    const auto found = files_.find(std::string(name));
    return found == files_.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  std::optional<std::array<float, 3>> texture_mean(std::string_view) override { return std::array<float, 3>{0, 0.66f, 0.66f}; }

 private:
  const std::map<std::string, std::string>& files_;
};

struct MaterialCase {
  const char* name;
  std::string obj;
  std::map<std::string, std::string> files;
};

class ObjMaterials : public testing::TestWithParam<MaterialCase> {};

// A checkerboard whose mean is cyan, though neither of its colours is near it.
std::string cyan_on_average_png(const std::string& path) {
  platform::Image image(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) image.set(x, y, (x + y) % 2 ? platform::Rgb{0, 255, 85} : platform::Rgb{0, 85, 255});
  }
  std::string error;
  EXPECT_TRUE(host::write_png(path, image, error)) << error;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_P(ObjMaterials, colour_the_model_as_assimp_does) {
  const MaterialCase& c = GetParam();
  const std::filesystem::path dir = testing::TempDir() + "obj_materials/" + c.name;
  std::filesystem::create_directories(dir);
  std::ofstream((dir / "m.obj").string(), std::ios::binary) << c.obj;
  for (const auto& [name, bytes] : c.files) std::ofstream((dir / name).string(), std::ios::binary) << bytes;
  cyan_on_average_png((dir / "cyan.png").string());
  Dropped dropped(c.files);
  EXPECT_TRUE(convert::read_own_format(c.obj, "obj", 0, &dropped).has_value());
  std::string own_error, assimp_error;
  // In the reading child, as the programs read it.
  auto own = convert::convert_file_guarded((dir / "m.obj").string(), {}, own_error);
  convert::use_own_readers(false);
  auto assimp = convert::convert_file((dir / "m.obj").string(), {}, assimp_error);
  convert::use_own_readers(true);
  ASSERT_TRUE(own && assimp) << own_error << assimp_error;
  EXPECT_EQ(own->text, assimp->text);
  EXPECT_EQ(own->warning, assimp->warning);
}

const std::string kSix = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 1\nv 2 0 1\nv 2 2 2\n";
const std::string kColours =
    "# made by hand\nnewmtl red\nKa 0 0 0\nKd 0.9 0.1 0.1\nKs 1 1 1\nNs 10\nillum 2\n\nnewmtl blue\nKd 0.1 0.1 0.8\nd 1\n"
    "newmtl green\r\nKd 0.1 0.7 0.1\r\n";

INSTANTIATE_TEST_SUITE_P(
    obj, ObjMaterials,
    testing::Values(
        MaterialCase{"colours", "mtllib colours.mtl\n" + kSix + "usemtl red\nf 1 2 3\nusemtl blue\nf 2 3 4\nusemtl red\nf 3 4 5\n",
                     {{"colours.mtl", kColours}}},
        // Without "usemtl" the faces take the library's last material, as in Assimp.
        MaterialCase{"last_material_of_the_library", "mtllib colours.mtl\n" + kSix + "f 1 2 3\ng side\nf 4 5 6\n",
                     {{"colours.mtl", kColours}}},
        // Two libraries, groups, a material no library defines, and one named twice.
        MaterialCase{"libraries_groups_and_strangers",
                     "mtllib colours.mtl\nmtllib more.mtl\n" + kSix +
                         "g a\nusemtl green\nf 1 2 3\ng b\nusemtl nowhere\nf 2 3 4\nusemtl yellow\nf 3 4 5\n"
                         "g a\nusemtl red\nf 4 5 6\n",
                     {{"colours.mtl", kColours}, {"more.mtl", "newmtl yellow\nKd 0.9 0.9 0.1\nnewmtl red\nKd 0.5 0.5 0.5\n"}}},
        MaterialCase{"texture", "mtllib t.mtl\n" + fixtures::obj(fixtures::box_of_quads()) + "usemtl painted\nf 1 2 3\n",
                     {{"t.mtl", "newmtl painted\nKd 1 0 0\nmap_Kd cyan.png\n"}}},
        // A texture that is missing: the material's own colour, and the warning.
        MaterialCase{"texture_missing", "mtllib t.mtl\nusemtl painted\n" + fixtures::obj(fixtures::box_of_quads()),
                     {{"t.mtl", "newmtl painted\nKd 1 0 0\nmap_Kd gone.png\n"}}}),
    [](const testing::TestParamInfo<MaterialCase>& param) { return std::string(param.param.name); });

// What the own reader leaves to Assimp, which finds libraries under other
// names and says what it could not read.
TEST(obj_reader, leaves_libraries_it_cannot_read_to_assimp) {
  const std::map<std::string, std::string> files = {{"m.mtl", "newmtl red\nKd 1 0 0\n"}};
  Dropped dropped(files);
  for (const std::string& obj : {"mtllib gone.mtl\nusemtl red\n" + kObj, "mtllib m.mtl \nusemtl red\n" + kObj,
                                "mtllib two words.mtl\n" + kObj, kObj + "mtllib m.mtl\n",
                                "mtllib m.mtl\n" + kObj + "usemtl red\n"}) {
    const bool taken = convert::read_own_format(obj, "obj", 0, &dropped).has_value();
    EXPECT_EQ(taken, obj.rfind("mtllib m.mtl\nv", 0) == 0) << obj;
  }
  for (const char* library : {"Kd 1 0 0\nnewmtl red\n", "newmtl red\nKd 1 0\n", "newmtl red\nmap_Kd -s 2 2 t.png\n",
                                    "newmtl two words\n", "newmtl red\nKd spectral red.spd\n", "\xef\xbb\xbfnewmtl red\n"}) {
    const std::map<std::string, std::string> odd = {{"m.mtl", library}};
    Dropped other(odd);
    EXPECT_FALSE(convert::read_own_format("mtllib m.mtl\n" + kObj, "obj", 0, &other).has_value()) << library;
  }
}

}  // namespace
