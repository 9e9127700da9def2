// Which way a converted mesh stands: a small asymmetric marker (a post along
// the file's up, a flag toward its right at the top, a foot toward its front
// at the bottom), written in each format's own frame, must come out with the
// post along the viewer's z, the flag toward +x and the foot toward +y, the
// viewer's own at longitude 0, latitude 0 (docs/user/models.md).
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convert/files/file_frame.h"
#include "convert/fixtures.h"
#include "convert/run_support.h"

namespace {

using e2e::ScratchDir;
using fixtures::Point;
using fixtures::Shape;

// The file's axes for the model's right, front and up.
struct Basis {
  Point right, front, up;
};
const Basis kYUp{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
const Basis kZUp{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
const Basis kXUp{{0, -1, 0}, {0, 0, 1}, {1, 0, 0}};
const Basis kYUpFrontX{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}};

// Base, top of the post, tip of the flag, tip of the foot, the foot's heel
// on the post: as (right, front, up), which is the viewer's (x, y, z).
const std::vector<Point> kMarker = {{0, 0, 0}, {0, 0, 3}, {2, 0, 2.5f}, {0, 1.5f, 0}, {0, 0, 0.5f}};

Shape marker(const Basis& b) {
  Shape shape;
  for (const Point& m : kMarker) {
    Point p{};
    for (int k = 0; k < 3; ++k) p[k] = m[0] * b.right[k] + m[1] * b.front[k] + m[2] * b.up[k];
    shape.vertices.push_back(p);
  }
  shape.faces = {{0, 1, 2}, {0, 3, 4}};
  return shape;
}

std::string collada(const Shape& shape, const std::string& up_axis) {
  std::ostringstream positions, corners;
  for (const Point& p : shape.vertices) positions << p[0] << " " << p[1] << " " << p[2] << " ";
  for (const auto& face : shape.faces) {
    for (uint32_t v : face) corners << v << " ";
  }
  std::ostringstream x;
  x << R"(<?xml version="1.0"?><COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">)"
    << "<asset><unit meter=\"1\"/>" << (up_axis.empty() ? "" : "<up_axis>" + up_axis + "</up_axis>") << "</asset>"
    << R"(<library_geometries><geometry id="g"><mesh><source id="p"><float_array id="pa" count=")"
    << shape.vertices.size() * 3 << "\">" << positions.str() << R"(</float_array><technique_common>)"
    << R"(<accessor source="#pa" count=")" << shape.vertices.size() << R"(" stride="3"><param name="X" type="float"/>)"
    << R"(<param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>)"
    << R"(<vertices id="v"><input semantic="POSITION" source="#p"/></vertices><triangles count=")"
    << shape.faces.size() << R"("><input semantic="VERTEX" source="#v" offset="0"/><p>)" << corners.str()
    << R"(</p></triangles></mesh></geometry></library_geometries><library_visual_scenes><visual_scene id="s">)"
    << R"(<node id="n"><instance_geometry url="#g"/></node></visual_scene></library_visual_scenes>)"
    << R"(<scene><instance_visual_scene url="#s"/></scene></COLLADA>)";
  return x.str();
}

struct FrameCase {
  const char* name;
  const char* file;
  std::function<std::string()> write;
  std::vector<std::string> options;
  const char* frame;  // as the summary names it
};

class MarkerStands : public ::testing::TestWithParam<FrameCase> {};

TEST_P(MarkerStands, upright_flag_right_foot_toward_the_viewer) {
  const FrameCase& c = GetParam();
  ScratchDir dir;
  dir.write(c.file, c.write());
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {c.file, "marker.3d"});
  testing_support::ProcessResult run = convert_test::run_converter(args, dir.path.string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(std::string(c.file) + " (" + c.frame + "): "), std::string::npos) << run.err;
  const fixtures::Drawn drawn = fixtures::read_model(dir.read("marker.3d"));
  EXPECT_EQ(std::set<Point>(drawn.vertices.begin(), drawn.vertices.end()), std::set<Point>(kMarker.begin(), kMarker.end()));
}

FrameCase written(const char* name, const char* file, std::function<std::string(const Shape&)> write, Basis basis,
                  const char* frame, std::vector<std::string> options = {}) {
  return {name, file, [write, basis] { return write(marker(basis)); }, std::move(options), frame};
}

auto obj = [](const Shape& s) { return fixtures::obj(s); };
auto collada_as = [](const char* up) { return [up](const Shape& s) { return collada(s, up); }; };

INSTANTIATE_TEST_SUITE_P(
    frame, MarkerStands,
    ::testing::Values(
        written("obj", "m.obj", obj, kYUp, "y up, +z front"),
        written("gltf", "m.gltf", [](const Shape& s) { return fixtures::gltf(s); }, kYUp, "y up, +z front"),
        written("glb", "m.glb", [](const Shape& s) { return fixtures::glb(s); }, kYUp, "y up, +z front"),
        written("stl", "m.stl", [](const Shape& s) { return fixtures::stl_binary(s); }, kZUp, "z up, -y front"),
        written("ply", "m.ply", [](const Shape& s) { return fixtures::ply_ascii(s); }, kYUp, "y up, +z front"),
        written("off", "m.off", [](const Shape& s) { return fixtures::off(s); }, kYUp, "y up, +z front"),
        written("three_ds", "m.3ds", [](const Shape& s) { return fixtures::three_ds(s); }, kZUp, "z up, -y front"),
        written("collada_y_up", "m.dae", collada_as("Y_UP"), kYUp, "y up, +z front"),
        written("collada_z_up", "m.dae", collada_as("Z_UP"), kZUp, "z up, -y front"),
        written("collada_x_up", "m.dae", collada_as("X_UP"), kXUp, "x up, +z front"),
        written("collada_unsaid", "m.dae", collada_as(""), kYUp, "y up, +z front"),
        written("up_given", "m.obj", obj, kZUp, "z up, -y front", {"--up=z"}),
        written("up_and_front_given", "m.obj", obj, kZUp, "z up, -y front", {"--up=+z", "--front=-y"}),
        written("stl_made_y_up", "m.stl", [](const Shape& s) { return fixtures::stl_ascii(s); }, kYUp,
                "y up, +z front", {"--up=y"}),
        written("x_up_given", "m.obj", obj, kXUp, "x up, +z front", {"--up=+x"}),
        written("front_given", "m.obj", obj, kYUpFrontX, "y up, +x front", {"--front=x"})),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(frame, up_and_front_along_one_axis_is_a_usage_error) {
  ScratchDir dir;
  dir.write("m.obj", fixtures::obj(marker(kYUp)));
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--up=y", "--front=-y"}, {"--up=w"}, {"--front=+"}, {"--up"}}) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"m.obj", "m.3d"});
    testing_support::ProcessResult run = convert_test::run_converter(args, dir.path.string());
    EXPECT_EQ(run.status, 2) << options[0];
    EXPECT_NE(run.err.find(options[0].substr(0, 4)), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path / "m.3d"));
}

}  // namespace

namespace {

// FBX files say their axes in their global settings, which Assimp hands on
// as scene metadata; a right axis that is not up x front is a left-handed file.
TEST(frame, fbx_axis_settings_name_the_frame) {
  struct Case {
    int32_t up, up_sign, front, front_sign, right, right_sign;
    convert::Frame frame;
  };
  for (const Case& c : {Case{1, 1, 2, 1, 0, 1, convert::kYUpFrame}, Case{2, 1, 1, -1, 0, 1, convert::kZUpFrame},
                        Case{2, 1, 1, -1, 0, -1, {{convert::Axis::z, 1}, {convert::Axis::y, -1}, true}}}) {
    aiScene scene;
    scene.mMetaData = aiMetadata::Alloc(6);
    scene.mMetaData->Set(0, "UpAxis", c.up);
    scene.mMetaData->Set(1, "UpAxisSign", c.up_sign);
    scene.mMetaData->Set(2, "FrontAxis", c.front);
    scene.mMetaData->Set(3, "FrontAxisSign", c.front_sign);
    scene.mMetaData->Set(4, "CoordAxis", c.right);
    scene.mMetaData->Set(5, "CoordAxisSign", c.right_sign);
    EXPECT_EQ(convert::file_frame(scene, "fbx", ""), c.frame) << convert::frame_name(c.frame);
  }
  // Without settings, the format's convention.
  aiScene bare;
  EXPECT_EQ(convert::file_frame(bare, "FBX", ""), convert::kYUpFrame);
  EXPECT_EQ(convert::file_frame(bare, "3MF", ""), convert::kZUpFrame);
}

}  // namespace

namespace {

using convert::Axis;
using convert::Direction;

// One of up and front given over the file's: the other stays, unless it
// lies along the given one.
TEST(frame, a_choice_of_up_or_front_keeps_or_replaces_the_other) {
  struct Case {
    convert::Frame file;
    convert::FrameChoice choice;
    const char* chosen;
  };
  for (const Case& c : {Case{convert::kYUpFrame, {Direction{Axis::z, 1}, {}}, "z up, -y front"},
                        Case{convert::kYUpFrame, {Direction{Axis::x, -1}, {}}, "-x up, +z front"},
                        Case{convert::kYUpFrame, {{}, Direction{Axis::y, -1}}, "z up, -y front"},
                        Case{convert::kZUpFrame, {Direction{Axis::y, 1}, {}}, "y up, +z front"},
                        Case{convert::kZUpFrame, {{}, Direction{Axis::z, 1}}, "y up, +z front"},
                        Case{convert::kZUpFrame, {{}, Direction{Axis::x, 1}}, "z up, +x front"},
                        Case{convert::kZUpFrame, {Direction{Axis::y, 1}, Direction{Axis::y, -1}}, "z up, -y front"}})
    EXPECT_EQ(convert::frame_name(convert::choose_frame(c.file, c.choice)), c.chosen) << c.chosen;
}

// A right-handed file's turn is a reflection (determinant -1), a left-handed
// file's a rotation: the viewer's frame is left-handed.
TEST(frame, the_turn_reflects_exactly_the_right_handed_files) {
  for (bool left : {false, true}) {
    for (int up = 0; up < 3; ++up) {
      for (int front = 0; front < 3; ++front) {
        if (up == front) continue;
        const convert::Frame frame{{Axis(up), -1}, {Axis(front), 1}, left};
        const convert::Matrix3 m = convert::viewer_turn(frame);
        const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                          m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                          m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        EXPECT_EQ(det, left ? 1.0f : -1.0f) << convert::frame_name(frame);
      }
    }
  }
}

}  // namespace
