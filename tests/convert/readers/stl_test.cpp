// The converter's own STL reader against Assimp's: every file either reader
// takes gives the same model file byte for byte, and the summary's counts,
// whichever reads it; a file shaped in a way the own reader does not take
// is left to Assimp (the two then agree by construction, so those cases
// check that it was left).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "convert/core/convert_mesh.h"
#include "convert/files/converter.h"
#include "convert/files/guarded.h"
#include "convert/files/scene_reader.h"
#include "convert/fixtures.h"
#include "convert/readers/reader_support.h"
#include "convert/readers/readers.h"

namespace {

using reader_test::converted;
using reader_test::first_difference;
using reader_test::replace_all;

template <typename T>
void put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A binary STL of the shape's triangles (fanned), with its own 80-byte
// header and each facet's attribute word.
std::string binary_stl(const fixtures::Shape& shape, const std::string& header,
                       const std::function<uint16_t(size_t)>& attribute) {
  std::string out = header;
  out.resize(80, ' ');
  std::vector<std::array<uint32_t, 3>> triangles;
  for (const auto& face : shape.faces) {
    for (size_t i = 1; i + 1 < face.size(); ++i) triangles.push_back({face[0], face[i], face[i + 1]});
  }
  put(out, static_cast<uint32_t>(triangles.size()));
  for (size_t t = 0; t < triangles.size(); ++t) {
    for (int k = 0; k < 3; ++k) put(out, 0.0f);
    for (uint32_t v : triangles[t]) {
      for (float c : shape.vertices[v]) put(out, c);
    }
    put(out, attribute(t));
  }
  return out;
}

// Facet colours in five bits a channel, the top bit saying a facet has one.
uint16_t facet_color(size_t t) {
  if (t % 3 == 2) return 0;  // this facet takes the file's default colour
  return static_cast<uint16_t>(0x8000 | (t * 7 % 32) | (t * 13 % 32) << 5 | (31 - t % 32) << 10);
}

bool own_reader_takes(const std::string& bytes) {
  return convert::read_own_format(bytes, "stl", 0).has_value();
}

struct Case {
  const char* name;
  std::function<std::string()> bytes;
};

class StlReader : public testing::TestWithParam<Case> {};

TEST_P(StlReader, gives_the_model_assimp_gives) {
  const std::string bytes = GetParam().bytes();
  ASSERT_TRUE(own_reader_takes(bytes));
  const std::string own = converted(bytes, "stl", true);
  EXPECT_EQ(own.rfind("error", 0), std::string::npos) << own;
  EXPECT_EQ(first_difference(own, converted(bytes, "stl", false)), "");
}

const fixtures::Shape kBox = fixtures::box_of_quads();

INSTANTIATE_TEST_SUITE_P(
    stl, StlReader,
    testing::Values(
        Case{"ascii", [] { return fixtures::stl_ascii(kBox); }},
        Case{"binary", [] { return fixtures::stl_binary(kBox); }},
        Case{"binary_creased_grid", [] { return fixtures::stl_binary(fixtures::bumpy_grid(6, 4)); }},
        // Written as exporters write it: CRLF, tabs, indents, exponents, a name of several words.
        Case{"ascii_as_exporters_write_it",
             [] {
               std::string text = replace_all(fixtures::stl_ascii(fixtures::bumpy_grid(5, 3)), "\n", "\r\n");
               text = replace_all(text, "vertex ", "\t\tvertex\t");
               text = replace_all(text, "facet normal 0 0 0", "  facet normal 0.000000e+00 -1.5e-01 1E0");
               return replace_all(text, "solid fixture", "solid part one");
             }},
        // Numbers of many digits, where a reader that adds digits in single precision may round apart.
        Case{"ascii_long_numbers",
             [] {
               fixtures::Shape shape = fixtures::bumpy_grid(7, 5);
               for (auto& v : shape.vertices) {
                 for (float& c : v) c = c * 123.456789f + 0.000123f;
               }
               return fixtures::stl_ascii(shape);
             }},
        Case{"ascii_two_solids_and_an_empty_one",
             [] {
               return fixtures::stl_ascii(kBox) + "solid nothing\nendsolid nothing\n" +
                      fixtures::stl_ascii(fixtures::box_of_quads({3, 0, 0}));
             }},
        Case{"binary_facet_colours", [] { return binary_stl(fixtures::bumpy_grid(6, 4), "colours", facet_color); }},
        // Materialise's header: the other facets' colour, and red and blue the other way round.
        Case{"binary_materialise_colours",
             [] { return binary_stl(fixtures::bumpy_grid(6, 4), "COLOR=\x10\xc0\x30\xff MATERIAL=", facet_color); }},
        // A header that only nearly says "COLOR=", as Assimp scans it.
        Case{"binary_near_miss_header",
             [] { return binary_stl(fixtures::bumpy_grid(6, 4), "CCOLOR=\x10\xc0\x30\xff", facet_color); }},
        Case{"binary_materialise_without_facet_colours",
             [] { return binary_stl(kBox, "COLOR=\xff\x00\x00\xff", [](size_t) { return uint16_t{0}; }); }},
        // A text file whose size a binary file of its declared facets would have is binary to both.
        Case{"binary_that_says_solid",
             [] { return binary_stl(kBox, "solid but binary", [](size_t) { return uint16_t{7}; }); }},
        // Far over the arena: clustered as it is read.
        Case{"binary_clustered", [] { return fixtures::stl_binary(fixtures::noisy_height_field(180, 0.002f)); }},
        // Away from 0, where the numbers are written without exponents (see below).
        Case{"ascii_clustered",
             [] {
               fixtures::Shape shape = fixtures::noisy_height_field(180, 0.002f);
               for (auto& v : shape.vertices) {
                 for (float& c : v) c += 1.0f;
               }
               return fixtures::stl_ascii(shape);
             }},
        Case{"binary_clustered_colours",
             [] { return binary_stl(fixtures::noisy_height_field(180, 0.002f), "", facet_color); }},
        // The page's own test mesh.
        Case{"page_wedge",
             [] {
               return std::string(
                   "solid wedge\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0.33333 1 0.1\n"
                   "endloop\nendfacet\nfacet normal 0 0 1\nouter loop\nvertex 1 0 0\nvertex 1.5 1.25 0.7\n"
                   "vertex 0.33333 1 0.1\nendloop\nendfacet\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
                   "vertex 0.33333 1 0.1\nvertex -0.5 0.75 1.2\nendloop\nendfacet\nendsolid wedge\n");
             }}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

class StlLeftToAssimp : public testing::TestWithParam<Case> {};

TEST_P(StlLeftToAssimp, is_read_as_before) {
  const std::string bytes = GetParam().bytes();
  EXPECT_FALSE(own_reader_takes(bytes));
  EXPECT_EQ(first_difference(converted(bytes, "stl", true), converted(bytes, "stl", false)), "");
}

const std::string kAscii = fixtures::stl_ascii(kBox);

INSTANTIATE_TEST_SUITE_P(
    stl, StlLeftToAssimp,
    testing::Values(
        Case{"binary_cut_short", [] { return fixtures::stl_binary(kBox).substr(0, 84 + 50 * 3 + 7); }},
        Case{"binary_without_facets", [] { return fixtures::stl_binary(fixtures::Shape{}); }},
        Case{"ascii_commas", [] { return replace_all(kAscii, "vertex 1 ", "vertex 1,5 "); }},
        Case{"ascii_upper_case", [] { return replace_all(kAscii, "facet normal", "FACET NORMAL"); }},
        Case{"ascii_without_loops", [] { return replace_all(kAscii, "outer loop\n", ""); }},
        Case{"ascii_four_corners", [] { return replace_all(kAscii, "endloop", "vertex 0 0 0\nendloop"); }},
        Case{"ascii_not_a_number", [] { return replace_all(kAscii, "vertex 1 ", "vertex nan "); }},
        Case{"ascii_cut_in_a_facet", [] { return kAscii.substr(0, kAscii.find("endloop", 200)); }},
        Case{"ascii_nul_in_the_name", [] { return std::string("solid a\0b\n", 10) + kAscii.substr(kAscii.find('\n') + 1); }},
        Case{"ascii_keyword_on_the_solid_line", [] { return replace_all(kAscii, "solid fixture\n", "solid fixture endsolid\n"); }},
        Case{"neither", [] { return std::string("this is not a mesh at all, in any format known to anyone\n"); }}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The numbers of an ASCII file are read as the floats they were written
// from, so a shape gives the same model whether written as text or binary.
// (Assimp scales a number with an exponent in single precision, and reads
// some of them an ulp or two apart, "-4.1888822e-07" as -4.18888249e-07:
// in this height field 57 of its 98,283 coordinates.)
TEST(stl_reader, reads_ascii_numbers_as_the_floats_they_were_written_from) {
  const fixtures::Shape shape = fixtures::noisy_height_field(180, 0.002f);
  EXPECT_EQ(first_difference(converted(fixtures::stl_ascii(shape), "stl", true), converted(fixtures::stl_binary(shape), "stl", true)), "");
}

// Read from a file in the reading child, as the programs read it.
TEST(stl_reader, reads_a_file_as_assimp_does) {
  const std::string dir = testing::TempDir() + "stl_reader";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/part.stl";
  std::ofstream(path, std::ios::binary) << binary_stl(fixtures::bumpy_grid(6, 4), "colours", facet_color);
  std::string own_error, assimp_error;
  auto own = convert::convert_file_guarded(path, {}, own_error);
  convert::use_own_readers(false);
  auto assimp = convert::convert_file(path, {}, assimp_error);
  convert::use_own_readers(true);
  ASSERT_TRUE(own && assimp) << own_error << assimp_error;
  EXPECT_EQ(own->text, assimp->text);
}

}  // namespace
