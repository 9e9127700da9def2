// Arbitrary bytes as a model file, read from memory into the arena with no
// screen work, so that tens of thousands of files a second go through the
// reader.  The profile and the projection follow from the input's length
// (profile 1 + length % 4, perspective (length / 4) % 2), so a seed is a plain
// model file.  Whatever the bytes, the reader must touch nothing outside the
// arena and end the program only by "OUT OF MEMORY", and what it makes of the
// file must agree with a plain reading of the same words: the same counts,
// strokes and mapped colours, every vertex within the picture's radius and in
// the order of its coordinates.
//
// fuzz-options: -max_len=131072
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"
#include "display/profile.h"
#include "model/arena.h"
#include "model/loader.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/dos_memory.h"
#include "platform/machine/machine.h"
#include "platform/dos/pc.h"

namespace {

using korvantise::program;

constexpr uint16_t kArenaBytes = 56'400;  // the default start-up's arena
constexpr int kCtrlZ = 0x1A;

int16_t g_profile = 1;
int16_t g_perspective = 0;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "read_model_fuzz: %s (profile %d, perspective %d)\n", what.c_str(), g_profile, g_perspective);
  std::abort();
}

// ---- The reference: the model format read as plainly as it is described.

enum class Outcome { loaded, refused, out_of_memory };

struct Reference {
  Outcome outcome = Outcome::refused;
  // The vertices were all read, so the reader may still refuse the model for
  // its size (too small to scale, or a vertex the rounding puts off screen).
  bool vertices_read = false;
  int32_t vertex_count = 0;
  std::vector<float> coordinates;  // x, y, z of each vertex
  std::vector<std::pair<int16_t, int16_t>> strokes;  // vertex index, colour as written
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Words {
 public:
  explicit Words(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find(static_cast<char>(kCtrlZ)))) {}
  std::optional<std::string> next() {
    while (at_ < bytes_.size() && is_blank(bytes_[at_])) ++at_;
    if (at_ == bytes_.size()) return std::nullopt;
    size_t start = at_;
    while (at_ < bytes_.size() && !is_blank(bytes_[at_])) ++at_;
    return std::string(bytes_.substr(start, at_ - start));
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

size_t digits_from(const std::string& word, size_t at) {
  while (at < word.size() && is_digit(word[at])) ++at;
  return at;
}

size_t sign_at(const std::string& word, size_t at) {
  return at < word.size() && (word[at] == '+' || word[at] == '-') ? at + 1 : at;
}

std::optional<int16_t> whole(const std::optional<std::string>& word) {
  if (!word || word->size() > platform::DosTextFile::kMaxWordBytes) return std::nullopt;
  size_t start = sign_at(*word, 0);
  if (digits_from(*word, start) != word->size() || start == word->size()) return std::nullopt;
  errno = 0;
  long value = std::strtol(word->c_str(), nullptr, 10);
  if (errno == ERANGE || value < INT16_MIN || value > INT16_MAX) return std::nullopt;
  return static_cast<int16_t>(value);
}

// Sign, digits with at most one point (one digit at least), an exponent.
bool is_decimal(const std::string& word) {
  size_t at = sign_at(word, 0);
  size_t digits_end = digits_from(word, at);
  size_t digits = digits_end - at;
  at = digits_end;
  if (at < word.size() && word[at] == '.') {
    size_t fraction_end = digits_from(word, at + 1);
    digits += fraction_end - at - 1;
    at = fraction_end;
  }
  if (digits == 0) return false;
  if (at < word.size() && (word[at] == 'e' || word[at] == 'E')) {
    size_t exponent = sign_at(word, at + 1);
    at = digits_from(word, exponent);
    if (at == exponent) return false;
  }
  return at == word.size();
}

std::optional<float> decimal(const std::optional<std::string>& word) {
  if (!word || word->size() > platform::DosTextFile::kMaxWordBytes || !is_decimal(*word)) return std::nullopt;
  float value = std::strtof(word->c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

bool read_vertices(Words& words, Reference& ref) {
  for (int32_t i = 0; i < 3 * ref.vertex_count; ++i) {
    std::optional<float> value = decimal(words.next());
    if (!value) return false;
    ref.coordinates.push_back(*value);
  }
  ref.vertices_read = true;
  return true;
}

Reference read_reference(std::string_view bytes) {
  Reference ref;
  Words words(bytes);
  std::optional<int16_t> n = whole(words.next());
  if (!n || *n < 0) return ref;
  ref.vertex_count = *n;
  if (12 * ref.vertex_count > kArenaBytes) {
    ref.outcome = Outcome::out_of_memory;
    return ref;
  }
  if (!read_vertices(words, ref)) return ref;
  std::optional<int16_t> m = whole(words.next());
  if (!m || *m < 0) return ref;
  if (10 * ref.vertex_count + 4 * *m + 4 > kArenaBytes) {
    ref.outcome = Outcome::out_of_memory;
    return ref;
  }
  for (int32_t j = 0; j < *m; ++j) {
    std::optional<int16_t> index = whole(words.next());
    if (!index || *index < 1 || *index > ref.vertex_count) return ref;
    std::optional<int16_t> colour = whole(words.next());
    if (!colour) return ref;
    ref.strokes.emplace_back(*index, *colour);
  }
  ref.outcome = Outcome::loaded;
  return ref;
}

// ---- The program's reader on an emulated machine.

struct World {
  World() : scope(machine) {
    arena = platform::near_malloc(kArenaBytes);
    segment_before.resize(0x10000);
  }
  platform::Machine machine;
  platform::MachineScope scope;
  uint16_t arena = 0;
  std::vector<uint8_t> segment_before;
};

World& world() {
  static World w;
  return w;
}

void prepare(int16_t profile) {
  World& w = world();
  korvantise::reset_program_state();
  program.memory.arena = program.memory.scratch_floor = w.arena;
  program.memory.arena_size = kArenaBytes;
  program.memory.scratch_top = static_cast<uint16_t>((w.arena + kArenaBytes) & ~1u);
  korvantise::set_profile(profile);
}

// A readable model may still be refused for its size alone.
bool refused_for_size(const std::string& problem) {
  return problem == "the model is too small to be scaled to the screen" ||
         problem.find(" does not fit the screen") != std::string::npos;
}

void check_outcome(const Reference& ref, Outcome actual, const std::optional<std::string>& problem) {
  if (actual == ref.outcome) return;
  if (ref.vertices_read && actual == Outcome::refused && refused_for_size(*problem)) return;
  static constexpr const char* kNames[] = {"loaded", "refused", "out of memory"};
  fail(std::string("the reader says ") + kNames[int(actual)] + (problem ? " (" + *problem + ")" : "") +
       ", a plain reading says " + kNames[int(ref.outcome)]);
}

void check_strokes(const Reference& ref) {
  const korvantise::ModelState& model = program.model;
  if (model.stroke_count != static_cast<int32_t>(ref.strokes.size())) fail("the stroke count differs");
  for (int32_t j = 0; j < model.stroke_count; ++j) {
    uint16_t entry = static_cast<uint16_t>(model.stroke_list + 4 * j);
    if (platform::near_read16(entry) != ref.strokes[j].first) fail("a stroke's vertex differs");
    if (platform::near_read16(static_cast<uint16_t>(entry + 2)) != program.profile.color_of(ref.strokes[j].second))
      fail("a stroke's colour differs");
  }
}

int16_t vertex_integer(int32_t vertex, int axis) {
  return platform::near_read16(static_cast<uint16_t>(program.memory.scratch_floor + 6 * vertex + 2 * axis));
}

// Both in the same order along an axis: a smaller coordinate never gives a
// larger integer.
void check_order(float coordinate_a, int16_t integer_a, float coordinate_b, int16_t integer_b) {
  if ((coordinate_a < coordinate_b && integer_a > integer_b) || (coordinate_b < coordinate_a && integer_b > integer_a))
    fail("the integers break the order of the coordinates");
}

// Every vertex within the radius, and along each axis the integers in the
// order of their coordinates: between neighbours in the file, and against
// the smallest and the largest coordinate (a sort of every vertex would cost
// more than the reading).
void check_vertices(const Reference& ref, int16_t perspective) {
  int32_t n = ref.vertex_count;
  double limit = korvantise::model_radius(perspective) * (1.0 + 1e-5);
  for (int32_t k = 0; k < n; ++k) {
    double x = vertex_integer(k, 0), y = vertex_integer(k, 1), z = vertex_integer(k, 2);
    if (x * x + y * y + z * z > limit * limit) fail("a vertex lies beyond the picture's radius");
  }
  for (int axis = 0; axis < 3; ++axis) {
    auto coordinate = [&](int32_t k) { return ref.coordinates[3 * k + axis]; };
    int32_t smallest = 0, largest = 0;
    for (int32_t k = 1; k < n; ++k) {
      check_order(coordinate(k - 1), vertex_integer(k - 1, axis), coordinate(k), vertex_integer(k, axis));
      if (coordinate(k) < coordinate(smallest)) smallest = k;
      if (coordinate(k) > coordinate(largest)) largest = k;
    }
    for (int32_t k = 0; k < n; ++k) {
      check_order(coordinate(smallest), vertex_integer(smallest, axis), coordinate(k), vertex_integer(k, axis));
      check_order(coordinate(largest), vertex_integer(largest, axis), coordinate(k), vertex_integer(k, axis));
    }
  }
}

void check_layout(const Reference& ref) {
  const korvantise::ModelState& model = program.model;
  uint32_t n = static_cast<uint32_t>(ref.vertex_count);
  if (model.vertex_count != ref.vertex_count) fail("the vertex count differs");
  if (model.screen_points != program.memory.arena + 6 * n) fail("screen_points is misplaced");
  if (model.stroke_list != model.screen_points + 4 * n + 4) fail("stroke_list is misplaced");
  if (10 * n + 4 * uint32_t(model.stroke_count) + 4 > kArenaBytes) fail("the model overflows the arena");
}

void check_segment() {
  World& w = world();
  const uint8_t* segment = platform::data_segment();
  size_t arena_end = size_t{w.arena} + kArenaBytes;
  if (korvantise::program.arena_faults != 0) fail("an access outside the arena");
  if (std::memcmp(segment, w.segment_before.data(), w.arena) != 0 ||
      std::memcmp(segment + arena_end, w.segment_before.data() + arena_end, 0x10000 - arena_end) != 0)
    fail("a byte outside the arena changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = world();
  int16_t perspective = g_perspective = static_cast<int16_t>((size / 4) % 2);
  prepare(g_profile = static_cast<int16_t>(1 + size % 4));
  std::memcpy(w.segment_before.data(), platform::data_segment(), w.segment_before.size());
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<std::string> problem;
  int status = platform::run_program(w.machine, [&] {
    platform::DosTextFile file;
    file.open_bytes(std::string(bytes));
    problem = korvantise::read_model(file, perspective);
  });
  if (status != 0 && status != 1) fail("the program ended in an unexpected way");
  check_segment();
  Outcome actual = status == 1 ? Outcome::out_of_memory : problem ? Outcome::refused : Outcome::loaded;
  Reference ref = read_reference(bytes);
  check_outcome(ref, actual, problem);
  if (actual != Outcome::loaded) return 0;
  check_layout(ref);
  check_strokes(ref);
  check_vertices(ref, perspective);
  return 0;
}
