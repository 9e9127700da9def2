// Headers that declare more than their file holds are refused before any
// reader allocates what they ask for, and truncated files before a lenient
// reader makes a partial model of them.  Run in the reading child, so that
// a check that lets one through costs a message, not the machine's memory.
#include "convert/files/declared_counts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "convert/fixtures.h"
#include "convert/files/guarded.h"
#include "convert/run_support.h"

namespace {

using e2e::ScratchDir;

// One file that conversion must refuse, with the exact error string expected. The
// "korvantise-convert:" prefix that the command line adds is not part of it.
struct Case {
  const char* name;
  // Several header cases use the extension of another format, to show that the check goes by the
  // file's content.
  std::string file;  // its extension picks the format
  std::string bytes;
  std::string message;
};

// gtest prints a parameter through this function, so a failure names the case instead of dumping
// its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class DeclaredCounts : public ::testing::TestWithParam<Case> {};

// The box as a whole binary STL: 84 + 12 * 50 = 684 bytes, the size the stl_binary case's message
// gives.
const std::string kBinaryStl = fixtures::stl_binary(fixtures::box_of_quads());

// A binary glTF whose JSON chunk claims almost 4 GB.
constexpr char kGreedyGlb[] = "glTF\x02\0\0\0\x1c\0\0\0\x40\x02\0\xfd" "JSON{}\0\0\0\0\0\0";

// Copies the box STL and writes `triangles` over the 4-byte count at offset 80. The body still
// holds 12 triangles, so a count of 400000000 gives "684 bytes hold 12".
std::string stl_declaring(uint32_t triangles) {
  std::string bytes = kBinaryStl;
  bytes.replace(80, 4, reinterpret_cast<const char*>(&triangles), 4);
  return bytes;
}

// A 12 by 9 grid, which gives 13 * 10 = 130 vertices and 108 faces. These are the counts the
// truncated cases expect.
const std::string kAsciiPly = fixtures::ply_ascii(fixtures::bumpy_grid(12, 9));

// One ASCII STL facet, 116 bytes long. kAsciiStl holds two of them between "solid" and "endsolid".
constexpr char kFacet[] =
    "  facet normal 0 0 1\n    outer loop\n      vertex 0 0 0\n      vertex 1 0 0\n      vertex 0 1 0\n"
    "    endloop\n  endfacet\n";
const std::string kAsciiStl = std::string("solid two\n") + kFacet + kFacet + "endsolid two\n";

// Files that hold everything they declare pass with nullopt. The format name is matched regardless
// of case, so "STL" works as well as "stl".
TEST(DeclaredCounts, whole_files_pass) {
  EXPECT_EQ(convert::check_declared_counts(kAsciiPly, "ply"), std::nullopt);
  EXPECT_EQ(convert::check_declared_counts(kAsciiStl, "STL"), std::nullopt);
  EXPECT_EQ(convert::check_declared_counts(kBinaryStl, "stl"), std::nullopt);
  EXPECT_EQ(convert::check_declared_counts(fixtures::ply_binary(fixtures::box_of_quads()), "ply"), std::nullopt);
  EXPECT_EQ(convert::check_declared_counts(fixtures::off(fixtures::box_of_quads()), "off"), std::nullopt);
}

// Runs the whole guarded conversion rather than check_declared_counts alone. The message checked
// is therefore the one a user would get.
TEST_P(DeclaredCounts, refuses_what_the_file_cannot_hold) {
  const Case& c = GetParam();
  ScratchDir dir;
  dir.write(c.file, c.bytes);
  std::string error;
  EXPECT_FALSE(convert::convert_file_guarded(dir.file(c.file), {}, error).has_value());
  EXPECT_EQ(error, c.message);
}

// A header declaring `vertices` vertices of three floats and one face. Given a count such as
// 300000000, the bytes after it cannot hold that many.
std::string ply_header(const char* format, const char* vertices) {
  return std::string("ply\nformat ") + format + " 1.0\nelement vertex " + vertices +
         "\nproperty float x\nproperty float y\nproperty float z\n"
         "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
}

// ply_cut_in_the_vertices keeps 30% of the bytes, which ends inside the vertex list with 61 of the
// 130 vertices. In stl_cut_in_a_facet, the first facet's endloop begins at byte 107. The search
// from 120 therefore finds the second facet's endloop, and cutting there leaves that facet open.
INSTANTIATE_TEST_SUITE_P(
    truncated, DeclaredCounts,
    ::testing::Values(
        Case{"ply_one_face_of_two", "cut.ply",
             "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
             "element face 2\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
             "truncated: declares 2 'face' elements and holds 1"},
        Case{"ply_cut_in_the_vertices", "cut.ply", kAsciiPly.substr(0, kAsciiPly.size() * 3 / 10),
             "truncated: declares 130 'vertex' elements and holds 61"},
        Case{"ply_cut_in_a_face", "cut.ply", kAsciiPly.substr(0, kAsciiPly.size() - 4),
             "truncated: declares 108 'face' elements and holds 107"},
        Case{"stl_cut_in_a_facet", "cut.stl", kAsciiStl.substr(0, kAsciiStl.find("endloop", 120)),
             "truncated: a facet or the solid is not closed (no endloop, endfacet or endsolid)"},
        Case{"stl_without_endsolid", "cut.stl", kAsciiStl.substr(0, kAsciiStl.find("endsolid")),
             "truncated: a facet or the solid is not closed (no endloop, endfacet or endsolid)"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// Each declared count is compared with the file's size. "OFF\n500000000 1 0\n0 0 0\n" is 4 + 14 +
// 6 = 24 bytes. The files named .stl, .obj, .glb and .gltf hold OFF or PLY text, and they are
// still judged as OFF or PLY. 4294967299 is 2^32 + 3, so a 32-bit reading of that dimension
// becomes 3.
INSTANTIATE_TEST_SUITE_P(
    header, DeclaredCounts,
    ::testing::Values(
        Case{"off_vertices", "big.off", "OFF\n500000000 1 0\n0 0 0\n",
             "declares 500000000 vertices, more than its 24 bytes can hold; the file is damaged"},
        Case{"off_under_another_name", "big.stl", "OFF\n500000000 1 0\n0 0 0\n",
             "declares 500000000 vertices, more than its 24 bytes can hold; the file is damaged"},
        Case{"ply_under_another_name", "big.obj", ply_header("ascii", "300000000") + "0 0 0\n3 0 0 0\n",
             "declares 300000000 'vertex' elements, more than its 176 bytes can hold; the file is damaged"},
        Case{"off_glued_to_its_counts_named_glb", "big.glb", "OFF300000000 300000000 0",
             "declares 300000000 vertices, more than its 24 bytes can hold; the file is damaged"},
        Case{"off_comment_glued_to_its_magic_named_gltf", "big.gltf", "OFF#x\n300000000 300000000 0\n",
             "declares 300000000 vertices, more than its 28 bytes can hold; the file is damaged"},
        Case{"off_with_normals", "big.off", "NOFF\n300000000 3 0\n",
             "declares 300000000 vertices, more than its 19 bytes can hold; the file is damaged"},
        Case{"off_with_colours_and_normals", "big.off", "CNOFF\n3 300000000 0\n0 0 0\n1 0 0\n0 1 0\n",
             "declares 300000000 faces, more than its 38 bytes can hold; the file is damaged"},
        Case{"off_of_every_prefix", "big.off", "STC4OFF 300000000 3 0\n",
             "declares 300000000 vertices, more than its 22 bytes can hold; the file is damaged"},
        Case{"off_with_a_dimension", "big.off", "nOFF 3 300000000 3 0\n",
             "declares 300000000 vertices, more than its 21 bytes can hold; the file is damaged"},
        Case{"off_with_a_dimension_that_wraps_to_three", "big.off", "nOFF 4294967299 300000000 3 0\n",
             "declares 300000000 vertices, more than its 30 bytes can hold; the file is damaged"},
        Case{"off_without_its_magic", "big.off", "300000000 300000000 0\n",
             "declares 300000000 vertices, more than its 22 bytes can hold; the file is damaged"},
        Case{"ply_with_a_line_the_reader_skips", "big.ply",
             "ply\nformat ascii 1.0\nmade_by hand\nelement vertex 400000000\nproperty float x\nend_header\n0\n",
             "declares 400000000 'vertex' elements, more than its 89 bytes can hold; the file is damaged"},
        Case{"ply_of_form_feeds_under_another_name", "big.obj",
             "PLY\fformat ascii 1.0\felement vertex 400000000\fproperty float x\fend_header\f0\f",
             "declares 400000000 'vertex' elements, more than its 76 bytes can hold; the file is damaged"},
        Case{"off_faces", "big.off",
             "OFF\n8 100000000 0\n-1 -1 -1\n1 -1 -1\n-1 1 -1\n1 1 -1\n-1 -1 1\n1 -1 1\n-1 1 1\n1 1 1\n4 0 2 3 1\n",
             "declares 100000000 faces, more than its 88 bytes can hold; the file is damaged"},
        Case{"off_counts_after_a_comment", "big.off", "OFF # a cube\n# made by hand\n300000000 6 0\n0 0 0\n",
             "declares 300000000 vertices, more than its 48 bytes can hold; the file is damaged"},
        Case{"ply_ascii", "big.ply", ply_header("ascii", "300000000") + "0 0 0\n3 0 0 0\n",
             "declares 300000000 'vertex' elements, more than its 176 bytes can hold; the file is damaged"},
        Case{"ply_binary", "big.ply", ply_header("binary_little_endian", "300000000") + std::string(12, '\0'),
             "declares 300000000 'vertex' elements, more than its 189 bytes can hold; the file is damaged"},
        Case{"glb_chunk", "big.glb", std::string(kGreedyGlb, sizeof kGreedyGlb - 1),
             "declares a first chunk of 4244636224 bytes, more than its 28 bytes can hold; the file is damaged"},
        Case{"stl_binary", "big.stl", stl_declaring(400000000),
             "truncated: declares 400000000 triangles and its 684 bytes hold 12"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// OFF and PLY files that a check by name missed (the reader being chosen by
// content), and node graphs that Assimp multiplies: each cost Assimp 3 to
// 12 GB and up to 24 s.  Refused by the converter before any reader runs:
// at once, with nothing written.  (The bound is generous; refusals take
// milliseconds.)
TEST(DeclaredCounts, hostile_files_fail_at_once_with_no_output) {
  // A sparse accessor of zeros without data: 600 bytes, 6 GB and 53 s.
  const std::string held = R"("bufferView":0,"componentType":5126,"count":3)";
  // The fixture's accessor is rewritten to drop its bufferView and declare 500000000 elements, so
  // it declares data it does not have.
  std::string zeros = fixtures::gltf_sparse(1, 1);
  zeros.replace(zeros.find(held), held.size(), R"("componentType":5126,"count":500000000)");
  // One hostile input. `message` only needs to appear somewhere in standard error, not be all of
  // it.
  struct Hostile {
    const char* file;
    std::string bytes;
    const char* message;
  };
  // None of these may reach a reader. Here big.glb is OFF text, and the .ply file has a line that
  // a PLY reader skips. dag.gltf and dag.dae share nodes 24 levels deep.
  const Hostile cases[] = {
      {"big.glb", "OFF300000000 300000000 0", "declares 300000000 vertices"},
      {"big.off", "CNOFF\n300000000 300000000 0\n", "declares 300000000 vertices"},
      {"big.ply", "ply\nformat binary_little_endian 1.0\nmade_by hand\nelement vertex 400000000\nproperty float x\n"
                  "end_header\n",
       "declares 400000000 'vertex' elements"},
      {"dag.gltf", fixtures::gltf_shared_children(24), "node 3 has more than one parent (glTF allows one)"},
      {"dag.dae", fixtures::collada_shared_instances(24), "its instanced nodes make more than 1048576 nodes"},
      {"sparse.gltf", fixtures::gltf_sparse(3, 1), "accessor 0's sparse indices reach past their buffer view"},
      {"zeros.gltf", zeros, "accessor 0 declares 500000000 elements without data"},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir dir;
    dir.write(c.file, c.bytes);
    const auto start = std::chrono::steady_clock::now();
    const testing_support::ProcessResult run = convert_test::run_converter({c.file, "out.3d"}, dir.path.string());
    // Refusals take milliseconds, so 2 s leaves a wide margin while still catching any reader that
    // starts allocating.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Only the input remains, so no out.3d and no temporary file was written.
    EXPECT_EQ(convert_test::files_in(dir), std::vector<std::string>{c.file});
  }
}

}  // namespace
