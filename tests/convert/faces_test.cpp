// Faces already read (the page's way in) against the same mesh built here:
// the one pipeline gives one model file, and a bad list or a contradicting
// frame is refused with the messages the desktop gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/convert.h"

namespace {

// A unit cube's eight corners and its six quads, each in colour 4, with a
// segment and a dot of colour 9 beside it.
const std::vector<float> kPoints = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 3, 3, 3};
const std::vector<std::uint32_t> kFaces = {
    4, 4, 0, 3, 2, 1,  4, 4, 4, 5, 6, 7,  4, 4, 0, 1, 5, 4,  4, 4, 1, 2, 6, 5,
    4, 4, 2, 3, 7, 6,  4, 4, 3, 0, 4, 7,  2, 9, 0, 6,        1, 9, 8};

convert::Mesh built_cube() {
  // Vertices numbered as they are first met, as a reader meets them.
  convert::MeshBuilder builder;
  for (size_t at = 0; at < kFaces.size(); at += 2 + kFaces[at]) {
    std::vector<std::uint32_t> corners;
    for (std::uint32_t i = 0; i < kFaces[at]; ++i) {
      const float* p = &kPoints[3 * kFaces[at + 2 + i]];
      corners.push_back(builder.vertex({p[0], p[1], p[2]}));
    }
    const auto color = static_cast<std::uint8_t>(kFaces[at + 1]);
    if (corners.size() == 1) builder.dot(corners[0], color);
    else if (corners.size() == 2) builder.segment(corners[0], corners[1], color);
    else builder.polygon(corners, color);
  }
  convert::Mesh mesh = builder.take();
  mesh.frame = convert::convention_frame("obj");
  return mesh;
}

TEST(convert_faces, gives_the_model_file_the_built_mesh_gives) {
  std::string error;
  auto from_faces = convert::convert_faces({kFaces, kPoints}, "cube.OBJ", "", {}, error);
  ASSERT_TRUE(from_faces) << error;
  auto from_mesh = convert::convert_mesh(built_cube(), {}, error);
  ASSERT_TRUE(from_mesh) << error;
  EXPECT_EQ(from_faces->text, from_mesh->text);
  EXPECT_EQ(convert::summary_line("cube.OBJ", *from_faces), convert::summary_line("cube.OBJ", *from_mesh));
}

TEST(convert_faces, refuses_a_bad_list_and_a_contradicting_frame) {
  struct Case {
    std::vector<std::uint32_t> faces;
    convert::FrameChoice frame;
    std::string message;
  };
  const Case cases[] = {
      {{3, 4, 0, 1, 99}, {}, "a face uses a vertex index out of range"},
      {{3, 4, 0, 1}, {}, "a face uses a vertex index out of range"},  // runs past the list
      {{0, 4}, {}, "a face uses a vertex index out of range"},        // a face of no corners
      {{3, 4, 0, 1, 2}, {convert::Direction{convert::Axis::y, 1}, convert::Direction{convert::Axis::y, -1}},
       "--up and --front lie along one axis"},
  };
  for (const Case& c : cases) {
    convert::ConvertOptions options;
    options.frame = c.frame;
    std::string error;
    EXPECT_FALSE(convert::convert_faces({c.faces, kPoints}, "a.obj", "", options, error));
    EXPECT_EQ(error, c.message);
  }
}

TEST(extension_of, reads_a_names_format_once_for_every_reader) {
  const std::pair<const char*, const char*> cases[] = {
      {"model.OBJ", "obj"}, {"dir.v2/model.Ply", "ply"}, {"dir.v2/model", ""}, {".obj", ""},
      {"a/.hidden", ""},    {"..", ""},                   {"archive.tar.GZ", "gz"}, {"name.", ""},
  };
  for (const auto& [name, extension] : cases) EXPECT_EQ(convert::extension_of(name), extension) << name;
}

}  // namespace
