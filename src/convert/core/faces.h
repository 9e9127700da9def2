// Faces already read, as a model file: for a reader outside the converter
// (the page's, which walks its scene in the browser) that hands over plain
// lists instead of a file.  The same pipeline as a file's: clustered as they
// are taken when far over the arena, else welded exactly, put back in the
// file's own frame, then converted.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "convert/core/convert_mesh.h"

namespace convert {

struct FaceList {
  // Each face: its corner count, its pen colour, then each corner's point.
  std::span<const std::uint32_t> words;
  // Three coordinates a point, placed in the scene.
  std::span<const float> points;
  // Null, or three channels from 0 to 1 for each point (red below 0 where a
  // point has no colour of its own).
  const float* point_colors = nullptr;
};

std::optional<Conversion> convert_faces(const FaceList& faces, std::string_view name, std::string_view head,
                                        const ConvertOptions& options, std::string& error);

}  // namespace convert
