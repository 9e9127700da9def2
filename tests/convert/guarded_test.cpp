#include "convert/guarded.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/converter.h"
#include "convert/fixtures.h"
#include "convert/run_support.h"

namespace {

using e2e::ScratchDir;

// A damaged ASCII PLY (a NUL run in its header, a face index of 762) on
// which Assimp 5.2's reader never returns.
const std::string kLoopingPly(
    "\x70\x6c\x79\x0a\x66\x6f\x72\x6d\x61\x74\x20\x61\x73\x63\x69\x69\x20\x31\x2e\x30\x0a\x65\x6c\x65"
    "\x6d\x65\x6e\x74\x20\x76\x65\x72\x74\x65\x78\x20\x38\x0a\x70\x72\x6f\x70\x65\x72\x74\x79\x20\x66"
    "\x6c\x6f\x61\x74\x20\x78\x0a\x70\x72\x6f\x70\x65\x72\x74\x79\x20\x66\x6c\x6f\x61\x74\x20\x79\x0a"
    "\x70\x72\x6f\x70\x65\x72\x74\x79\x20\x66\x6c\x6f\x61\x74\x20\x7a\x0a\x65\x6c\x65\x6d\x65\x6e\x74"
    "\x20\x66\x61\x63\x65\x20\x36\x0a\x70\x72\x6f\x70\x65\x72\x74\x79\x20\x6c\x69\x73\x74\x20\x75\x63"
    "\x68\x61\x72\x20\x69\x6e\x74\x20\x76\x65\x72\x74\x65\x78\x5f\x69\x6e\x64\x69\x63\x65\x73\x0a\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x65\x72\x0a\x2d\x31\x20\x2d\x24\x6d\x61\x74\x2e\x67\x6c\x74\x66\x2e"
    "\x61\x6c\x0a\x2d\x31\x20\x31\x20\x2d\x31\x0a\x31\x20\x31\x20\x2d\x71\x0a\x2d\x31\x20\x2d\x31\x20"
    "\x31\x0a\x31\x20\x2d\x31\x20\x31\x0a\x2d\x31\x20\x31\x20\x31\x0a\x31\x20\x31\x20\x31\x0a\x34\x20"
    "\x30\x20\x32\x20\x33\x20\x31\x0a\x34\x20\x34\x20\x35\x20\x37\x20\x36\x0a\x34\x20\x30\x20\x31\x20"
    "\x35\x20\x34\x0a\x34\x20\x37\x36\x32\x20\x20\x20\x33\x0a\x34\x20\x30\x20\x34\x20\x36\x20\x32\x0a"
    "\x34\x20\x31\x20\x33\x20\x37\x20\x35\x0a",
    274);

TEST(guarded, a_reader_that_never_returns_is_stopped_with_a_message) {
  ScratchDir dir;
  dir.write("slow.ply", kLoopingPly);
  std::string error;
  const auto conversion = convert::convert_file_guarded((dir.path / "slow.ply").string(), {}, error, 1);
  EXPECT_FALSE(conversion.has_value());
  EXPECT_EQ(error, "still reading after 1 s; the file may be damaged");
}

// A cube's OFF whose header declares 100 million faces: Assimp's reader
// allocates all of them (1.6 GB) before it reads the first.
constexpr const char* kGreedyOff =
    "OFF\n8 100000000 0\n"
    "-1 -1 -1\n1 -1 -1\n-1 1 -1\n1 1 -1\n-1 -1 1\n1 -1 1\n-1 1 1\n1 1 1\n"
    "4 0 2 3 1\n4 4 5 7 6\n";

TEST(guarded, a_header_that_asks_for_gigabytes_fails_at_once_with_a_message) {
  if (!convert::kReadMemoryCapped) GTEST_SKIP() << "no address-space cap under AddressSanitizer";
  ScratchDir dir;
  dir.write("greedy.off", kGreedyOff);
  std::string error;
  const auto conversion =
      convert::convert_file_guarded((dir.path / "greedy.off").string(), {}, error, convert::kReadLimitSeconds, 1ull << 30);
  EXPECT_FALSE(conversion.has_value());
  EXPECT_EQ(error, "needs more memory than there is; the file may be damaged");
  EXPECT_GT(convert::read_memory_limit(), 0u);
}

TEST(guarded, a_conversion_in_the_child_equals_one_in_the_process) {
  ScratchDir dir;
  dir.write("grid.obj", fixtures::obj(fixtures::bumpy_grid(12, 9)));
  const std::string path = (dir.path / "grid.obj").string();
  std::string error;
  const auto direct = convert::convert_file(path, {}, error);
  ASSERT_TRUE(direct.has_value()) << error;
  const auto guarded = convert::convert_file_guarded(path, {}, error);
  ASSERT_TRUE(guarded.has_value()) << error;
  EXPECT_EQ(guarded->text, direct->text);
  EXPECT_EQ(convert::summary_line("grid.obj", *guarded), convert::summary_line("grid.obj", *direct));
  EXPECT_FALSE(convert::convert_file_guarded((dir.path / "none.obj").string(), {}, error).has_value());
  std::string direct_error;
  EXPECT_FALSE(convert::convert_file((dir.path / "none.obj").string(), {}, direct_error).has_value());
  EXPECT_EQ(error, direct_error);
}

}  // namespace
