#include "model/loader.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "core/fatal.h"
#include "core/state.h"
#include "model/arena.h"
#include "platform/dos/bios.h"
#include "platform/dos/conio.h"
#include "platform/dos/dos_file.h"

namespace korvantise {

namespace {

constexpr char kNotice[] = "LOADING...";
constexpr char kNoticeBlanks[] = "          ";
constexpr int kNoticeColumnOffset = 10;
constexpr int kNoticeRowOffset = 2;
constexpr char kRefusedFileError[] = "Invalid data";

constexpr float kStartMinimum = 1e30f;
constexpr float kStartMaximum = -1e30f;
// Integer units per file unit when the model has no extent: every vertex
// becomes the centre, so any finite factor gives the same single point.
constexpr float kPointModelScale = 1.0f;
// Room for the rounding of the stored floats when a vertex is tested against
// the radius the scale was made for.
constexpr double kRadiusTolerance = 1e-5;

// What is wrong with a model file, said for the user.
using Problem = std::optional<std::string>;

std::string at_line(uint64_t line) { return "line " + std::to_string(line) + ": "; }

std::string axis_item(int32_t vertex, int axis) {
  static constexpr const char* kAxisNames[3] = {"x", "y", "z"};
  return "vertex " + std::to_string(vertex) + "'s " + kAxisNames[axis] + " coordinate";
}

template <typename T>
Problem read_problem(const platform::NumberRead<T>& read, const std::string& item) {
  using platform::NumberStatus;
  constexpr bool kFloat = std::is_same_v<T, float>;
  constexpr const char* kKind = kFloat ? "a number" : "a whole number";
  constexpr const char* kRange = kFloat ? " is too large for a float" : " is outside -32768 to 32767";
  switch (read.status) {
    case NumberStatus::ok: return std::nullopt;
    case NumberStatus::end_of_file: return "the file ends before " + item;
    case NumberStatus::not_a_number: return at_line(read.line) + item + " should be " + kKind + ", not \"" + read.word + "\"";
    case NumberStatus::out_of_range: return at_line(read.line) + item + " " + read.word + kRange;
    case NumberStatus::not_finite: return at_line(read.line) + item + " \"" + read.word + "\" is not a finite number";
  }
  return at_line(read.line) + item + " cannot be read";
}

Problem read_count(platform::DosTextFile& file, const std::string& item, int16_t& count) {
  platform::NumberRead<int16_t> read = file.read_int16();
  if (Problem problem = read_problem(read, item)) return problem;
  if (read.value < 0) return at_line(read.line) + item + " " + read.word + " is negative";
  count = read.value;
  return std::nullopt;
}

// The float vertices at the bottom of the arena, with the
// running minimum in bbox_center and the running maximum in half_extent.
Problem read_vertices(platform::DosTextFile& file, ArenaView& arena) {
  ModelState& model = program.model;
  for (int axis = 0; axis < 3; ++axis) {
    model.bbox_center[axis] = kStartMinimum;
    model.half_extent[axis] = kStartMaximum;
  }
  for (int32_t k = 1; k <= model.vertex_count; ++k) {
    for (int axis = 0; axis < 3; ++axis) {
      platform::NumberRead<float> read = file.read_float();
      // The item is named only for a message: most files have none to give.
      if (read.status != platform::NumberStatus::ok) return read_problem(read, axis_item(k, axis));
      arena.write_float(float_vertex_at(program.memory.scratch_floor, k).axis[axis], read.value);
      if (read.value < model.bbox_center[axis]) model.bbox_center[axis] = read.value;
      if (read.value > model.half_extent[axis]) model.half_extent[axis] = read.value;
    }
  }
  return std::nullopt;
}

// The box's centre and half sizes, and the scale that brings its
// half-diagonal to the radius of the picture.
Problem compute_scale(int16_t perspective) {
  ModelState& model = program.model;
  double r2 = 0.0;
  for (int axis = 0; axis < 3; ++axis) {
    double minimum = model.bbox_center[axis];
    double maximum = model.half_extent[axis];
    model.bbox_center[axis] = static_cast<float>((minimum + maximum) * 0.5);
    model.half_extent[axis] = static_cast<float>(maximum - double{model.bbox_center[axis]});
    double h = model.half_extent[axis];
    r2 += h * h;
  }
  if (r2 == 0.0) {
    model.model_scale = kPointModelScale;
    return std::nullopt;
  }
  double d = program.profile.persp_dist;
  double w = program.profile.view_width;
  double scale = perspective ? 0.99 / std::sqrt(r2 * (1.0 / (d * d) + 4.0 / (w * w)))
                             : 0.99 / std::sqrt(r2 * 4.0 / (w * w));
  model.model_scale = static_cast<float>(scale);
  if (!std::isfinite(model.model_scale) || model.model_scale == 0.0f)
    return std::string("the model is too small to be scaled to the screen");
  return std::nullopt;
}

// The vertices as integers, in place and in increasing vertex order: vertex k's integers
// overlap only float data already converted.  A vertex that the rounding of
// the stored floats puts beyond the radius the scale was made for would
// leave the screen; such a file is refused.
Problem convert_vertices(ArenaView& arena, int16_t perspective) {
  const ModelState& model = program.model;
  double limit = model_radius(perspective) * (1.0 + kRadiusTolerance);
  const uint16_t floor = program.memory.scratch_floor;
  for (int32_t k = 1; k <= model.vertex_count; ++k) {
    double scaled[3] = {0, 0, 0};
    double norm2 = 0.0;
    const VertexPlace from = float_vertex_at(floor, k);
    for (int axis = 0; axis < 3; ++axis) {
      float coordinate = arena.read_float(from.axis[axis]);
      scaled[axis] = (double{coordinate} - double{model.bbox_center[axis]}) * double{model.model_scale};
      norm2 += scaled[axis] * scaled[axis];
    }
    if (!(norm2 <= limit * limit))
      return "vertex " + std::to_string(k) +
             " does not fit the screen: its coordinates are too large for the model's size";
    const VertexPlace to = vertex_at(floor, k);
    for (int axis = 0; axis < 3; ++axis) arena.write16(to.axis[axis], static_cast<int16_t>(scaled[axis]));
  }
  return std::nullopt;
}

// The pen path, each colour mapped by the profile.
Problem read_strokes(platform::DosTextFile& file, ArenaView& arena) {
  const ModelState& model = program.model;
  for (int32_t j = 1; j <= model.stroke_count; ++j) {
    auto item = [j](const char* what) { return "stroke " + std::to_string(j) + "'s " + what; };
    platform::NumberRead<int16_t> index = file.read_int16();
    if (index.status != platform::NumberStatus::ok) return read_problem(index, item("vertex number"));
    if (index.value < 1 || index.value > model.vertex_count) {
      std::string range = model.vertex_count == 0 ? "the model has no vertices"
                                                  : "the vertices are 1 to " + std::to_string(model.vertex_count);
      return at_line(index.line) + "stroke " + std::to_string(j) + " uses vertex " + index.word + ", but " + range;
    }
    platform::NumberRead<int16_t> color = file.read_int16();
    if (color.status != platform::NumberStatus::ok) return read_problem(color, item("colour"));
    const StrokePlace entry = stroke_at(model.stroke_list, j);
    arena.write16(entry.vertex, index.value);
    arena.write16(entry.color, program.profile.color_of(color.value));
  }
  return std::nullopt;
}

// The file cannot be used: say why on a blank screen and wait for a key.
int16_t file_failure(const std::string& why) {
  platform::bios_scroll_up(0, 0x07, 0, 0, 24, 79);
  platform::std_eputs(("File error: " + why).c_str());
  platform::cputs("  Press any key...");
  platform::getch();
  return -1;
}

std::string file_name(const FileField& file_field) {
  return std::string(file_field.name(), strnlen(file_field.name(), FileField::kCapacity + 1));
}

// The model from the file the field names, or what is wrong: for a file
// that cannot be opened, the system's message.
Problem read_named_model(const FileField& file_field, int16_t perspective) {
  platform::DosTextFile file;
  if (!file.open(file_name(file_field).c_str())) return platform::dos_error_message();
  Problem problem = read_model(file, perspective);
  file.close();
  // DOS is told of a refused file as of one it could not open ("Invalid
  // data", its error 0Dh), so a front end that names the model in use
  // forgets this one; the user reads the loader's own words.
  if (problem) platform::set_dos_error(kRefusedFileError);
  return problem;
}

}  // namespace

Problem read_model(platform::DosTextFile& file, int16_t perspective) {
  ModelState& model = program.model;
  ArenaView arena;
  if (Problem problem = read_count(file, "the vertex count", model.vertex_count)) return problem;
  if (float_vertices_bytes(model.vertex_count) > program.memory.arena_size) fatal("OUT OF MEMORY");
  if (Problem problem = read_vertices(file, arena)) return problem;
  if (Problem problem = compute_scale(perspective)) return problem;
  if (Problem problem = convert_vertices(arena, perspective)) return problem;
  model.screen_points = points_behind(program.memory.scratch_floor, model.vertex_count);
  model.stroke_list = strokes_behind(model.screen_points, model.vertex_count);
  if (Problem problem = read_count(file, "the stroke count", model.stroke_count)) return problem;
  if (model_bytes(model.vertex_count, model.stroke_count) > program.memory.arena_size) fatal("OUT OF MEMORY");
  return read_strokes(file, arena);
}

double model_radius(int16_t perspective) {
  double d = program.profile.persp_dist;
  double w = program.profile.view_width;
  return perspective ? 0.99 / std::sqrt(1.0 / (d * d) + 4.0 / (w * w)) : 0.99 * w / 2.0;
}

int16_t load_model(const FileField& file_field, const SpotTable& spots, int16_t perspective) {
  int saved_column = platform::wherex();
  int saved_row = platform::wherey();
  int notice_column = spots[kSpotFile].column + kNoticeColumnOffset;
  int notice_row = spots[kSpotFile].row + kNoticeRowOffset;
  platform::gotoxy(notice_column, notice_row);
  platform::cputs(kNotice);

  if (Problem problem = read_named_model(file_field, perspective)) return file_failure(*problem);
  platform::gotoxy(notice_column, notice_row);
  platform::cputs(kNoticeBlanks);
  platform::gotoxy(saved_column, saved_row);
  return 0;
}

}  // namespace korvantise
