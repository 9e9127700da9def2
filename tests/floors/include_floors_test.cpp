// The house's floors, read from the source: every `#include "..."` line
// under src/ names a header in the including file's own room or in a room
// on a lower floor, and never one in a room kept apart from it; and nothing
// outside src/convert/ (nor tools/, fuzz/ or bench/) includes anything of the
// converter but its face.  A failure names the file, the line and the rule
// it breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Room {
  std::string_view prefix;  // under src/; a file is in the room of its longest prefix
  int floor = 0;
};

// Top floor first.  Rooms on one floor include nothing of each other.
constexpr Room kRooms[] = {
    {"host/main.cpp", 90},                // the command's entry point: picks a host, runs the program
    {"host/window/", 80},                 // the SDL window
    {"host/web/", 80},                    // the web page (Emscripten)
    {"host/scripted/", 75},               // headless runs by script, --render, --thumbnail
    {"host/command_line", 70},            // the command line read into options, and its --help
    {"host/host_options.", 69},           // the options' records, which the parser fills and the hosts read
    {"host/script_verbs.", 68},           // the script verbs' table, which --help prints and the parser reads
    {"host/pictures/", 65},               // picture files: PNG, GIF, aspect, output files
    {"host/drive/", 65},                  // what the DOS drive shows: mesh files as models, the installed samples
    {"host/process/", 65},                // the process itself: the program's output on its standard streams, the thumbnail's budget
    {"host/driver/", 62},                 // driving the program by clicks: --render, --thumbnail, the rehearsal
    {"host/live/", 62},                   // the live session the window and the page run, with no display
    {"app/", 60},           // the program: start-up and the main cycle
    {"convert/", 60},       // the converter's face (convert.h) and korvantise-convert's command
    {"convert/files/", 58}, // reading mesh files (Assimp, the guarded child) and writing outputs whole
    {"convert/readers/", 57}, // the converter's own format readers, straight into the core (the page's too)
    {"convert/core/", 56},  // mesh to model file, knowing no file format (the page builds it alone)
    {"view/", 50},
    {"model/", 40},
    {"ui/", 40},
    {"display/", 40},
    {"core/", 30},
    {"platform/dos/", 20},               // the services the program calls
    {"platform/machine/machine.", 15},   // Machine: the wiring that builds the devices
    {"platform/machine/", 10},           // the devices, which never reach the wiring
    {"platform/shared/", 0},             // records both faces of the PC speak
};

// Rooms kept apart whatever their floors: the program reaches the PC only
// through platform/dos/, never a device; the window and the page share
// nothing but what lies below both.
struct Apart {
  std::string_view from;
  std::string_view to;
};
constexpr Apart kKeptApart[] = {
    {"app/", "platform/machine/"},  {"view/", "platform/machine/"}, {"model/", "platform/machine/"},
    {"ui/", "platform/machine/"},   {"display/", "platform/machine/"}, {"core/", "platform/machine/"},
    {"host/web/", "host/window/"},  {"host/window/", "host/web/"},
    {"convert/", "platform/machine/machine."},  // the converter reads the machine's plain config, never its wiring
};

// The converter's face: the one header of src/convert/ that anything
// outside it includes.
constexpr std::string_view kConverterFace = "convert/convert.h";
bool is_face(std::string_view included) { return included == kConverterFace; }

// What is wrong with a file outside src/convert/ including `included`: any
// header of the converter but its face.
std::optional<std::string> face_fault(std::string_view file, std::string_view included) {
  if (file.starts_with("convert/") || !included.starts_with("convert/") || is_face(included)) return std::nullopt;
  return "includes \"" + std::string(included) + "\", behind the converter's face (" + std::string(kConverterFace) +
         ")";
}

const Room* room_of(std::string_view path) {
  const Room* found = nullptr;
  for (const Room& room : kRooms) {
    if (path.starts_with(room.prefix) && (!found || room.prefix.size() > found->prefix.size())) found = &room;
  }
  return found;
}

// What is wrong with `file` including `included` (both relative to src/),
// or nothing.
std::optional<std::string> fault(std::string_view file, std::string_view included) {
  if (auto behind_face = face_fault(file, included)) return behind_face;
  const Room* from = room_of(file);
  const Room* to = room_of(included);
  if (!from) return "is in no room of the floors table";
  if (!to) return "includes \"" + std::string(included) + "\", in no room of the floors table";
  if (from == to) return std::nullopt;
  for (const Apart& apart : kKeptApart) {
    if (file.starts_with(apart.from) && included.starts_with(apart.to))
      return "includes \"" + std::string(included) + "\": " + std::string(apart.from) + " is kept apart from " +
             std::string(apart.to);
  }
  if (to->floor >= from->floor) {
    const std::string way = to->floor > from->floor ? "up a floor" : "across its floor";
    return "includes \"" + std::string(included) + "\", which runs " + way + " (" + std::string(from->prefix) +
           " to " + std::string(to->prefix) + ")";
  }
  return std::nullopt;
}

struct IncludeLine {
  std::string file;  // relative to src/
  int line = 0;
  std::string included;
};

std::vector<IncludeLine> project_includes(const fs::path& src) {
  std::vector<IncludeLine> lines;
  if (!fs::is_directory(src)) return lines;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
      constexpr std::string_view kDirective = "#include \"";
      if (!text.starts_with(kDirective)) continue;
      const size_t end = text.find('"', kDirective.size());
      lines.push_back({fs::relative(entry.path(), src).generic_string(), number,
                       text.substr(kDirective.size(), end - kDirective.size())});
    }
  }
  return lines;
}

struct VerdictCase {
  std::string_view file;
  std::string_view included;
  bool allowed = false;
};

TEST(include_floors, rules_judge_the_rooms_as_the_table_says) {
  const VerdictCase cases[] = {
      {"app/main_cycle.cpp", "view/view.h", true},
      {"view/view.cpp", "app/main_cycle.h", false},                  // up a floor
      {"ui/menu.cpp", "display/raster.h", false},                     // across a floor
      {"display/mode.cpp", "platform/machine/ports.h", false},       // the program meets a device
      {"core/state.cpp", "platform/dos/pc.h", true},
      {"platform/machine/hercules.h", "platform/machine/machine.h", false},  // a device reaches the wiring
      {"platform/machine/machine.cpp", "platform/machine/hercules.h", true},
      {"platform/dos/pc.cpp", "platform/machine/machine.h", true},
      {"platform/shared/regs.h", "platform/dos/pc.h", false},
      {"host/window/session.h", "host/web/page_host.h", false},
      {"host/web/page_glue.cpp", "host/window/screen.h", false},
      {"host/web/page_host.h", "host/window/screen.h", false},
      {"host/web/page_host.h", "host/live/screen_fit.h", true},
      {"host/window/session.h", "host/live/button_feed.h", true},
      {"host/live/quiet_polls.h", "host/window/screen.h", false},
      {"host/live/live_session.h", "host/web/page_event.h", false},
      {"host/web/rehearsal.cpp", "host/driver/option_clicks.h", true},
      {"host/scripted/render.cpp", "host/driver/option_clicks.h", true},
      {"host/driver/option_clicks.cpp", "core/option_records.h", true},
      {"host/driver/option_clicks.h", "host/scripted/headless.h", false},
      {"host/driver/option_clicks.h", "host/live/live_session.h", false},
      {"host/main.cpp", "host/window/window_host.h", true},
      {"host/window/session.h", "host/host_options.h", true},
      {"host/host_options.h", "host/command_line.h", false},               // the records know no parser
      {"host/command_line.cpp", "host/script_verbs.h", true},
      {"host/scripted/headless.cpp", "host/script_verbs.h", true},
      {"host/command_line.cpp", "host/scripted/headless.h", false},        // the parser knows no run
      {"host/command_line.cpp", "host/scripted/script_verbs.h", false},    // nor anything beside one
      {"host/drive/mesh_translator.cpp", "host/process/process_streams.h", false},  // one floor
      {"host/render.cpp", "host/window/screen.h", false},
      {"convert/core/budget.cpp", "platform/machine/dos_state.h", true},
      {"convert/core/budget.cpp", "platform/machine/config.h", true},
      {"convert/cli.cpp", "platform/machine/machine.h", false},        // the wiring, not the config
      {"convert/core/budget.cpp", "host/pictures/output_file.h", false},
      {"convert/cli.cpp", "convert/files/guarded.h", true},
      {"convert/files/converter.cpp", "convert/core/budget.h", true},
      {"convert/core/faces.cpp", "convert/files/scene_reader.h", false},  // the core reads no file
      {"convert/files/scene_reader.cpp", "convert/readers/readers.h", true},
      {"convert/readers/stl.cpp", "convert/core/mesh_parts.h", true},
      {"convert/readers/stl.cpp", "convert/files/contained_io.h", false},  // no Assimp nor files beneath the page
      {"convert/core/cluster.cpp", "convert/readers/readers.h", false},
      {"convert/core/budget.cpp", "convert/convert.h", false},
      {"host/web/mesh_converter.cpp", "convert/convert.h", true},
      {"host/web/mesh_converter.cpp", "convert/core/faces.h", false},     // behind the face
      {"host/pictures/output_file.h", "convert/files/replace_target.h", false},
      {"nowhere/file.cpp", "core/state.h", false},
  };
  for (const VerdictCase& c : cases) {
    EXPECT_EQ(!fault(c.file, c.included).has_value(), c.allowed) << c.file << " -> " << c.included;
  }
}

TEST(include_floors, no_include_under_src_runs_up_or_across) {
  const fs::path src = fs::path(KORV_SOURCE_DIR) / "src";
  const std::vector<IncludeLine> includes = project_includes(src);
  ASSERT_FALSE(includes.empty());
  for (const IncludeLine& include : includes) {
    if (std::optional<std::string> why = fault(include.file, include.included))
      ADD_FAILURE() << "src/" << include.file << ":" << include.line << " " << *why;
    if (!fs::exists(src / include.included))
      ADD_FAILURE() << "src/" << include.file << ":" << include.line << " includes \"" << include.included
                    << "\", which is no file under src/";
  }
}

// Tools, fuzzers and benchmarks stand outside the house's floors, but meet
// the converter only through its face too.
TEST(include_floors, tools_fuzzers_and_benchmarks_include_only_the_converters_face) {
  for (const char* dir : {"tools", "fuzz", "bench"}) {
    const fs::path root = fs::path(KORV_SOURCE_DIR) / dir;
    for (const IncludeLine& include : project_includes(root)) {
      if (std::optional<std::string> why = face_fault(std::string(dir) + "/" + include.file, include.included))
        ADD_FAILURE() << dir << "/" << include.file << ":" << include.line << " " << *why;
    }
  }
}

}  // namespace
