#include "convert/core/frame.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace convert {

namespace {

constexpr Frame kXFrontFrame{{Axis::z, 1}, {Axis::x, 1}, false};

struct Convention {
  const char* extension;
  Frame frame;
};

// Formats made for printing or by CAD programs stand on their build plate:
// z up, seen from -y; so do Blender's, 3ds Max's (3DS, ASE), AutoCAD's (DXF)
// and IFC's.  The models of id Software's engines stand z up and look along
// +x.  Every other
// format, glTF by its standard and OBJ, PLY, OFF, X3D, VRML, LWO,
// Collada and FBX by the habit of the programs that write them, is y up with
// its front toward +z.
constexpr Convention kZUpFormats[] = {
    {"stl", kZUpFrame},  {"3mf", kZUpFrame},    {"amf", kZUpFrame}, {"3ds", kZUpFrame},     {"ase", kZUpFrame},
    {"ask", kZUpFrame},  {"blend", kZUpFrame},  {"dxf", kZUpFrame}, {"ifc", kZUpFrame},     {"ifczip", kZUpFrame},
    {"md2", kXFrontFrame}, {"md5mesh", kXFrontFrame}, {"mdc", kXFrontFrame}, {"iqm", kXFrontFrame}};

int index(Axis axis) { return static_cast<int>(axis); }

std::array<float, 3> vector_of(Direction d) {
  std::array<float, 3> v{};
  v[index(d.axis)] = d.sign;
  return v;
}

std::array<float, 3> cross(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The usual front for an up along this axis, and the usual up for a front.
Direction usual_front(Direction up) { return up.axis == Axis::z ? Direction{Axis::y, -1} : Direction{Axis::z, 1}; }
Direction usual_up(Direction front) { return front.axis == Axis::z ? Direction{Axis::y, 1} : Direction{Axis::z, 1}; }

}  // namespace

std::string extension_of(std::string_view name) {
  const size_t slash = name.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const size_t dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || file == "..") return "";
  std::string extension(file.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

Frame convention_frame(std::string_view extension) {
  std::string lower(extension);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Convention& c : kZUpFormats) {
    if (lower == c.extension) return c.frame;
  }
  return kYUpFrame;
}

std::optional<Direction> parse_direction(std::string_view text) {
  int8_t sign = 1;
  if (text.size() == 2 && (text[0] == '+' || text[0] == '-')) {
    sign = text[0] == '-' ? -1 : 1;
    text.remove_prefix(1);
  }
  if (text == "x") return Direction{Axis::x, sign};
  if (text == "y") return Direction{Axis::y, sign};
  if (text == "z") return Direction{Axis::z, sign};
  return std::nullopt;
}

std::string direction_name(Direction direction) {
  return std::string(direction.sign < 0 ? "-" : "+") + "xyz"[index(direction.axis)];
}

std::string frame_name(const Frame& frame) {
  std::string up = direction_name(frame.up);
  if (up[0] == '+') up.erase(0, 1);
  return up + " up, " + direction_name(frame.front) + " front" + (frame.left_handed ? ", left-handed" : "");
}

bool contradicts(const FrameChoice& choice) { return choice.up && choice.front && choice.up->axis == choice.front->axis; }

std::optional<std::string> choice_problem(const FrameChoice& choice) {
  if (contradicts(choice)) return std::string("--up and --front lie along one axis");
  return std::nullopt;
}

Frame choose_frame(const Frame& file, const FrameChoice& choice) {
  if (contradicts(choice)) return file;
  Frame frame = file;
  if (choice.up) frame.up = *choice.up;
  if (choice.front) frame.front = *choice.front;
  if (frame.up.axis == frame.front.axis) {
    if (choice.up) frame.front = usual_front(frame.up);
    else frame.up = usual_up(frame.front);
  }
  return frame;
}

Matrix3 viewer_turn(const Frame& frame) {
  const std::array<float, 3> up = vector_of(frame.up);
  const std::array<float, 3> front = vector_of(frame.front);
  std::array<float, 3> right = cross(up, front);
  if (frame.left_handed) {
    for (float& c : right) c = -c;
  }
  return {right, front, up};
}

void turn_into_viewer(std::vector<std::array<float, 3>>& positions, const Frame& frame) {
  if (frame == kViewerFrame) return;
  const Matrix3 turn = viewer_turn(frame);
  for (std::array<float, 3>& p : positions) {
    const std::array<float, 3> file = p;
    // Adding +0 keeps a negated zero from being written as "-0".
    for (int row = 0; row < 3; ++row)
      p[row] = turn[row][0] * file[0] + turn[row][1] * file[1] + turn[row][2] * file[2] + 0.0f;
  }
}

// Collada's up_axis: Y_UP (its default) looks at the model from +z, Z_UP
// from -y; X_UP has -y on the right.
std::optional<Frame> collada_frame(std::string_view head) {
  const size_t at = head.find("<up_axis>");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view value = head.substr(at + 9);
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
  if (value.substr(0, 4) == "Z_UP") return kZUpFrame;
  if (value.substr(0, 4) == "X_UP") return Frame{{Axis::x, 1}, {Axis::z, 1}, false};
  return kYUpFrame;
}

void undo_reader_turn(std::vector<std::array<float, 3>>& positions, std::string_view extension) {
  // Assimp 5.2's readers that turn the scene at its root.
  static constexpr std::string_view kTurned[] = {"3ds", "ase", "ask", "dxf", "ifc", "ifczip", "md2", "md5mesh", "mdc",
                                                 "iqm"};
  std::string format(extension);
  for (char& c : format) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (std::find(std::begin(kTurned), std::end(kTurned), format) == std::end(kTurned)) return;
  // The reader took the file's (x, y, z) to (x, z, -y).
  for (std::array<float, 3>& p : positions) p = {p[0], -p[2] + 0.0f, p[1]};
}

void undo_collada_turn(std::vector<std::array<float, 3>>& positions, const Frame& collada) {
  if (collada.up.axis == Axis::z) {
    // Z_UP was taken from (x, y, z) to (x, z, -y).
    for (std::array<float, 3>& p : positions) p = {p[0], -p[2] + 0.0f, p[1]};
  } else if (collada.up.axis == Axis::x) {
    // X_UP was taken from (x, y, z) to (-y, x, z).
    for (std::array<float, 3>& p : positions) p = {p[1], -p[0] + 0.0f, p[2]};
  }
}

}  // namespace convert
