// Model files that cannot be used, through the real program: the blank
// screen with the error line and "  Press any key...", then the options
// screen with an empty FILE box.
#include <gtest/gtest.h>

#include <string>

#include "e2e/cli_run.h"
#include "support/test_support.h"

namespace {

using e2e::golden_path;
using e2e::ScratchDir;
using testing_support::matches_golden_text;

struct FailCase {
  const char* name;
  const char* file_text;  // written as the model file; null: no file at all
  const char* error_line;
};

class LoaderFails : public ::testing::TestWithParam<FailCase> {};

TEST_P(LoaderFails, shows_the_error_and_forgets_the_name) {
  const FailCase& c = GetParam();
  ScratchDir dir;
  if (c.file_text) dir.write("model.3d", c.file_text);
  testing_support::ProcessResult run = e2e::run_script(dir, "loader_fails.txt", {"model.3d"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.err, std::string(c.error_line) + e2e::kScriptEnded);
  EXPECT_EQ(run.out, "");
  std::string prefix = std::string("loader_") + c.name;
  EXPECT_TRUE(matches_golden_text(golden_path(prefix + "_failure.txt"), dir.read("failure.txt")));
  EXPECT_TRUE(matches_golden_text(golden_path("loader_back.txt"), dir.read("back.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    loader_e2e, LoaderFails,
    ::testing::Values(FailCase{"missing", nullptr, "File error: No such file or directory\n"},
                      FailCase{"bad_index", "3\n0 0 0\n1 0 0\n0 1 0\n4\n1 0\n2 9\n3 9\n4 9\n",
                               "File error: line 9: stroke 4 uses vertex 4, but the vertices are 1 to 3\n"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// The converter's message for a mesh file starts behind "LOADING..." as
// the program prints it; the teletype broke it mid-word at the line's end.
// On the screen it breaks between words and goes on from column 1; the
// terminal's copy is the line as it is.
TEST(loader_e2e, a_long_converter_message_breaks_between_words) {
  ScratchDir dir;
  dir.write("model.gltf",
            R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
            R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"mode":4}]}],)"
            R"("buffers":[{"uri":"the-buffer-this-model-needs-is-not-here.bin","byteLength":36}],)"
            R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36}],)"
            R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}]})");
  testing_support::ProcessResult run = e2e::run_script(dir, "loader_fails.txt", {"model.gltf"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(run.err,
            std::string("File error: refers to a file that is missing: the-buffer-this-model-needs-is-not-here.bin\n") +
                e2e::kScriptEnded);
  EXPECT_TRUE(matches_golden_text(golden_path("loader_long_message_failure.txt"), dir.read("failure.txt")));
}

TEST(loader_e2e, too_large_for_the_arena_is_out_of_memory) {
  ScratchDir dir;
  dir.write("model.3d", "4701\n");
  testing_support::ProcessResult run = e2e::run_script(dir, "loader_fails.txt", {"model.3d"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "OUT OF MEMORY\n");
  EXPECT_EQ(run.err, "");
}

}  // namespace
