/*
 * Tests the web host's handling of a file dropped on the page. judge_dropped_file sorts a name and
 * size into a DropKind with a message for the page. converted_model_name gives the .3d name for a
 * converted mesh. put_on_drive writes a buffer under a name in a directory. Accepted kinds carry
 * an empty message and refused ones name the reason. Each put_on_drive test works in its own
 * freshly made temporary directory.
 */
#include "host/web/dropped_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace host::web {
namespace {

struct DropCase {
  std::string name;
  std::uint64_t size;
  DropKind kind;
  // Only refused kinds are checked against it; for model and mesh the message must be empty.
  std::string says;  // part of the page's message
};

class JudgeDroppedFile : public testing::TestWithParam<DropCase> {};

TEST_P(JudgeDroppedFile, kind_and_message) {
  const DropCase& c = GetParam();
  const DropVerdict verdict = judge_dropped_file(c.name, c.size);
  EXPECT_EQ(verdict.kind, c.kind) << c.name;
  if (c.kind == DropKind::model || c.kind == DropKind::mesh) EXPECT_EQ(verdict.message, "");
  else EXPECT_NE(verdict.message.find(c.says), std::string::npos) << verdict.message;
}

// Size limits include their bound: kMaxDroppedBytes for .3d files and kMaxMeshBytes for meshes
// pass, and one byte more is too_large. Extensions match in any case. Empty names, names starting
// with a dot, and names with a slash or a newline are refused.
INSTANTIATE_TEST_SUITE_P(
    dropped_file, JudgeDroppedFile,
    testing::Values(DropCase{"cube.3d", 145, DropKind::model, ""},
                    DropCase{"CUBE.3D", 0, DropKind::model, ""},
                    // What the program's file list shows: any extension that begins with 3.
                    DropCase{"my house model.3d", 10, DropKind::model, ""},
                    DropCase{"big.3d", kMaxDroppedBytes, DropKind::model, ""},
                    DropCase{"big.3d", kMaxDroppedBytes + 1, DropKind::too_large, "larger than 1 MB"},
                    DropCase{"teapot.obj", 10, DropKind::mesh, ""},
                    DropCase{"TEAPOT.STL", 10, DropKind::mesh, ""},
                    DropCase{"ship.3ds", 10, DropKind::mesh, ""},
                    DropCase{"scene.glb", kMaxMeshBytes, DropKind::mesh, ""},
                    DropCase{"scene.glb", kMaxMeshBytes + 1, DropKind::too_large, "larger than 100 MB"},
                    DropCase{"notes.txt", 10, DropKind::unusable, "not a model file"},
                    DropCase{"README", 10, DropKind::unusable, "not a model file"},
                    DropCase{".hidden.3d", 10, DropKind::unusable, "plain name"},
                    DropCase{"", 10, DropKind::unusable, "plain name"},
                    DropCase{"a/b.3d", 10, DropKind::unusable, "plain name"},
                    DropCase{std::string("line\nend.3d"), 10, DropKind::unusable, "plain name"}));

TEST(dropped_file, converted_model_name_swaps_the_extension) {
  // Only the last extension is swapped, whatever its case, and a name with none gets ".3d"
  // appended.
  EXPECT_EQ(converted_model_name("ship.obj"), "ship.3d");
  EXPECT_EQ(converted_model_name("my.ship.GLB"), "my.ship.3d");
  EXPECT_EQ(converted_model_name("noext"), "noext.3d");
}

class PutOnDrive : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("korv-drop-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Any directory left from an earlier run is removed first, so each test starts empty.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path dir_;
};

TEST_F(PutOnDrive, writes_and_replaces_leaving_no_temporary_file) {
  const std::string first = "1 0 0 0 0\n";
  const std::string second = "2\n";
  std::string error;
  ASSERT_TRUE(put_on_drive(dir_.string(), "cube.3d", reinterpret_cast<const std::uint8_t*>(first.data()), first.size(), error));
  ASSERT_TRUE(put_on_drive(dir_.string(), "cube.3d", reinterpret_cast<const std::uint8_t*>(second.data()), second.size(), error));
  EXPECT_EQ(read("cube.3d"), second);
  // A single entry means the replacing write left no temporary file next to the model.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

TEST_F(PutOnDrive, empty_file) {
  std::string error;
  // Null data with length 0 still creates an empty file.
  ASSERT_TRUE(put_on_drive(dir_.string(), "empty.3d", nullptr, 0, error));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "empty.3d"));
  EXPECT_EQ(std::filesystem::file_size(dir_ / "empty.3d"), 0u);
}

TEST_F(PutOnDrive, missing_drive_says_so) {
  std::string error;
  const std::uint8_t byte = '1';
  // A target directory that does not exist makes the write fail, and the error names the file.
  EXPECT_FALSE(put_on_drive((dir_ / "gone").string(), "cube.3d", &byte, 1, error));
  EXPECT_NE(error.find("cube.3d"), std::string::npos);
}

}  // namespace
}  // namespace host::web
