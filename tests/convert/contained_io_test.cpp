// A glTF reads its buffers only from its own directory and below: a URI that
// is absolute, climbs out or leads out through a link is refused, named.
#include "convert/contained_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "convert/converter.h"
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    ScratchDir dir;
    dir.write("secret.bin", triangle_buffer());
    dir.write("model/tri.bin", triangle_buffer());
    dir.write("model/parts/tri.bin", triangle_buffer());
    std::filesystem::create_symlink("../secret.bin", dir.path / "model" / "out.bin");
    std::string uri = c.uri;
    std::string expected = c.error;
    for (std::string* text : {&uri, &expected}) {
      if (const size_t at = text->find("ROOT"); at != std::string::npos) text->replace(at, 4, dir.path.string());
    }
    dir.write("model/tri.gltf", triangle_gltf(uri));
    std::string error;
    const auto conversion = convert::convert_file(dir.file("model/tri.gltf"), {}, error);
    EXPECT_EQ(conversion.has_value(), expected.empty());
    EXPECT_EQ(error, expected);
  }
}

}  // namespace
