// Which way a mesh file's model stands, and the turn into the viewer's frame.
// At longitude 0, latitude 0 the viewer looks at the model's front: its up
// is the screen's up, its right the screen's right, nothing mirrored.  The
// viewer's frame is x right, y toward the viewer, z up (left-handed); nearly
// every mesh file is right-handed, so its turn is a change of axes plus the
// one reflection the change of handedness needs.  The formats' conventions
// live here, free of any reader, so the page applies the same frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace convert {

enum class Axis : uint8_t { x, y, z };

// A unit vector along one axis.
struct Direction {
  Axis axis = Axis::z;
  int8_t sign = 1;  // +1 or -1
  bool operator==(const Direction&) const = default;
};

struct Frame {
  Direction up{Axis::z, 1};
  Direction front{Axis::y, 1};  // the way the model's front faces
  bool left_handed = true;      // right = -(up x front) instead of up x front
  bool operator==(const Frame&) const = default;
};

// The viewer's own frame: a mesh in it is shown as it is.
inline constexpr Frame kViewerFrame{};
// glTF's, and the modelling programs' usual one: y up, +z front, right-handed.
inline constexpr Frame kYUpFrame{{Axis::y, 1}, {Axis::z, 1}, false};
// 3-D printing's and CAD's: z up, -y front, right-handed.
inline constexpr Frame kZUpFrame{{Axis::z, 1}, {Axis::y, -1}, false};

// The frame a format's files are made in where the file does not say, by the
// file's extension without the dot (any case): y up for glTF, OBJ, PLY, OFF,
// X3D, VRML, LWO and most others; z up for STL, 3MF, AMF, 3DS and the
// other formats of CAD and 3-D printing.
Frame convention_frame(std::string_view extension);

// A file name's extension without the dot, in lower case: what follows the
// last dot of its last part, none for a name that starts with its only dot
// (".obj", a hidden file).  The one reading of a name's format, for the
// conventions here and for every reader.
std::string extension_of(std::string_view name);

// "+x", "-y", "z" (which is "+z"); nothing for anything else.
std::optional<Direction> parse_direction(std::string_view text);
std::string direction_name(Direction direction);  // "+z"
// "y up, +z front", with ", left-handed" for a left-handed file.
std::string frame_name(const Frame& frame);

// What the command line says instead of the file; either may be missing.
struct FrameChoice {
  std::optional<Direction> up;
  std::optional<Direction> front;
};

// An up and a front along one axis name no frame.
bool contradicts(const FrameChoice& choice);
// The rule every caller keeps, with its one message ("--up and --front lie
// along one axis"), or nothing when the choice names a frame.
std::optional<std::string> choice_problem(const FrameChoice& choice);
// The file's frame with the choice put over it.  When only one of up and
// front is chosen and the file's other one lies along it, the other becomes
// the usual one for that up (-y front for z up, else +z; +z up for a front
// across z, else +y).  A contradicting choice gives the file's frame.
Frame choose_frame(const Frame& file, const FrameChoice& choice);

// Rows are the viewer's x, y and z (right, front, up) in the file's axes;
// the viewer's position of a file point p is rows * p.
using Matrix3 = std::array<std::array<float, 3>, 3>;
Matrix3 viewer_turn(const Frame& frame);
void turn_into_viewer(std::vector<std::array<float, 3>>& positions, const Frame& frame);

// Collada's up_axis, from the file's first bytes (its asset element), or
// nothing when they do not name it.
std::optional<Frame> collada_frame(std::string_view head);

// Some of Assimp's readers (3DS, ASE, DXF, IFC, MD2, MD5, MDC, IQM) turn
// their z-up scene to y up on their own, and its Collada reader turns a
// scene to y up by its up_axis unless told not to.  These put the positions
// back as the file has them, so that the format's convention, and --up and
// --front, speak of the file's own axes (the desktop and the page, whose
// reader cannot be told, alike).
void undo_reader_turn(std::vector<std::array<float, 3>>& positions, std::string_view extension);
void undo_collada_turn(std::vector<std::array<float, 3>>& positions, const Frame& collada);

}  // namespace convert
