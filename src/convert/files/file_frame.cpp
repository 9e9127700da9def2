#include "convert/files/file_frame.h"

#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cstdint>
#include <optional>
#include <string>

namespace convert {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::optional<Direction> axis_setting(const aiMetadata& meta, const char* axis_key, const char* sign_key) {
  int32_t axis = -1, sign = 1;
  if (!meta.Get(axis_key, axis) || axis < 0 || axis > 2) return std::nullopt;
  meta.Get(sign_key, sign);
  return Direction{static_cast<Axis>(axis), static_cast<int8_t>(sign < 0 ? -1 : 1)};
}

// FBX's global settings: its up, its front and its right ("coord") axis,
// each with a sign; a right that is not up x front makes it left-handed.
std::optional<Frame> fbx_frame(const aiScene& scene) {
  if (!scene.mMetaData) return std::nullopt;
  std::optional<Direction> up = axis_setting(*scene.mMetaData, "UpAxis", "UpAxisSign");
  std::optional<Direction> front = axis_setting(*scene.mMetaData, "FrontAxis", "FrontAxisSign");
  if (!up || !front || up->axis == front->axis) return std::nullopt;
  Frame frame{*up, *front, false};
  if (std::optional<Direction> right = axis_setting(*scene.mMetaData, "CoordAxis", "CoordAxisSign")) {
    const Matrix3 turn = viewer_turn(frame);  // its first row is up x front
    frame.left_handed = turn[0][static_cast<int>(right->axis)] == -right->sign;
  }
  return frame;
}

}  // namespace

Frame file_frame(const aiScene& scene, std::string_view extension, std::string_view head) {
  const std::string format = lower(extension);
  if (format == "dae" || format == "zae") {
    if (std::optional<Frame> frame = collada_frame(head)) return *frame;
    return kYUpFrame;
  }
  if (std::optional<Frame> frame = fbx_frame(scene)) return *frame;
  return convention_frame(format);
}

}  // namespace convert
