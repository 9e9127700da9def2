#include "host/drive/model_place.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/machine/config.h"

namespace {

// A scratch drive holding a model, a subdirectory and a mesh whose name is
// too long for the program, removed afterwards.
struct Drive {
  Drive() {
    char pattern[] = "/tmp/korv-place-XXXXXX";
    path = ::mkdtemp(pattern);
    std::filesystem::create_directory(path + "/sub");
    std::ofstream(path + "/cube.3d") << "0\n0\n";
    std::ofstream(path + "/" + kLongName) << "v 0 0 0\n";
  }
  ~Drive() { std::filesystem::remove_all(path); }
  static constexpr char kLongName[] = "a very long model name that goes on and on.obj";
  std::string path;
};

std::optional<std::string> place(host::ModelPlace& p) {
  return host::place_model(p, platform::kDefaultDosFreeBytes, {});
}

// The model's directory becomes the drive and the model keeps its bare
// name, unless --drive named the drive or the directory cannot be one; the
// host path is always the file as named.
TEST(model_place, the_models_directory_is_the_drive_unless_one_was_named) {
  Drive drive;
  const std::string& dir = drive.path;
  struct Case {
    host::ModelPlace given;
    std::string drive_dir;
    std::string model;
    std::string host_path;
  };
  const Case cases[] = {
      {{.model = "cube.3d"}, "", "cube.3d", "cube.3d"},
      {{.model = dir + "/cube.3d"}, dir, "cube.3d", dir + "/cube.3d"},
      {{.model = dir + "/sub/cube.3d"}, dir + "/sub", "cube.3d", dir + "/sub/cube.3d"},
      {{.model = dir + "/none/cube.3d"}, "", dir + "/none/cube.3d", dir + "/none/cube.3d"},
      {{.model = dir + "/cube.3d/"}, "", dir + "/cube.3d/", dir + "/cube.3d/"},
      {{.model = dir + "/.."}, "", dir + "/..", dir + "/.."},
      {{.drive_dir = dir, .drive_given = true, .model = "sub/cube.3d"}, dir, "sub/cube.3d", dir + "/sub/cube.3d"},
      {{.drive_dir = dir + "/sub", .drive_given = true, .model = dir + "/cube.3d"},
       dir + "/sub", dir + "/cube.3d", dir + "/cube.3d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.given.model);
    host::ModelPlace p = c.given;
    EXPECT_EQ(place(p), std::nullopt);
    EXPECT_EQ(p.drive_dir, c.drive_dir);
    EXPECT_EQ(p.model, c.model);
    EXPECT_EQ(p.host_path, c.host_path);
  }
}

// A name longer than the program's file field opens by the DOS name the
// drive gives the file, wherever the drive came from; with no such file
// there is nothing to open, and the drive is named.
TEST(model_place, a_long_name_opens_by_its_dos_name_or_is_refused) {
  Drive drive;
  const std::string long_path = drive.path + "/" + Drive::kLongName;
  for (host::ModelPlace p : {host::ModelPlace{.model = long_path},
                             host::ModelPlace{.drive_dir = drive.path, .drive_given = true, .model = Drive::kLongName}}) {
    SCOPED_TRACE(*p.model);
    EXPECT_EQ(place(p), std::nullopt);
    EXPECT_EQ(p.drive_dir, drive.path);
    EXPECT_EQ(p.model, "AVERYL~1.3OB");
    EXPECT_EQ(p.host_path, long_path);
  }
  host::ModelPlace gone{.model = long_path + "x"};
  EXPECT_EQ(place(gone), "model file name longer than 37 characters: " + std::string(Drive::kLongName) +
                             "x\nno such file on the drive (" + drive.path + ") to open by its DOS name");
  host::ModelPlace here{.model = std::string(38, 'm')};
  EXPECT_NE(place(here).value_or("").find("no such file on the drive (the current directory)"), std::string::npos);
}

// With no model, a named drive stays, and so does one that holds a model;
// a test binary is not installed, so an empty one has no samples to give.
TEST(model_place, without_a_model_the_drive_stays_where_it_is) {
  Drive drive;
  const std::string empty = drive.path + "/sub";
  for (host::ModelPlace p : {host::ModelPlace{.drive_dir = drive.path}, host::ModelPlace{.drive_dir = empty},
                             host::ModelPlace{.drive_dir = empty, .drive_given = true}}) {
    const std::string before = p.drive_dir;
    EXPECT_EQ(place(p), std::nullopt);
    EXPECT_EQ(p.drive_dir, before);
    EXPECT_EQ(p.model, std::nullopt);
    EXPECT_EQ(p.host_path, "");
  }
}

}  // namespace
