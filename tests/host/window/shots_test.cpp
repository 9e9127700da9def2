// Where F12 pictures go, and what is written there.
#include "host/window/shots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "host/pictures/png.h"

namespace {

namespace fs = std::filesystem;
using host::window::Environment;

// Builds an Environment from a map: names absent from the map read as unset, so a test decides
// exactly which variables exist. The map is copied into the lambda, so the result outlives the
// argument.
Environment table(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

// Each process gets its own temporary directory, named by its pid, with a config subfolder for a
// user-dirs.dirs file.
class ShotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("korv-shots-" + std::to_string(::getpid()));
    // Clears leftovers from an earlier run that had the same pid before the folders are made
    // again.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "config");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ShotsTest, pictures_folder_follows_the_desktop_settings) {
  // A set XDG_PICTURES_DIR is used ahead of HOME, with a korvantise subfolder added.
  EXPECT_EQ(host::window::pictures_folder(table({{"XDG_PICTURES_DIR", "/pics"}, {"HOME", "/home/u"}})),
            "/pics/korvantise");
  // The config folder named here does not exist, so the result falls back to Pictures under HOME.
  EXPECT_EQ(host::window::pictures_folder(table({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", dir_ / "none"}})),
            "/home/u/Pictures/korvantise");
  // The Pictures entry in user-dirs.dirs wins over the default, and its $HOME is replaced by the
  // HOME variable.
  std::ofstream(dir_ / "config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(host::window::pictures_folder(table({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", dir_ / "config"}})),
            "/home/u/Bilder/korvantise");
  // An empty pictures variable is not taken as a folder, and with no HOME to fall back on there is
  // no answer.
  EXPECT_EQ(host::window::pictures_folder(table({{"XDG_PICTURES_DIR", ""}})), std::nullopt) << "no HOME";
}

// A 640 x 350 picture is saved at 640 x 480 under the next free name, in a
// folder made for it, with nothing half-written left beside it.
TEST_F(ShotsTest, saves_at_four_by_three_under_the_first_free_name) {
  platform::Image native(640, 350);
  // The white pixel sits in the last source row, so after scaling 350 rows to 480 it must appear
  // in the last row, 479.
  native.set(0, 349, {255, 255, 255});
  // Neither folder exists yet; save_shot must create both.
  const std::string folder = (dir_ / "a" / "b").string();
  std::string error;
  auto first = host::window::save_shot(folder, native, error);
  auto second = host::window::save_shot(folder, native, error);
  ASSERT_TRUE(first && second) << error;
  EXPECT_EQ(*first, (dir_ / "a" / "b" / "korvantise-0001.png").string());
  EXPECT_EQ(*second, (dir_ / "a" / "b" / "korvantise-0002.png").string());
  platform::Image read;
  ASSERT_TRUE(host::read_png(*first, read, error)) << error;
  EXPECT_EQ(read.width, 640);
  EXPECT_EQ(read.height, 480);
  EXPECT_EQ(read.at(0, 479), (platform::Rgb{255, 255, 255}));
  // Exactly the two pictures are left, so no temporary or partial file remains beside them.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 2);
}

// Stills and recordings share the numbers: a recording's GIF or script
// takes its number, and so does a recording not yet written.
TEST_F(ShotsTest, a_recordings_number_is_not_a_stills) {
  const std::string folder = dir_.string();
  // Existing files with other extensions still hold numbers 1 and 2.
  std::ofstream(dir_ / "korvantise-0001.gif") << "x";
  std::ofstream(dir_ / "korvantise-0002.txt") << "x";
  EXPECT_EQ(host::window::free_stem(folder), (dir_ / "korvantise-0003").string());
  std::string error;
  // The extra argument is a stem already in use by a recording not yet on disk, so the still skips
  // 0003 and takes 0004.
  auto still = host::window::save_shot(folder, platform::Image(320, 200), error, (dir_ / "korvantise-0003").string());
  ASSERT_TRUE(still) << error;
  EXPECT_EQ(*still, (dir_ / "korvantise-0004.png").string());
}

TEST_F(ShotsTest, a_folder_that_cannot_be_made_is_an_error) {
  // A plain file stands where a folder would have to be made, so creating the folder fails and the
  // error names the path.
  std::ofstream(dir_ / "file") << "x";
  std::string error;
  EXPECT_FALSE(host::window::save_shot((dir_ / "file" / "sub").string(), platform::Image(320, 200), error));
  EXPECT_NE(error.find("file"), std::string::npos) << error;
}

}  // namespace
