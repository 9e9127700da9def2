// Arbitrary bytes under the name the first byte picks, through the checks
// made before any reader runs: OFF, PLY and STL headers, GLB chunks, glTF
// node graphs and accessors, Collada instanced nodes.  Whatever the bytes,
// the checks end quickly without reading out of bounds, and a refusal is one
// line.  (They run on every file a user opens, before Assimp does.)
// fuzz-options: -max_len=16384
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "convert/convert.h"

namespace {

constexpr const char* kExtensions[] = {"off", "ply", "stl", "glb", "gltf", "dae", "obj", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // A copy of exactly the bytes, so that a read past them is caught.
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto problem = convert::check_declared_counts(bytes, kExtensions[data[0] % std::size(kExtensions)]);
  if (problem && (problem->empty() || problem->find('\n') != std::string::npos)) {
    std::fprintf(stderr, "declared_counts_fuzz: a refusal that is not one line\n");
    std::abort();
  }
  return 0;
}
