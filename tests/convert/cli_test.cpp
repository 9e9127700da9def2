// korvantise-convert's command line: what fails, with which status and
// message, and that a failure leaves no output file behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert/fixtures.h"
#include "convert/run_support.h"

namespace {

using e2e::ScratchDir;

// One run of the converter that must fail. It lists the files seeded into the scratch directory,
// the arguments, and the exit status and complete standard error the run must give.
struct FailCase {
  const char* name;
  // These are written in order before the run. Their names are the whole directory listing
  // expected afterwards, and their bytes must be unchanged.
  std::vector<std::pair<std::string, std::string>> files;  // written first
  std::vector<std::string> args;
  // 1 for a failure met while reading or writing. 2 for a usage error, whose message also ends
  // with the kTry hint.
  int status;
  std::string message;  // the whole of standard error
};

// Each FailCase becomes its own test, named by its name field through the lambda at the end of
// INSTANTIATE_TEST_SUITE_P.
class ConvertFails : public ::testing::TestWithParam<FailCase> {};

TEST_P(ConvertFails, says_why_and_leaves_no_output) {
  const FailCase& c = GetParam();
  ScratchDir dir;
  // The seeded names, sorted so they can be compared with the listing files_in gives after the
  // run.
  std::vector<std::string> before;
  for (const auto& [name, text] : c.files) {
    dir.write(name, text);
    before.push_back(name);
  }
  std::sort(before.begin(), before.end());
  // The scratch directory's path is passed along with the arguments, so relative names such as
  // "none.obj" or "." name entries in that directory.
  testing_support::ProcessResult run = convert_test::run_converter(c.args, dir.path.string());
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, c.message);
  // A failing run prints nothing to standard output. Everything it says is on standard error.
  EXPECT_EQ(run.out, "");
  // Exactly the seeded names must remain. A failure may leave neither the output nor any other new
  // file behind.
  EXPECT_EQ(convert_test::files_in(dir), before);
  // Seeded files must keep their bytes, including an output that already exists, such as out.3d
  // holding "keep me" in output_exists.
  for (const auto& [name, text] : c.files) EXPECT_EQ(dir.read(name), text) << name;
}

// A valid box model, used by the cases where the failure comes from the arguments or the output
// rather than from the input.
const std::string kBox = fixtures::obj(fixtures::box_of_quads());
// A binary STL has 84 bytes before its triangles, then 50 bytes per triangle. Keeping 84 + 50 * 3
// = 234 bytes leaves 3 of the box's 12 triangles, the numbers the truncated_binary_stl message
// gives.
const std::string kTruncatedStl = fixtures::stl_binary(fixtures::box_of_quads()).substr(0, 84 + 50 * 3);
const std::string kPly = fixtures::ply_ascii(fixtures::box_of_quads());
// Dropping the last 4 bytes cuts the final face line, so 5 of the 6 declared faces remain.
const std::string kTruncatedPly = kPly.substr(0, kPly.size() - 4);
// This hint ends every message whose status is 2.
const std::string kTry = "Try 'korvantise-convert --help'.\n";

// In faces_of_one_point, all three corners share a position, so there is no edge to draw. In
// not_finite, 1e39 lies beyond the float range. In spaced_value_taken_as_given, "--crease box.obj"
// consumes the input name as the angle. In option_is_no_value, "--force" is not accepted as the
// value of --up. A --memory of 60000 is within range but too small to start the viewer, while
// 600000 is past 589824.
INSTANTIATE_TEST_SUITE_P(
    cli, ConvertFails,
    ::testing::Values(
        FailCase{"missing_input", {}, {"none.obj", "out.3d"}, 1,
                 "korvantise-convert: none.obj: No such file or directory\n"},
        FailCase{"input_is_a_directory", {}, {".", "out.3d"}, 1, "korvantise-convert: .: is a directory\n"},
        FailCase{"unknown_format", {{"notes.txt", "just some words\n"}}, {"notes.txt", "out.3d"}, 1,
                 "korvantise-convert: notes.txt: not a mesh format the converter reads\n"},
        FailCase{"model_file_already", {{"cube.3d", "1\n0 0 0\n0\n"}}, {"cube.3d", "out.3d"}, 1,
                 "korvantise-convert: cube.3d: is a model file already; the viewer reads it as it is\n"},
        FailCase{"no_geometry", {{"empty.obj", "# nothing but a comment, long enough to be read\n"}},
                 {"empty.obj", "out.3d"}, 1, "korvantise-convert: nothing to draw in empty.obj\n"},
        FailCase{"faces_of_one_point", {{"flat.obj", "v 1 1 1\nv 1 1 1\nf 1 2 1\n"}}, {"flat.obj", "out.3d"}, 1,
                 "korvantise-convert: nothing to draw in flat.obj\n"},
        FailCase{"index_out_of_range", {{"bad.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n"}}, {"bad.obj", "out.3d"},
                 1, "korvantise-convert: bad.obj: OBJ: vertex index out of range\n"},
        FailCase{"truncated_binary_stl", {{"cut.stl", kTruncatedStl}}, {"cut.stl", "out.3d"}, 1,
                 "korvantise-convert: cut.stl: truncated: declares 12 triangles and its 234 bytes hold 3\n"},
        FailCase{"truncated_ascii_ply", {{"cut.ply", kTruncatedPly}}, {"cut.ply", "out.3d"}, 1,
                 "korvantise-convert: cut.ply: truncated: declares 6 'face' elements and holds 5\n"},
        FailCase{"not_finite", {{"inf.obj", "v 1e39 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"}}, {"inf.obj", "out.3d"}, 1,
                 "korvantise-convert: inf.obj: a vertex coordinate is not a finite number\n"},
        FailCase{"output_exists", {{"box.obj", kBox}, {"out.3d", "keep me\n"}}, {"box.obj", "out.3d"}, 1,
                 "korvantise-convert: out.3d: exists; --force overwrites it\n"},
        FailCase{"output_is_the_input", {{"box.obj", kBox}}, {"--force", "box.obj", "box.obj"}, 1,
                 "korvantise-convert: box.obj: is the input file\n"},
        FailCase{"output_directory_missing", {{"box.obj", kBox}}, {"box.obj", "no/out.3d"}, 1,
                 "korvantise-convert: no/out.3d: cannot write: No such file or directory\n"},
        FailCase{"no_arguments", {}, {}, 2, "korvantise-convert: needs an INPUT and an OUTPUT file\n" + kTry},
        FailCase{"three_files", {{"box.obj", kBox}}, {"box.obj", "a.3d", "b.3d"}, 2,
                 "korvantise-convert: too many files\n" + kTry},
        FailCase{"unknown_option", {{"box.obj", kBox}}, {"--colour=3", "box.obj", "a.3d"}, 2,
                 "korvantise-convert: unknown option '--colour'\n" + kTry},
        FailCase{"color_zero", {{"box.obj", kBox}}, {"--color=0", "box.obj", "a.3d"}, 2,
                 "korvantise-convert: --color needs a colour number from 1 to 15, not '0'\n" + kTry},
        FailCase{"color_sixteen", {{"box.obj", kBox}}, {"--color=16", "box.obj", "a.3d"}, 2,
                 "korvantise-convert: --color needs a colour number from 1 to 15, not '16'\n" + kTry},
        FailCase{"crease_too_wide", {{"box.obj", kBox}}, {"--crease=181", "box.obj", "a.3d"}, 2,
                 "korvantise-convert: --crease needs an angle from 0 to 180 degrees, not '181'\n" + kTry},
        FailCase{"crease_without_value", {{"box.obj", kBox}}, {"box.obj", "a.3d", "--crease"}, 2,
                 "korvantise-convert: --crease needs a value: --crease VALUE or --crease=VALUE\n" + kTry},
        FailCase{"spaced_value_taken_as_given", {{"box.obj", kBox}}, {"--crease", "box.obj", "a.3d"}, 2,
                 "korvantise-convert: --crease needs an angle from 0 to 180 degrees, not 'box.obj'\n" + kTry},
        FailCase{"option_is_no_value", {{"box.obj", kBox}}, {"--up", "--force", "box.obj", "a.3d"}, 2,
                 "korvantise-convert: --up needs a value: --up VALUE or --up=VALUE\n" + kTry},
        FailCase{"memory_too_small_to_start", {{"box.obj", kBox}}, {"--memory=60000", "box.obj", "a.3d"}, 2,
                 "korvantise-convert: the viewer cannot start with --memory=60000: too little memory\n" + kTry},
        FailCase{"memory_too_large", {{"box.obj", kBox}}, {"--memory=600000", "box.obj", "a.3d"}, 2,
                 "korvantise-convert: --memory needs a byte count from 0 to 589824, not '600000'\n" + kTry}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// --force replaces an existing box.3d. The summary reports the box's 8 corners and 12 edges, and
// the 148 bytes the model takes of 56,400.
TEST(cli, force_replaces_an_existing_output_and_says_what_was_done) {
  ScratchDir dir;
  dir.write("box.obj", fixtures::obj(fixtures::box_of_quads()));
  dir.write("box.3d", "old\n");
  // Owner read and write only. The final check shows the replacement kept this mode.
  std::filesystem::permissions(dir.path / "box.3d", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  testing_support::ProcessResult run = convert_test::run_converter({"--force", "box.obj", "box.3d"}, dir.path.string());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "box.obj (y up, +z front): 8 vertices, 12 edges -> 8 vertices, 12 edges in 4 pen strokes; 148 of 56,400 bytes\n");
  // Only the two names remain, so no temporary file is left beside the output.
  EXPECT_EQ(convert_test::files_in(dir), (std::vector<std::string>{"box.3d", "box.obj"}));
  // Reading the model back gives one segment for each of the box's 12 edges.
  EXPECT_EQ(fixtures::read_model(dir.read("box.3d")).segments.size(), 12u);
  EXPECT_EQ(std::filesystem::status(dir.path / "box.3d").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A rename would turn any of these into a plain file (as root, /dev/null
// or, through a link, /dev/stdout itself); only a regular file is written
// over, and a link is neither written through nor replaced.
TEST(cli, force_replaces_only_a_regular_file) {
  // Describes how to create a non-regular "out", the message the refusal gives, and the type "out"
  // must still have afterwards.
  struct Case {
    const char* name;
    void (*make)(const ScratchDir&);
    const char* message;
    // For link_to_device, the type is checked through the link, so "character" shows /dev/null was
    // untouched. For link_to_stdout, the link itself is checked, because its target depends on
    // where this test's output goes.
    std::filesystem::file_type stays;
  };
  const Case cases[] = {
      {"fifo", [](const ScratchDir& d) { ASSERT_EQ(::mkfifo(d.file("out").c_str(), 0600), 0); },
       "is not a regular file", std::filesystem::file_type::fifo},
      {"link_to_device", [](const ScratchDir& d) { std::filesystem::create_symlink("/dev/null", d.path / "out"); },
       "is a symbolic link", std::filesystem::file_type::character},
      {"link_to_stdout", [](const ScratchDir& d) { std::filesystem::create_symlink("/proc/self/fd/1", d.path / "out"); },
       "is a symbolic link", std::filesystem::file_type::symlink},
      {"directory", [](const ScratchDir& d) { std::filesystem::create_directory(d.path / "out"); },
       "is a directory", std::filesystem::file_type::directory},
  };
  // Each case gets a fresh directory, so one case's "out" cannot affect the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.write("box.obj", kBox);
    c.make(dir);
    // --force is given so that the refusal comes from the kind of file, not from the rule that an
    // existing output needs --force.
    testing_support::ProcessResult run = convert_test::run_converter({"--force", "box.obj", "out"}, dir.path.string());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("korvantise-convert: out: ") + c.message + "\n");
    // symlink_status does not follow the link, so only the stdout case is checked as a link.
    const bool link = c.stays == std::filesystem::file_type::symlink;
    EXPECT_EQ((link ? std::filesystem::symlink_status(dir.path / "out") : std::filesystem::status(dir.path / "out")).type(),
              c.stays);
    // The input and "out" are still the only entries, so nothing was renamed over "out" or left
    // beside it.
    EXPECT_EQ(convert_test::files_in(dir), (std::vector<std::string>{"box.obj", "out"}));
  }
}

// What is not a mesh file, or a name near the system's limit, is said
// plainly: no wait on a FIFO, no "No such file" for a link loop, no "File
// name too long" from a temporary name longer than the output's.
TEST(cli, inputs_and_outputs_at_the_edges_get_plain_answers) {
  struct Case {
    const char* name;
    void (*make)(const ScratchDir&);
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // 250 letters plus ".3d" make 253 bytes, just under the usual 255-byte limit for one name.
  const std::string long_name = std::string(250, 'n') + ".3d";
  const Case cases[] = {
      {"fifo", [](const ScratchDir& d) { ASSERT_EQ(::mkfifo(d.file("in.obj").c_str(), 0600), 0); },
       {"in.obj", "out.3d"}, 1, "korvantise-convert: in.obj: is not a regular file\n"},
      {"link_loop", [](const ScratchDir& d) { std::filesystem::create_symlink("loop.obj", d.path / "loop.obj"); },
       {"loop.obj", "out.3d"}, 1, "korvantise-convert: loop.obj: Too many levels of symbolic links\n"},
      {"long_output_name", [](const ScratchDir& d) { d.write("box.obj", kBox); }, {"box.obj", long_name}, 0,
       "box.obj (y up, +z front): 8 vertices, 12 edges -> 8 vertices, 12 edges in 4 pen strokes; 148 of 56,400 bytes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    c.make(dir);
    testing_support::ProcessResult run = convert_test::run_converter(c.args, dir.path.string());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.message);
    // Whether the run succeeded or failed, no temporary file with the ".korv-" prefix may remain.
    for (const std::string& name : convert_test::files_in(dir)) EXPECT_FALSE(name.starts_with(".korv-")) << name;
  }
}

// "--name VALUE" as GNU programs take it, a value starting with '-' where
// it is an axis or a number, makes the same model as "--name=VALUE".
TEST(cli, spaced_values_convert_as_equals_values_do) {
  ScratchDir dir;
  dir.write("box.obj", kBox);
  // Both forms carry the same values. The spaced form passes "-z", which begins with '-' yet must
  // be taken as the value of --up. The outputs get different names so they can be compared.
  const std::vector<std::vector<std::string>> forms = {
      {"--up=-z", "--front=+x", "--crease=20.5", "--color=4", "--memory=400000", "box.obj", "eq.3d"},
      {"--up", "-z", "--front", "+x", "--crease", "20.5", "--color", "4", "--memory", "400000", "box.obj", "sp.3d"}};
  for (const std::vector<std::string>& args : forms) {
    testing_support::ProcessResult run = convert_test::run_converter(args, dir.path.string());
    // Stops here on failure, so that a missing output is never read.
    ASSERT_EQ(run.status, 0) << run.err;
    // The summary names the axes chosen, so this shows both forms parsed --up and --front alike.
    EXPECT_NE(run.err.find("(-z up, +x front)"), std::string::npos) << run.err;
  }
  // Both spellings must produce byte-identical models.
  EXPECT_EQ(dir.read("eq.3d"), dir.read("sp.3d"));
}

TEST(cli, help_and_version_go_to_standard_output) {
  ScratchDir dir;
  testing_support::ProcessResult help = convert_test::run_converter({"--help"}, dir.path.string());
  EXPECT_EQ(help.status, 0);
  // The help text must match a golden file from the source tree exactly.
  EXPECT_TRUE(testing_support::matches_golden_text(
      testing_support::source_path("tests/convert/golden/korvantise-convert_help.txt"), help.out));
  EXPECT_EQ(help.err, "");
  testing_support::ProcessResult version = convert_test::run_converter({"--version"}, dir.path.string());
  EXPECT_EQ(version.status, 0);
  // The version is printed as the program name, KORV_VERSION and a newline, on standard output.
  EXPECT_EQ(version.out, std::string("korvantise-convert ") + KORV_VERSION + "\n");
}

}  // namespace
