/*
 * Tests korvantise::load_model, which reads a text model from the file named in a FileField and
 * writes it into the program's arena as scaled 16-bit coordinates and strokes. A model is a vertex
 * count, three coordinates per vertex, a stroke count, then a vertex number and a colour per
 * stroke. LoadRun builds a fresh machine for each run with stdout and stderr copied into strings,
 * picks a display profile and an arena size, and queues one key press for the failure path's wait.
 * It runs load_model inside run_program, so a run yields both the function's result and the way
 * the program ended. Tests read the results back from program.model, from data-segment words and
 * from text memory.
 */
#include "model/loader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "core/option_records.h"
#include "core/state.h"
#include "platform/dos/pc.h"
#include "model/arena.h"
#include "model/model_support.h"
#include "platform/machine/color_card.h"
#include "platform/dos/conio.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/machine.h"
#include "platform/machine/memory.h"
#include "platform/shared/text_screen.h"
#include "support/test_support.h"

namespace {

using korvantise::program;
using namespace model_testing;

// Eight corners at plus or minus 1 and five strokes, the fourth of them with colour 16, which the
// profile maps.
const char kCube[] =
    "8\n"
    "-1 -1 -1\n 1 -1 -1\n 1  1 -1\n-1  1 -1\n"
    "-1 -1  1\n 1 -1  1\n 1  1  1\n-1  1  1\n"
    "5\n1 0\n2 1\n3 2\n4 16\n1 5\n";

// The machine copies everything written to stdout and stderr into the given streams; the
// translator is optional.
platform::MachineConfig copying(std::ostream& out, std::ostream& err,
                                std::shared_ptr<const platform::FileTranslator> translator = nullptr) {
  platform::MachineConfig config;
  config.stdout_copy = &out;
  config.stderr_copy = &err;
  config.translator = std::move(translator);
  return config;
}

// One call of load_model on a fresh machine whose drive is a scratch directory, with a
// key ready for the failure path's wait.
struct LoadRun {
  // pc is built in the initializer list from pointers to out and err. Those members are declared
  // before pc, so they already exist when the machine takes them.
  explicit LoadRun(int16_t profile, uint16_t arena_size = 20000,
                   std::shared_ptr<const platform::FileTranslator> translator = nullptr)
      : pc(copying(out, err, std::move(translator))) {
    use_profile(profile);
    make_arena(arena_size);
    pc.machine.set_host(&host);
    // The queued action presses a key only when the program waits for one; host.requests() counts
    // those waits.
    host.push([](platform::Machine& m) { m.keyboard().host_press(0x1C0D); });
    // Only the file slot of the spot table is filled; the rest stays zero.
    spots[korvantise::kSpotFile] = korvantise::kOptionSpots[korvantise::kSpotFile];
  }

  void load(const std::string& name, int16_t perspective = 0) {
    // The name is copied into the field, and the field's first two bytes hold its capacity and the
    // name's length, both read by load_model.
    std::strncpy(field.name(), name.c_str(), 37);
    field.bytes[0] = korvantise::FileField::kCapacity;
    field.bytes[1] = static_cast<uint8_t>(name.size());
    // result is set only if load_model returns inside the run, so it keeps 99 when the program
    // ends first, as on OUT OF MEMORY; status tells how run_program ended.
    status = platform::run_program(pc.machine, [&] { result = korvantise::load_model(field, spots, perspective); });
  }
  void load_text(const std::string& text, int16_t perspective = 0) {
    dir.write("model.3d", text);
    load("model.3d", perspective);
  }

  // Vertices are three int16 words, 6 bytes each, from scratch_floor, numbered from 1: vertex 2's
  // z is at floor + 6 + 4.
  int16_t coordinate(int vertex, int axis) const {
    return platform::near_read16(static_cast<uint16_t>(program.memory.scratch_floor + 6 * (vertex - 1) + 2 * axis));
  }
  // Each stroke is 4 bytes, a vertex-number word then a colour word, numbered from 1.
  int16_t stroke_word(int stroke, int word) const {
    return platform::near_read16(static_cast<uint16_t>(program.model.stroke_list + 4 * (stroke - 1) + 2 * word));
  }
  // Reads one 80-column text row from the colour card's memory, with rows and columns counted from
  // 1.
  std::string screen_row(int row) const {
    std::string text;
    for (int column = 1; column <= 80; ++column)
      text += static_cast<char>(pc.machine.color_card().text_memory()[platform::text_cell_offset(column, row)]);
    return text;
  }
  bool screen_blank_except(int row) const {
    for (int r = 1; r <= 25; ++r) {
      if (r == row) continue;
      std::string text = screen_row(r);
      if (text.find_first_not_of(std::string(" \0", 2)) != std::string::npos) return false;
    }
    return true;
  }

  std::ostringstream out;
  std::ostringstream err;
  testing_support::FreshPc pc;
  testing_support::QueueHost host;
  testing_support::DriveDir dir;
  korvantise::FileField field;
  korvantise::SpotTable spots{};
  // A value load_model never returns, to tell "never returned" apart from its results.
  int16_t result = 99;
  int status = -1;
};

struct CubeCase {
  int16_t profile;
  int16_t perspective;
  int16_t corner;
};

class CubeScale : public ::testing::TestWithParam<CubeCase> {};

// Every cube coordinate is plus or minus 1, so each scaled value has magnitude corner. Vertex 1 is
// (-1, -1, -1) and vertex 7 is (1, 1, 1), which fixes the signs.
TEST_P(CubeScale, corners_land_on_the_expected_integers) {
  const CubeCase& c = GetParam();
  LoadRun run(c.profile);
  run.load_text(kCube, c.perspective);
  ASSERT_EQ(run.result, 0);
  EXPECT_EQ(program.model.vertex_count, 8);
  for (int k = 1; k <= 8; ++k) {
    for (int axis = 0; axis < 3; ++axis) {
      int16_t value = run.coordinate(k, axis);
      EXPECT_EQ(std::abs(value), c.corner) << "vertex " << k << " axis " << axis;
    }
  }
  EXPECT_EQ(run.coordinate(1, 0), -c.corner);
  EXPECT_EQ(run.coordinate(7, 2), c.corner);
}

// Perspective 1 gives slightly smaller integers than 0 on each profile, and the low CGA profile
// gives about half the others.
INSTANTIATE_TEST_SUITE_P(Loader, CubeScale,
                         ::testing::Values(CubeCase{kEga, 0, 137}, CubeCase{kEga, 1, 135}, CubeCase{kCgaHigh, 0, 137},
                                           CubeCase{kCgaHigh, 1, 135}, CubeCase{kCgaLow, 0, 68},
                                           CubeCase{kCgaLow, 1, 67}, CubeCase{kHercules, 0, 150},
                                           CubeCase{kHercules, 1, 147}));

// With centre 0 and half extent 1, a scale of 137.178 truncates to the 137 corners above, and
// 135.31 to 135.
TEST(Loader, cube_scale_values_of_the_ega_profile) {
  LoadRun run(kEga);
  run.load_text(kCube, 0);
  EXPECT_NEAR(program.model.model_scale, 137.178, 0.001);
  EXPECT_FLOAT_EQ(program.model.half_extent[0], 1.0f);
  EXPECT_FLOAT_EQ(program.model.bbox_center[1], 0.0f);
  run.load_text(kCube, 1);
  EXPECT_NEAR(program.model.model_scale, 135.31, 0.01);
}

// Centre 2 and half extent 1 on x give (3 - 2) x 237.6 = 237.6, which becomes 237, and (1 - 2) x
// 237.6 = -237.6, which becomes -237: truncation toward zero on both sides.
TEST(Loader, decreasing_x_truncates_toward_zero_on_both_sides) {
  LoadRun run(kEga);
  run.load_text("3\n3 0 0\n2 0 0\n1 0 0\n0\n", 0);
  ASSERT_EQ(run.result, 0);
  EXPECT_FLOAT_EQ(program.model.bbox_center[0], 2.0f);
  EXPECT_FLOAT_EQ(program.model.half_extent[0], 1.0f);
  EXPECT_NEAR(program.model.model_scale, 237.6, 1e-4);
  EXPECT_EQ(run.coordinate(1, 0), 237);
  EXPECT_EQ(run.coordinate(2, 0), 0);
  EXPECT_EQ(run.coordinate(3, 0), -237);
}

// After the 48 bytes of eight vertices come the screen points, 4 bytes per vertex plus 4 more,
// then the strokes. Stroke 4's colour 16 reads back as 0 under EGA.
TEST(Loader, arena_layout_and_mapped_colours) {
  LoadRun run(kEga);
  run.load_text(kCube, 0);
  ASSERT_EQ(run.result, 0);
  uint16_t floor = program.memory.scratch_floor;
  EXPECT_EQ(program.model.screen_points, floor + 6 * 8);
  EXPECT_EQ(program.model.stroke_list, floor + 6 * 8 + 4 * 8 + 4);
  EXPECT_EQ(program.model.stroke_count, 5);
  const int16_t expected[5][2] = {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {1, 5}};
  for (int j = 1; j <= 5; ++j) {
    EXPECT_EQ(run.stroke_word(j, 0), expected[j - 1][0]) << "stroke " << j;
    EXPECT_EQ(run.stroke_word(j, 1), expected[j - 1][1]) << "stroke " << j;
  }
}

// Each case pairs a profile with the word that colour 16 must become.
class ColourSixteen : public ::testing::TestWithParam<std::pair<int16_t, int16_t>> {};

TEST_P(ColourSixteen, maps_through_the_profile) {
  LoadRun run(GetParam().first);
  run.load_text("2\n0 0 0\n1 1 1\n2\n1 0\n2 16\n");
  ASSERT_EQ(run.result, 0);
  EXPECT_EQ(run.stroke_word(2, 1), GetParam().second);
}

// Colour 16 becomes 0 under EGA and low CGA and stays 16 under high CGA and Hercules.
INSTANTIATE_TEST_SUITE_P(Loader, ColourSixteen,
                         ::testing::Values(std::pair<int16_t, int16_t>{kEga, 0}, std::pair<int16_t, int16_t>{kCgaHigh, 16},
                                           std::pair<int16_t, int16_t>{kCgaLow, 0},
                                           std::pair<int16_t, int16_t>{kHercules, 16}));

TEST(Loader, success_erases_the_notice_and_restores_the_cursor) {
  LoadRun run(kEga);
  // The cursor is placed away from the notice first, so the test can tell it was restored rather
  // than left where the notice put it.
  platform::gotoxy(5, 3);
  run.load_text(kCube);
  ASSERT_EQ(run.result, 0);
  // Row 19, columns 27 to 36, is where the LOADING... notice stood; success clears it.
  EXPECT_EQ(run.screen_row(19).substr(26, 10), "          ");
  EXPECT_EQ(platform::wherex(), 5);
  EXPECT_EQ(platform::wherey(), 3);
  EXPECT_EQ(run.host.requests(), 0) << "no key is awaited";
}

// A missing file is not fatal: the program keeps running (status 0), load_model returns -1, and
// the message goes to stderr and to the screen.
TEST(Loader, a_missing_file_blanks_the_screen_reports_and_waits_for_a_key) {
  LoadRun run(kEga);
  run.dir.write("other.3d", kCube);
  run.load("absent.3d");
  EXPECT_EQ(run.result, -1);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err.str(), "File error: No such file or directory\n");
  EXPECT_EQ(run.host.requests(), 1) << "one key awaited";
  // The scroll does not move the cursor: the message follows "LOADING...".
  std::string row = run.screen_row(19);
  // From column 37 on, right after the ten columns of the notice, since the cursor stays where the
  // notice left it.
  EXPECT_EQ(row.substr(36, 37), "File error: No such file or directory");
  EXPECT_NE(run.screen_row(20).find("  Press any key..."), std::string::npos);
}

// A mesh on the drive loads as the model its translator makes, listed name
// or Linux name; one it cannot translate fails with the translator's message.
TEST(Loader, a_translated_file_loads_its_translation_or_shows_why_not) {
  // With a translator in place, a mesh file loads either by its listed .3OB name or by its own
  // .obj name.
  LoadRun run(kEga, 20000, std::make_shared<testing_support::FakeTranslator>());
  run.dir.write("cube.obj", "mesh 0\n0\n");
  run.dir.write("bad.obj", "solid\n");
  for (const char* name : {"CUBE.3OB", "cube.obj"}) {
    run.load(name);
    EXPECT_EQ(run.result, 0) << name << ": " << run.err.str();
    EXPECT_EQ(program.model.vertex_count, 0) << name;
  }
  run.load("BAD.3OB");
  EXPECT_EQ(run.result, -1);
  // The translator's own reason is passed on after the same "File error: " prefix.
  EXPECT_EQ(run.err.str(), "File error: not a mesh: solid\n");
  EXPECT_NE(run.screen_row(19).find("File error: not a mesh: solid"), std::string::npos);
}

// The name on the drive differs only in case and is still found.
TEST(Loader, a_name_that_differs_in_case_opens_the_file) {
  LoadRun run(kEga);
  run.dir.write("Cube.3D", kCube);
  run.load("CUBE.3D");
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(program.model.vertex_count, 8);
}

// Refused at once, without a read that would wait on a FIFO for ever.
TEST(Loader, a_directory_or_a_fifo_is_not_a_model_file) {
  struct Case {
    bool fifo;
    const char* message;
  };
  // A directory fails with the system's "Permission denied", while a FIFO fails with the loader's
  // own message before any read is tried.
  for (const Case& c : {Case{false, "File error: Permission denied\n"}, Case{true, "File error: not a regular file\n"}}) {
    LoadRun run(kEga);
    const std::filesystem::path model = run.dir.path() / "box.3d";
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(model.c_str(), 0600), 0);
    } else {
      std::filesystem::create_directory(model);
    }
    run.load("box.3d");
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.err.str(), c.message);
  }
}

// A single vertex and three equal vertices both have a box of no size: the scale stays 1 and the
// point lands at 0 on every axis.
TEST(Loader, all_vertices_at_one_point_give_a_single_point) {
  for (const char* text : {"1\n5 5 5\n1\n1 3\n", "3\n2 -1 4\n2 -1 4\n2 -1 4\n2\n1 0\n3 1\n"}) {
    LoadRun run(kHercules);
    run.load_text(text, 1);
    ASSERT_EQ(run.result, 0) << text;
    EXPECT_FLOAT_EQ(program.model.model_scale, 1.0f);
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(run.coordinate(1, axis), 0);
  }
}

TEST(Loader, an_empty_model_loads) {
  LoadRun run(kEga);
  run.load_text("0\n0\n");
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(program.model.vertex_count, 0);
  EXPECT_EQ(program.model.stroke_count, 0);
}

// Tabs, CR LF ends and the forms +1.5e0, .5 and 5. are all read. The one stroke is vertex 2 with
// colour 1, and the text after Ctrl-Z is never read.
TEST(Loader, numbers_in_any_layout_and_dos_line_ends) {
  LoadRun run(kEga);
  run.load_text("2\r\n\t0 0 0   +1.5e0\r\n.5 5.\r\n1\r\n2\r\n1\x1AThis text after Ctrl-Z is not read");
  ASSERT_EQ(run.result, 0) << run.err.str();
  EXPECT_EQ(program.model.stroke_count, 1);
}

// Capacity: 12 n against arena_size before any vertex is read, then
// 10 n + 4 m + 4.  Equal is accepted.
struct CapacityCase {
  const char* name;
  uint16_t arena_size;
  const char* text;
  // 0 for a run that ends normally, 1 for one that ends on OUT OF MEMORY.
  int status;
};

class Capacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(Capacity, exact_boundaries) {
  const CapacityCase& c = GetParam();
  LoadRun run(kEga, c.arena_size);
  run.load_text(c.text);
  EXPECT_EQ(run.status, c.status);
  if (c.status == 1) {
    // Running out of memory prints to stdout and ends the program without waiting for a key.
    EXPECT_EQ(run.out.str(), "OUT OF MEMORY\n");
    EXPECT_EQ(run.host.requests(), 0);
  } else {
    EXPECT_EQ(run.result, 0) << run.err.str();
  }
}

// strokes_fill_the_arena needs 10 x 4 + 4 x 2 + 4 = 52, so 51 fails. 32767 vertices need 12 x
// 32767 = 393204 bytes and 32767 strokes on one vertex need 10 + 4 x 32767 + 4 = 131082. Both
// exceed 16 bits, and both must be refused rather than wrap to a small size.
INSTANTIATE_TEST_SUITE_P(
    Loader, Capacity,
    ::testing::Values(
        // 12 x 4 = 48 fills the arena; the strokes then need 10 x 4 + 4 x 1 + 4 = 48.
        CapacityCase{"vertices_fill_the_arena", 48, "4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1\n1 1\n", 0},
        // One vertex more: nothing after the count is read, not even this "x".
        CapacityCase{"one_vertex_too_many", 47, "4\nx\n", 1},
        CapacityCase{"strokes_fill_the_arena", 52, "4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n2\n1 1\n2 1\n", 0},
        CapacityCase{"one_stroke_too_many", 51, "4\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n2\n1 1\n2 1\n", 1},
        CapacityCase{"largest_count_never_wraps", 65534, "32767\n", 1},
        CapacityCase{"stroke_count_never_wraps", 65534, "1\n0 0 0\n32767\n", 1}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// Malformed files: each through the failure path, with what and where.
struct MalformedCase {
  const char* name;
  const char* text;
  const char* message;
};

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, goes_through_the_failure_path) {
  const MalformedCase& c = GetParam();
  LoadRun run(kEga);
  run.load_text(c.text);
  // Every malformed file ends load_model with -1 while the program keeps running, after a single
  // key wait.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.result, -1);
  EXPECT_EQ(run.err.str(), std::string("File error: ") + c.message + "\n");
  EXPECT_EQ(run.host.requests(), 1);
  EXPECT_EQ(korvantise::program.arena_faults, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Loader, Malformed,
    ::testing::Values(
        MalformedCase{"empty_file", "", "the file ends before the vertex count"},
        MalformedCase{"only_blanks", " \r\n\t\n", "the file ends before the vertex count"},
        MalformedCase{"count_is_a_word", "eight\n", "line 1: the vertex count should be a whole number, not \"eight\""},
        MalformedCase{"count_is_a_fraction", "\n\n1.5\n", "line 3: the vertex count should be a whole number, not \"1.5\""},
        MalformedCase{"negative_vertex_count", "-1\n", "line 1: the vertex count -1 is negative"},
        MalformedCase{"vertex_count_too_large", "40000\n", "line 1: the vertex count 40000 is outside -32768 to 32767"},
        MalformedCase{"vertex_count_far_too_large", "99999999999999999999\n",
                      "line 1: the vertex count 9999999999999999... is outside -32768 to 32767"},
        MalformedCase{"ends_inside_a_vertex", "2\n0 0 0\n1 1\n", "the file ends before vertex 2's z coordinate"},
        MalformedCase{"coordinate_is_a_word", "1\n0 y 0\n", "line 2: vertex 1's y coordinate should be a number, not \"y\""},
        MalformedCase{"coordinate_with_a_comma", "1\n0,5 0 0\n",
                      "line 2: vertex 1's x coordinate should be a number, not \"0,5\""},
        MalformedCase{"coordinate_overflows_a_float", "1\n0 0 -1e39\n",
                      "line 2: vertex 1's z coordinate -1e39 is too large for a float"},
        MalformedCase{"coordinate_nan", "1\nnan 0 0\n", "line 2: vertex 1's x coordinate \"nan\" is not a finite number"},
        MalformedCase{"coordinate_infinity", "1\n0 -Infinity 0\n",
                      "line 2: vertex 1's y coordinate \"-Infinity\" is not a finite number"},
        MalformedCase{"no_stroke_count", "1\n0 0 0\n", "the file ends before the stroke count"},
        MalformedCase{"negative_stroke_count", "1\n0 0 0\n-2\n", "line 3: the stroke count -2 is negative"},
        MalformedCase{"stroke_count_too_large", "1\n0 0 0\n32768\n",
                      "line 3: the stroke count 32768 is outside -32768 to 32767"},
        MalformedCase{"ends_inside_the_strokes", "1\n0 0 0\n2\n1 1\n", "the file ends before stroke 2's vertex number"},
        MalformedCase{"ends_before_a_colour", "1\n0 0 0\n1\n1\n", "the file ends before stroke 1's colour"},
        MalformedCase{"index_zero", "2\n0 0 0\n1 1 1\n2\n1 0\n0 1\n",
                      "line 6: stroke 2 uses vertex 0, but the vertices are 1 to 2"},
        MalformedCase{"index_past_the_last_vertex", "2\n0 0 0\n1 1 1\n1\n3 1\n",
                      "line 5: stroke 1 uses vertex 3, but the vertices are 1 to 2"},
        MalformedCase{"index_without_vertices", "0\n1\n1 1\n", "line 3: stroke 1 uses vertex 1, but the model has no vertices"},
        MalformedCase{"index_is_a_word", "1\n0 0 0\n1\none 1\n",
                      "line 4: stroke 1's vertex number should be a whole number, not \"one\""},
        MalformedCase{"colour_too_large", "1\n0 0 0\n1\n1 70000\n",
                      "line 4: stroke 1's colour 70000 is outside -32768 to 32767"},
        MalformedCase{"cr_only_line_ends", "2\r0 0 0\r1 1 1\r1\r\r3 1\r",
                      "line 6: stroke 1 uses vertex 3, but the vertices are 1 to 2"},
        MalformedCase{"control_bytes_are_not_shown", "\x07\x08\n", "line 1: the vertex count should be a whole number, not \"??\""},
        // Two x values one float step apart whose centre rounds onto the
        // larger one: the box has no width in x, but the first vertex lies a
        // whole step left of it, far beyond the radius the scale allows.
        MalformedCase{"centre_lost_to_rounding", "2\n16777218 0 0\n16777220 1 0\n0\n",
                      "vertex 1 does not fit the screen: its coordinates are too large for the model's size"},
        MalformedCase{"box_too_small_to_scale", "2\n0 0 0\n0 1e-45 0\n0\n",
                      "the model is too small to be scaled to the screen"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// Snapshots the whole 64 KB data segment, loads eight vertices and a stroke into a 100-byte arena,
// then checks that no byte outside the arena changed. The load needs 12 x 8 = 96 bytes first, then
// 10 x 8 + 4 + 4 = 88.
TEST(Loader, writes_nothing_outside_the_arena) {
  LoadRun run(kEga, 100);
  uint8_t* segment = platform::data_segment();
  std::vector<uint8_t> before(segment, segment + 0x10000);
  run.load_text("8\n1 2 3\n4 5 6\n7 8 9\n1 1 1\n2 2 2\n3 3 3\n4 4 4\n5 5 5\n1\n1 1\n");
  ASSERT_EQ(run.result, 0) << run.err.str();
  uint16_t first = program.memory.arena;
  for (uint32_t a = 0; a < 0x10000; ++a) {
    // Bytes inside the arena, from program.memory.arena for 100 bytes, are allowed to change.
    if (a >= first && a < first + 100u) continue;
    if (segment[a] != before[a]) {
      ADD_FAILURE() << "byte " << a << " outside the arena changed";
      break;
    }
  }
}

}  // namespace
