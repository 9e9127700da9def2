// A glTF's node graph and data held against themselves before Assimp reads
// them: shared or looping nodes, and accessors (sparse ones above all) that
// reach past their buffers, are refused; whole files pass.
#include "convert/files/gltf_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/files/converter.h"
#include "convert/fixtures.h"
#include "convert/files/guarded.h"
#include "convert/run_support.h"

namespace {

using e2e::ScratchDir;

// A file as the fixtures write it, with one piece of its JSON replaced.
std::string replaced(std::string json, const std::string& from, const std::string& to) {
  const size_t at = json.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? json : json.replace(at, from.size(), to);
}

TEST(gltf_checks, whole_files_pass) {
  EXPECT_EQ(convert::check_gltf_file(fixtures::gltf(fixtures::box_of_triangles())), std::nullopt);
  EXPECT_EQ(convert::check_gltf_file(fixtures::glb(fixtures::box_of_quads())), std::nullopt);
  EXPECT_EQ(convert::check_gltf_file(fixtures::gltf_sparse(1, 1)), std::nullopt);
  // Zeros but for the sparse values.
  EXPECT_EQ(convert::check_gltf_file(replaced(fixtures::gltf_sparse(1, 1), R"("bufferView":0,)", "")), std::nullopt);
  EXPECT_EQ(convert::check_gltf_file(fixtures::gltf_shared_children(0)), std::nullopt);
  EXPECT_EQ(convert::check_gltf_file("not glTF at all"), std::nullopt);
}

TEST(gltf_checks, refuses_graphs_and_data_out_of_bounds) {
  const std::string sparse = fixtures::gltf_sparse(1, 1);
  const std::pair<std::string, std::string> cases[] = {
      {fixtures::gltf_shared_children(2), "node 3 has more than one parent (glTF allows one)"},
      {replaced(sparse, R"("nodes":[{"mesh":0}])", R"("nodes":[{"mesh":0},{"children":[2]},{"children":[1]}])"),
       "its nodes make a loop"},
      {replaced(sparse, R"("nodes":[{"mesh":0}])", R"("nodes":[{"mesh":0,"children":[0]}])"), "its nodes make a loop"},
      // glTF 1 names its nodes.
      {R"({"asset":{"version":"1.0"},"nodes":{"a":{"children":["b","c"]},"b":{"children":["c"]},"c":{}}})",
       "node 'c' has more than one parent (glTF allows one)"},
      {fixtures::gltf_sparse(3, 1), "accessor 0's sparse indices reach past their buffer view"},
      {replaced(sparse, R"("byteOffset":40,"byteLength":12)", R"("byteOffset":40,"byteLength":8)"),
       "accessor 0's sparse values reach past their buffer view"},
      {fixtures::gltf_sparse(1, 3), "accessor 0 replaces element 3 of its 3"},
      {fixtures::gltf_sparse(4, 1), "accessor 0 replaces more elements than it has"},
      {replaced(sparse, R"("componentType":5123})", R"("componentType":5126})"),
       "accessor 0's sparse indices are not of an unsigned integer type"},
      {replaced(sparse, R"("values":{"bufferView":2})", R"("values":{})"),
       "accessor 0 is sparse without a buffer view for its indices and values"},
      {replaced(sparse, R"("count":3)", R"("count":4)"), "accessor 0 reaches past its buffer view"},
      {replaced(sparse, R"("bufferView":0,"componentType":5126,"count":3)", R"("componentType":5126,"count":500000000)"),
       "accessor 0 declares 500000000 elements without data, more than any accessor with data holds"},
      {replaced(sparse, R"("type":"VEC3")", R"("type":"VEC3","byteOffset":4)"), "accessor 0 reaches past its buffer view"},
      {replaced(sparse, R"("byteOffset":0,"byteLength":36})", R"("byteOffset":0,"byteLength":36,"byteStride":16})"),
       "accessor 0 reaches past its buffer view"},
      {replaced(sparse, R"("byteOffset":40,"byteLength":12)", R"("byteOffset":44,"byteLength":12)"),
       "buffer view 2 reaches past its buffer"},
      {replaced(sparse, R"("byteLength":52)", R"("byteLength":80)"), "buffer 0 declares 80 bytes and holds 52"},
      {replaced(sparse, R"("buffer":0,"byteOffset":36)", R"("buffer":5,"byteOffset":36)"),
       "buffer view 1 names a buffer that is not there"},
      // Of a name given twice the reader takes the first.
      {replaced(sparse, R"("nodes":[{"mesh":0}])", R"("nodes":[{"children":[1,1]},{"mesh":0}],"nodes":[{"mesh":0}])"),
       "node 1 has more than one parent (glTF allows one)"},
      {"{\"asset\":{}, \"nodes\":[", "its glTF JSON cannot be read"},
  };
  for (const auto& [file, message] : cases) {
    SCOPED_TRACE(message);
    EXPECT_EQ(convert::check_gltf_file(file), message + "; the file is damaged");
  }
}

// The binary chunk of a GLB is its first buffer: a sparse index is read
// from it, as from a data URI.
TEST(gltf_checks, reads_sparse_indices_from_a_glb_binary_chunk) {
  const std::string values(8, '\0');
  const std::string json =
      R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":12}],)"
      R"("bufferViews":[{"buffer":0,"byteLength":4},{"buffer":0,"byteOffset":4,"byteLength":8}],)"
      R"("accessors":[{"componentType":5126,"count":3,"type":"SCALAR","sparse":{"count":2,)"
      R"("indices":{"bufferView":0,"componentType":5123},"values":{"bufferView":1}}}]})";
  EXPECT_EQ(convert::check_gltf(json, std::string("\x01\x00\x07\x00", 4) + values),
            "accessor 0 replaces element 7 of its 3; the file is damaged");
  EXPECT_EQ(convert::check_gltf(json, std::string("\x01\x00\x02\x00", 4) + values), std::nullopt);
  // And from a data URI long enough to be taken out before parsing: indices
  // 1 and 7 ("AQAH" is 01 00 07), then zeros.
  std::string uri_json = json;
  uri_json.replace(uri_json.find(R"({"byteLength":12})"), 17,
                   R"({"byteLength":12,"uri":"data:application/octet-stream;base64,AQAH)" + std::string(8000, 'A') + "\"}");
  EXPECT_EQ(convert::check_gltf_file(uri_json), "accessor 0 replaces element 7 of its 3; the file is damaged");
}

// Assimp read a sparse accessor's indices and values past their buffer and
// wrote the heap's bytes into the model.  A whole sparse file converts, and
// always to the same bytes; the one that reaches past is refused.
TEST(gltf_checks, a_sparse_accessor_converts_to_the_same_bytes_every_time) {
  ScratchDir dir;
  dir.write("sparse.gltf", fixtures::gltf_sparse(1, 1));
  dir.write("past.gltf", fixtures::gltf_sparse(3, 1));
  std::string error;
  const auto first = convert::convert_file_guarded(dir.file("sparse.gltf"), {}, error);
  ASSERT_TRUE(first.has_value()) << error;
  const auto second = convert::convert_file_guarded(dir.file("sparse.gltf"), {}, error);
  ASSERT_TRUE(second.has_value()) << error;
  EXPECT_EQ(first->text, second->text);
  EXPECT_NE(first->text.find("\n1 0 1\n"), std::string::npos) << "the replaced vertex, (1, 1, 0) z up\n" << first->text;
  EXPECT_FALSE(convert::convert_file_guarded(dir.file("past.gltf"), {}, error).has_value());
  EXPECT_EQ(error, "accessor 0's sparse indices reach past their buffer view; the file is damaged");
}

}  // namespace
