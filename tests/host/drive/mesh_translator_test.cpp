// The host's translator of mesh files: which names it takes, the model text
// it gives, and that an unchanged file is not converted again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "convert/files/converter.h"
#include "host/drive/mesh_translator.h"
#include "platform/machine/machine.h"

namespace {

// kTriangleObj has three vertices and one face with 1-based indices; kSquareObj has four vertices
// and one four-sided face, is longer, and its model text differs from the triangle's.
const char kTriangleObj[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
const char kSquareObj[] = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";

// Each test gets its own scratch directory, named from the run's random seed and the current
// test's name, and everything in it is removed when the object goes out of scope.
struct TempDir {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("korv-translator-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDir() { std::filesystem::create_directories(path); }
  ~TempDir() { std::filesystem::remove_all(path); }
  // The temporary stream is closed at the end of the statement, so the file is complete before its
  // path is returned; writing the same name again replaces its contents.
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
    return (path / name).string();
  }
};

// The accepted names show that matching uses the last extension and ignores case ("TEAPOT.OBJ",
// "a.b.obj"); the program's own ".3d", an extension with no stem (".obj"), a bare "obj" and
// "teapot.obj.bak" are all refused.
TEST(mesh_translator, takes_mesh_names_but_never_model_files) {
  host::MeshTranslator translator(platform::kDefaultDosFreeBytes);
  for (const char* name : {"teapot.obj", "TEAPOT.OBJ", "part.stl", "scan.ply", "shape.off", "scene.gltf", "scene.glb",
                           "room.3ds", "robot.dae", "rig.fbx", "a.b.obj"})
    EXPECT_TRUE(translator.translates(name)) << name;
  for (const char* name : {"cube.3d", "CUBE.3D", "notes.txt", "obj", ".obj", "teapot.obj.bak", "readme", "data.xml", "walk.bvh"})
    EXPECT_FALSE(translator.translates(name)) << name;
}

// conversions() counts real conversions: the second call on the unchanged file returns the kept
// text and the count stays at 1.
TEST(mesh_translator, gives_the_converters_model_and_converts_only_when_the_file_changes) {
  TempDir dir;
  const std::string path = dir.write("shape.obj", kTriangleObj);
  host::MeshTranslator translator(platform::kDefaultDosFreeBytes);
  std::string error;
  std::optional<std::string> first = translator.translate(path, error);
  ASSERT_TRUE(first) << error;
  // With default options {}, the converter's own text is the reference, so the translator must use
  // the same defaults until set_options is called.
  std::optional<convert::Conversion> expected = convert::convert_file(path, {}, error);
  ASSERT_TRUE(expected);
  EXPECT_EQ(*first, expected->text);
  EXPECT_EQ(translator.translate(path, error), first);
  EXPECT_EQ(translator.conversions(), 1);

  // The square is longer than the triangle, so the file's size changes as well as its contents,
  // and the next translate converts again.
  dir.write("shape.obj", kSquareObj);
  std::optional<std::string> second = translator.translate(path, error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(translator.conversions(), 2);
  EXPECT_NE(*second, *first);
}

// The options take part in reuse: after set_options the same file is converted a second time, and
// a repeat with those options reuses that result, so the count stays at 2.
TEST(mesh_translator, converts_again_with_other_options) {
  TempDir dir;
  const std::string path = dir.write("shape.obj", kTriangleObj);
  host::MeshTranslator translator(platform::kDefaultDosFreeBytes);
  std::string error;
  std::optional<std::string> plain = translator.translate(path, error);
  convert::ConvertOptions upright;
  upright.frame.up = convert::Direction{convert::Axis::z, 1};
  translator.set_options(upright);
  std::optional<std::string> turned = translator.translate(path, error);
  ASSERT_TRUE(plain && turned) << error;
  EXPECT_EQ(translator.conversions(), 2);
  EXPECT_NE(*turned, *plain);
  EXPECT_EQ(translator.translate(path, error), turned);
  EXPECT_EQ(translator.conversions(), 2);
}

// Another mesh of the same size, given the same modification time: by a new
// file renamed over it, or written in place a moment later.
TEST(mesh_translator, a_same_sized_file_with_the_same_time_is_converted_again) {
  // This has the same byte length as kTriangleObj (the static_assert checks it), so the file's
  // size cannot tell the two apart.
  const char kLargerTriangleObj[] = "v 0 0 0\nv 2 0 0\nv 0 2 0\nf 1 2 3\n";
  static_assert(sizeof kLargerTriangleObj == sizeof kTriangleObj);
  for (const bool renamed : {true, false}) {
    SCOPED_TRACE(renamed ? "renamed over" : "written in place");
    TempDir dir;
    const std::string path = dir.write("shape.obj", kTriangleObj);
    const auto time = std::filesystem::last_write_time(path);
    host::MeshTranslator translator(platform::kDefaultDosFreeBytes);
    std::string error;
    const std::optional<std::string> first = translator.translate(path, error);
    ASSERT_TRUE(first) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the clock of status changes is coarse
    if (renamed) {
      std::filesystem::rename(dir.write("new.obj", kLargerTriangleObj), path);
    } else {
      dir.write("shape.obj", kLargerTriangleObj);
    }
    // Putting back the first modification time leaves size and time as they were; a second
    // conversion is still expected, so the translator must look at more than those two values.
    std::filesystem::last_write_time(path, time);
    const std::optional<std::string> second = translator.translate(path, error);
    ASSERT_TRUE(second) << error;
    EXPECT_NE(*second, *first);
    EXPECT_EQ(translator.conversions(), 2);
  }
}

TEST(mesh_translator, says_why_a_file_cannot_be_translated) {
  TempDir dir;
  host::MeshTranslator translator(platform::kDefaultDosFreeBytes);
  std::string error;
  // Its face uses vertices 2 and 3 while only one vertex exists; the converter's message comes
  // back in error, and a missing file gives the system's message.
  EXPECT_FALSE(translator.translate(dir.write("bad.obj", "v 0 0 0\nf 1 2 3\n"), error));
  EXPECT_EQ(error, "OBJ: vertex index out of range");
  EXPECT_FALSE(translator.translate((dir.path / "gone.obj").string(), error));
  EXPECT_EQ(error, "No such file or directory");
}

// A failure is not kept: it may be the machine's (a reader stopped while the
// system was suspended) rather than the file's, so each open tries again,
// and the file fixed opens.
TEST(mesh_translator, a_failed_conversion_is_tried_again_at_the_next_open) {
  TempDir dir;
  const std::string path = dir.write("shape.obj", "v 0 0 0\nf 1 2 3\n");
  host::MeshTranslator translator(platform::kDefaultDosFreeBytes);
  // Each failing open adds one to conversions(), so after open n the count is n, which shows the
  // failure was not kept.
  for (int open = 1; open <= 2; ++open) {
    std::string error;
    EXPECT_FALSE(translator.translate(path, error));
    EXPECT_EQ(error, "OBJ: vertex index out of range");
    EXPECT_EQ(translator.conversions(), open);
  }
  // Once the contents are valid, the third attempt succeeds.
  dir.write("shape.obj", kTriangleObj);
  std::string error;
  EXPECT_TRUE(translator.translate(path, error)) << error;
  EXPECT_EQ(translator.conversions(), 3);
}

}  // namespace
