#include "host/drive/installed_data.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A home directory makes the drive at a menu start only when it holds a
// model or a mesh the converter reads: a phone's video (".3gp") and the
// like share the program's "*.3*" but are neither.
TEST(installed_data, only_a_model_or_a_mesh_makes_a_directory_hold_a_model) {
  struct Case {
    std::vector<std::string> files;
    bool holds;
  };
  const Case cases[] = {
      {{}, false},
      {{"holiday.3gp", "clip.3g2", "song.3ga", "notes.txt", "photo.jpg"}, false},
      {{"holiday.3gp", "cube.3d"}, true},
      {{"CUBE.3D"}, true},
      {{"bunny.obj"}, true},
      {{"part.STL"}, true},
      {{"truck.gltf"}, true},
  };
  for (const Case& c : cases) {
    char pattern[] = "/tmp/korv-home-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    for (const std::string& name : c.files) std::ofstream(dir + "/" + name) << "0\n";
    EXPECT_EQ(host::holds_a_model(dir), c.holds) << (c.files.empty() ? "(empty)" : c.files.back());
    std::filesystem::remove_all(dir);
  }
  // A directory named like a model is no model.
  char pattern[] = "/tmp/korv-home-XXXXXX";
  const std::string dir = ::mkdtemp(pattern);
  std::filesystem::create_directory(dir + "/scene.obj");
  EXPECT_FALSE(host::holds_a_model(dir));
  std::filesystem::remove_all(dir);
}

}  // namespace
