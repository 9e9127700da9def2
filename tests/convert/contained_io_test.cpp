// A model reads the files it names only from its own directory and below,
// only regular files, never through a hidden name or a file:// URI: a name
// that is refused is quoted as the model wrote it, escaped for the
// terminal, and whether a name outside exists is never told.
#include "convert/files/contained_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "convert/files/converter.h"
#include "convert/fixtures.h"
#include "convert/run_support.h"

namespace {

using e2e::ScratchDir;

// One triangle whose positions are in the buffer at `uri`.
std::string triangle_gltf(const std::string& uri) {
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
         R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"mode":4}]}],)"
         R"("buffers":[{"uri":")" + uri + R"(","byteLength":36}],)"
         R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36}],)"
         R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}]})";
}

std::string triangle_buffer() {
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  return std::string(reinterpret_cast<const char*>(positions), sizeof positions);
}

TEST(contained_io, a_gltf_reads_buffers_only_inside_its_directory) {
  struct Case {
    std::string uri;  // "ROOT" stands for the scratch directory
    std::string error;  // empty: converts
  };
  const Case cases[] = {
      {"tri.bin", ""},
      {"parts/tri.bin", ""},
      {"parts/../tri.bin", ""},
      {"../secret.bin", "refers to a file outside its directory: ../secret.bin"},
      {"parts/../../secret.bin", "refers to a file outside its directory: parts/../../secret.bin"},
      {"ROOT/secret.bin", "refers to a file outside its directory: ROOT/secret.bin"},
      {"out.bin", "refers to a file outside its directory: out.bin"},  // a link to ../secret.bin
      {"../absent.bin", "refers to a file outside its directory: ../absent.bin"},
      {"ROOT/absent.bin", "refers to a file outside its directory: ROOT/absent.bin"},
      // Only missing, and not said to be outside.
      {"gone.bin", "refers to a file that is missing: gone.bin"},
      {"parts/gone.bin", "refers to a file that is missing: parts/gone.bin"},
      // Named as the file names them, not as Assimp rewrites them.
      {"file:///tri.bin", "refers to a file by a file:// URI, which is not followed: file:///tri.bin"},
      {"file://tri.bin", "refers to a file by a file:// URI, which is not followed: file://tri.bin"},
      {"%2e%2e/secret.bin", "refers to a file outside its directory: %2e%2e/secret.bin"},
      {"..%2fsecret.bin", "refers to a file outside its directory: ..%2fsecret.bin"},
      {"", "refers to a file by an empty name"},
      // A glTF saved in a home folder must not read .ssh/id_rsa.
      {".ssh/id_rsa", "refers to a hidden file or directory, which is not followed: .ssh/id_rsa"},
      {"parts/.hidden.bin", "refers to a hidden file or directory, which is not followed: parts/.hidden.bin"},
      {"keys/id_rsa", "refers to a hidden file or directory, which is not followed: keys/id_rsa"},  // a link to .ssh
      {"fifo.bin", "refers to something that is not a regular file: fifo.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    ScratchDir dir;
    dir.write("secret.bin", triangle_buffer());
    dir.write("model/tri.bin", triangle_buffer());
    dir.write("model/parts/tri.bin", triangle_buffer());
    std::filesystem::create_symlink("../secret.bin", dir.path / "model" / "out.bin");
    dir.write("model/.ssh/id_rsa", triangle_buffer());
    dir.write("model/parts/.hidden.bin", triangle_buffer());
    std::filesystem::create_symlink(".ssh", dir.path / "model" / "keys");
    ASSERT_EQ(::mkfifo(dir.file("model/fifo.bin").c_str(), 0600), 0);
    std::string uri = c.uri;
    std::string expected = c.error;
    for (std::string* text : {&uri, &expected}) {
      if (const size_t at = text->find("ROOT"); at != std::string::npos) text->replace(at, 4, dir.path.string());
    }
    dir.write("model/tri.gltf", triangle_gltf(uri));
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    const auto conversion = convert::convert_file(dir.file("model/tri.gltf"), {}, error);
    EXPECT_EQ(conversion.has_value(), expected.empty());
    EXPECT_EQ(error, expected);
    // A FIFO was waited on for the whole 60 s guard.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  }
}

// An OBJ does without its material library, with one warning: an absolute
// name was refused without a word when it existed and warned about when it
// did not (a probe for any path), and its name was printed raw.
TEST(contained_io, an_obj_material_library_that_cannot_be_read_is_one_warning) {
  struct Case {
    std::string name;
    std::string warning;
  };
  const Case cases[] = {
      {"gone.mtl", "material library gone.mtl is missing"},
      {"/etc/passwd", "material library /etc/passwd lies outside the model's directory"},
      {"/nowhere/at/all.mtl", "material library /nowhere/at/all.mtl lies outside the model's directory"},
      {"../beside.mtl", "material library ../beside.mtl lies outside the model's directory"},
      {".config/x.mtl", "material library .config/x.mtl is hidden (a name starting with a dot), which is not followed"},
      {"fifo.mtl", "material library fifo.mtl is not a regular file"},
      // Retitles the terminal, clears it and sets a colour, printed raw.
      {"/tmp/\x1b]0;owned\x07\x1b[2J\xc2\x9b" "31m",
       "material library /tmp/\\x1b]0;owned\\x07\\x1b[2J\\xc2\\x9b31m lies outside the model's directory"},
  };
  ScratchDir dir;
  dir.write("beside.mtl", "newmtl red\nKd 1 0 0\n");
  dir.write("model/.config/x.mtl", "newmtl red\nKd 1 0 0\n");
  ASSERT_EQ(::mkfifo(dir.file("model/fifo.mtl").c_str(), 0600), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    dir.write("model/m.obj", "mtllib " + c.name + "\nusemtl red\n" + fixtures::obj(fixtures::box_of_quads()));
    const auto start = std::chrono::steady_clock::now();
    const testing_support::ProcessResult run =
        convert_test::run_converter({"model/m.obj", "m.3d", "--force"}, dir.path.string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
              "korvantise-convert: model/m.obj: " + c.warning + "; the model is drawn without its colours\n");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  }
}

TEST(contained_io, printable_names_escape_every_control_character) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain name.png", "plain name.png"},
      {"caf\xc3\xa9/\xe6\x9c\xa8.png", "caf\xc3\xa9/\xe6\x9c\xa8.png"},  // UTF-8 kept
      {"a\x1b[2Jb", "a\\x1b[2Jb"},
      {"tab\there\nnew\x7f", "tab\\x09here\\x0anew\\x7f"},
      {"csi\xc2\x9b" "1m", "csi\\xc2\\x9b1m"},  // C1, as UTF-8
      {"raw\x9b" "1m\xff", "raw\\x9b1m\\xff"},  // not UTF-8
      {"cut\xe6\x9c", "cut\\xe6\\x9c"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(convert::printable_name(name), shown);
}

}  // namespace
