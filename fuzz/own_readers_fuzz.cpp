// Arbitrary bytes as an STL, PLY or OBJ file (the first byte picks which)
// through the converter's own readers and the conversion after them, as the
// page and the desktop's reading child run them.  Whatever the bytes, they
// end quickly without reading out of bounds, and either leave the file to
// Assimp (no message), make a model file, or refuse it in one line.
// fuzz-options: -max_len=16384
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "convert/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // A copy of exactly the bytes, so that a read past them is caught.
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  convert::ConvertOptions options;
  // A small arena now and then, so that small files are clustered as they are read too.
  if (data[0] & 2) options.arena_bytes = 2048;
  std::string error;
  const char* name = data[0] & 4 ? "m.obj" : data[0] & 1 ? "m.ply" : "m.stl";
  const auto conversion = convert::convert_own_format(bytes, name, options, error);
  if (!conversion && error.find('\n') != std::string::npos) {
    std::fprintf(stderr, "own_readers_fuzz: a refusal that is not one line\n");
    std::abort();
  }
  if (conversion && !error.empty()) {
    std::fprintf(stderr, "own_readers_fuzz: a model file with a message\n");
    std::abort();
  }
  return 0;
}
