// Arbitrary bytes as a mesh file of the format the first byte picks, read by
// Assimp from memory and converted.  Whatever the bytes, the conversion
// ends with a model that fits the default arena or with a message, and
// never crashes or hangs.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "convert/convert.h"

namespace {

// PLY, OFF and glTF are left out: Assimp 5.2's PLY reader can loop without
// end on a damaged header, its OFF reader reads through face indices it
// never checks, and its glTF readers follow null pointers in damaged files
// (this target found each).  Those are Assimp's to mend; the converter reads
// every file in a child process, so a user gets a message, and the headers
// of OFF, PLY and GLB files and glTF graphs and accessors are checked before
// any reader runs (tested on their own by declared_counts_fuzz).  The first
// byte picks one of these.
constexpr const char* kHints[] = {"obj", "stl", "3ds", "dae"};

// When the hinted reader refuses the bytes, Assimp offers them to every
// reader whose signature test accepts them, so leaving a hint out is not
// enough.  The two tests, as Assimp makes them: the token anywhere in the
// first `window` bytes, with case and NULs ignored.
bool signature_found(const uint8_t* data, size_t size, std::string_view token, size_t window) {
  std::string head;
  for (size_t i = 0; i < std::min(size, window); ++i)
    if (data[i] != 0) head += static_cast<char>(std::tolower(data[i]));
  return head.find(token) != std::string::npos;
}

// A glTF file is claimed by its JSON, whose "asset" it must have, or by the
// binary form's magic.
bool read_by_a_left_out_reader(const uint8_t* data, size_t size) {
  return signature_found(data, size, "ply", 200) || signature_found(data, size, "off", 3) ||
         signature_found(data, size, "gltf", 4) || signature_found(data, size, "\"asset\"", size);
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "convert_file_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

// Assimp's importers leak a little on some damaged files (the glTF reader,
// for one); that is Assimp's to mend.  Leaks of our own code still count.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || read_by_a_left_out_reader(data + 1, size - 1)) return 0;
  const std::string hint = kHints[data[0] % std::size(kHints)];
  std::string error;
  auto conversion = convert::convert_memory(data + 1, size - 1, hint, convert::ConvertOptions{}, error);
  if (!conversion) {
    if (error.empty() || error.find('\n') != std::string::npos) fail("a failure without a one-line message");
    return 0;
  }
  if (conversion->bytes > convert::default_arena_bytes()) fail("the model does not fit the arena");
  std::istringstream in(conversion->text);
  long n = -1;
  in >> n;
  if (n < 0 || n > 32767) fail("a vertex count outside 16 bits");
  return 0;
}
