// Mesh files through the real viewer, converted as they are opened: named on
// the command line, the picture is the picture of the converted model file;
// in the FILE list, every name listed (model files and mesh files alike)
// opens and shows a model; a mesh that cannot be converted says why.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "convert/core/ega_color.h"
#include "convert/fixtures.h"
#include "convert/run_support.h"
#include "host/pictures/png.h"
#include "platform/machine/palette.h"

namespace {

using e2e::ScratchDir;
using testing_support::ProcessResult;

// korvantise --headless --script SCRIPT [MODEL], run inside `cwd`.
ProcessResult run_view(const std::filesystem::path& cwd, const std::string& script, const std::string& model = "") {
  // The model is appended only when given, so a script can run with no model named on the command
  // line.
  std::vector<std::string> args = {"--headless", "--script", script};
  if (!model.empty()) args.push_back(model);
  return testing_support::run_korvantise(args, cwd.string());
}

// A PNG that cannot be read fails the test here, but an image is still returned, so the caller's
// comparisons go on and report their own failures.
platform::Image read_picture(const std::filesystem::path& path) {
  platform::Image image;
  std::string error;
  EXPECT_TRUE(host::read_png(path.string(), image, error)) << error;
  return image;
}

platform::Image picture(const ScratchDir& dir, const std::string& name) { return read_picture(dir.path / name); }

bool same_picture(const platform::Image& a, const platform::Image& b) {
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

// Pixels lit right of the label strip: a model was drawn.
bool shows_a_model(const platform::Image& image) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = image.width / 4; x < image.width; ++x) {
      // The row offset is widened to size_t before multiplying, so a large image cannot overflow
      // int; each pixel takes three bytes, red, green, blue.
      const uint8_t* p = &image.rgb[3 * (size_t(y) * image.width + x)];
      // Any non-zero channel counts as lit, so even a dark pen drawn right of the first quarter of
      // the width (from x = 160 in a 640-wide image) proves a model was drawn.
      if (p[0] || p[1] || p[2]) return true;
    }
  }
  return false;
}

std::string coloured_mesh() {
  // Faces before the last one take red and the last takes blue: red goes in before the first "f "
  // line, and blue before the last one, found after the first insertion has moved the text.
  std::string text = "mtllib shape.mtl\n" + fixtures::obj(fixtures::box_of_quads());
  text.insert(text.find("f "), "usemtl red\n");
  text.insert(text.rfind("f "), "usemtl blue\n");
  // Two more vertices and a line element joining vertices 9 and 10 give the mesh an edge that is
  // not part of any face.
  return text + "v 3 0 0\nv 3 0 2\nl 9 10\n";
}

TEST(open_e2e, mesh_on_the_command_line_shows_as_its_converted_model) {
  ScratchDir dir;
  const std::filesystem::path meshes = dir.path / "meshes";
  std::filesystem::create_directories(meshes);
  dir.write("meshes/shape.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n");
  dir.write("meshes/shape.obj", coloured_mesh());
  ASSERT_EQ(convert_test::run_converter({"meshes/shape.obj", "shape.3d"}, dir.path.string()).status, 0);
  const std::string script = testing_support::source_path("tests/e2e/scripts/view_ega.txt");
  // These pictures from the converted model are the reference that every later run against the
  // mesh must match.
  ASSERT_EQ(run_view(dir.path, script, "shape.3d").err, e2e::kScriptEnded);
  const platform::Image first = picture(dir, "first.png"), turned = picture(dir, "turned.png");
  EXPECT_TRUE(shows_a_model(first));

  // Named with its directory, and from its own directory.
  for (const auto& [cwd, model] : {std::pair{dir.path, "meshes/shape.obj"}, std::pair{meshes, "shape.obj"}}) {
    ProcessResult run = run_view(cwd, script, model);
    // Status 3 together with kScriptEnded is what these tests expect from a script that ran to its
    // end.
    EXPECT_EQ(run.status, 3) << model;
    EXPECT_EQ(run.err, e2e::kScriptEnded) << model;
    EXPECT_TRUE(same_picture(read_picture(cwd / "first.png"), first)) << model;
    EXPECT_TRUE(same_picture(read_picture(cwd / "turned.png"), turned)) << model;
  }
}

// korvantise --render with mesh options draws what the converter with the
// same options makes.
TEST(open_e2e, mesh_rendered_directly_equals_its_converted_model) {
  ScratchDir dir;
  dir.write("part.stl", fixtures::stl_binary(fixtures::bumpy_grid(6, 4)));
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--up=y", "--crease=30"}, {"--front=x", "--all-edges", "--color=4"}}) {
    std::vector<std::string> convert_args = options;
    convert_args.insert(convert_args.end(), {"--force", "part.stl", "part.3d"});
    ASSERT_EQ(convert_test::run_converter(convert_args, dir.path.string()).status, 0);
    // Both renders use the same latitude, and only the direct one gets the mesh options, because
    // the converted model already carries them.
    std::vector<std::string> direct = options, converted = {"--render=converted.png", "--latitude=30", "part.3d"};
    direct.insert(direct.end(), {"--render=direct.png", "--latitude=30", "part.stl"});
    ASSERT_EQ(testing_support::run_korvantise(direct, dir.path.string()).status, 0);
    ASSERT_EQ(testing_support::run_korvantise(converted, dir.path.string()).status, 0);
    // options.size() (0, 2 or 3) names the failing option set.
    EXPECT_TRUE(same_picture(picture(dir, "direct.png"), picture(dir, "converted.png"))) << options.size();
    EXPECT_TRUE(shows_a_model(picture(dir, "direct.png")));
  }
}

// The colours lit right of the label strip.
std::set<std::array<uint8_t, 3>> model_colors(const platform::Image& image) {
  std::set<std::array<uint8_t, 3>> colors;
  for (int y = 0; y < image.height; ++y) {
    for (int x = image.width / 4; x < image.width; ++x) {
      const uint8_t* p = &image.rgb[3 * (size_t(y) * image.width + x)];
      // Same scan as shows_a_model, but it collects each distinct lit colour instead of stopping
      // at the first one.
      if (p[0] || p[1] || p[2]) colors.insert({p[0], p[1], p[2]});
    }
  }
  return colors;
}

// A scanner's point cloud drawn directly shows each point in its own colour.
TEST(open_e2e, coloured_point_cloud_renders_in_its_colours) {
  ScratchDir dir;
  dir.write("scan.ply", fixtures::ply_binary(fixtures::colored_point_cloud()));
  ASSERT_EQ(testing_support::run_korvantise({"--render=scan.png", "scan.ply"}, dir.path.string()).status, 0);
  const std::set<std::array<uint8_t, 3>> shown = model_colors(picture(dir, "scan.png"));
  for (const fixtures::Rgb& rgb : {fixtures::Rgb{255, 0, 0}, fixtures::Rgb{0, 200, 0}, fixtures::Rgb{0, 0, 255}}) {
    // The fixture colour is scaled to 0..1 and mapped to a palette index, and the test expects
    // that palette pen, not the raw colour, to appear in the picture.
    const platform::Rgb& pen = platform::kStandardColors[convert::nearest_ega_color(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0)];
    EXPECT_TRUE(shown.count({pen.r, pen.g, pen.b})) << int(rgb[0]) << " " << int(rgb[1]) << " " << int(rgb[2]);
  }
}

// The names in a text dump of the FILE list, with the rows they are on.
std::vector<std::pair<std::string, int>> listed_names(const std::string& screen) {
  // The pattern matches an upper-case 8.3 name with an optional extension, between the list's
  // box-drawing bars and padded with spaces; group 1 is the whole name.
  static const std::regex kEntry("│([A-Z0-9_~!#$%&'()@^{}-]{1,8}(\\.[A-Z0-9_~!#$%&'()@^{}-]{1,3})?) *│");
  std::vector<std::pair<std::string, int>> names;
  std::istringstream lines(screen);
  std::string line;
  // Rows are counted from 1 so that the row can be reused as the y of a click in the script below.
  for (int row = 1; std::getline(lines, line); ++row) {
    std::smatch match;
    if (std::regex_search(line, match, kEntry)) names.push_back({match[1], row});
  }
  return names;
}

TEST(open_e2e, every_name_in_the_file_list_opens) {
  ScratchDir dir;
  std::filesystem::copy_file(testing_support::source_path("models/cube.3d"), dir.file("cube.3d"));
  dir.write("box.obj", fixtures::obj(fixtures::box_of_quads()));
  dir.write("part.stl", fixtures::stl_binary(fixtures::bumpy_grid(6, 4)));
  dir.write("room.3ds", fixtures::three_ds(fixtures::box_of_triangles()));
  dir.write("notes.txt", "not a model\n");
  // The script's screen dump is written to list.txt, so after the run that file holds the FILE
  // list instead of the script.
  dir.write("list.txt", "click 17 17\nscreen list.txt\n");
  run_view(dir.path, dir.file("list.txt"));
  std::vector<std::pair<std::string, int>> names = listed_names(dir.read("list.txt"));
  // notes.txt is expected to be left out: only the three mesh files and the model are listed, in
  // name order.
  ASSERT_EQ(names.size(), 4u) << dir.read("list.txt");
  EXPECT_EQ(names[0].first, "BOX.3OB");
  EXPECT_EQ(names[1].first, "CUBE.3D");
  EXPECT_EQ(names[2].first, "PART.3ST");
  EXPECT_EQ(names[3].first, "ROOM.3DS");

  std::string script;
  for (const auto& [name, row] : names) {
    // Each pass opens the list, clicks the name's row, takes a snapshot named after the entry, and
    // then clicks again.
    script += "click 17 17\nclick 30 " + std::to_string(row) + "\npress\nrelease\nmotion 0 0\nsnap " + name +
              ".png\npress\nrelease\n";
  }
  dir.write("show_each.txt", script);
  ProcessResult run = run_view(dir.path, dir.file("show_each.txt"));
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, e2e::kScriptEnded);
  for (const auto& [name, row] : names) EXPECT_TRUE(shows_a_model(picture(dir, name + ".png"))) << name;
}

TEST(open_e2e, mesh_that_cannot_be_converted_says_why) {
  ScratchDir dir;
  // The face names vertex 3 when only two vertices exist, so conversion fails, and the viewer
  // reports it as a file error instead of stopping.
  dir.write("bad.obj", "v 0 0 0\nv 1 0 0\nf 1 2 3\n");
  ProcessResult run = run_view(dir.path, testing_support::source_path("tests/e2e/scripts/loader_fails.txt"), "bad.obj");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, std::string("File error: OBJ: vertex index out of range\n") + e2e::kScriptEnded);
}

}  // namespace
