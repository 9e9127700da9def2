// The model file the viewer loads: the vertex count, x y z a vertex, the
// stroke count, then "vertex colour" a stroke.  Vertices are numbered in the
// order the pen first reaches them, and every coordinate is written in the
// fewest digits that read back as the same 32-bit float (at most nine
// significant ones), so the same drawing always gives the same bytes.
#pragma once

#include <string>
#include <vector>

#include "convert/core/mesh.h"
#include "convert/core/pen_path.h"

namespace convert {

std::string model_text(const std::vector<Point3>& positions, const PenPath& path);

// A float as written: the shortest text that reads back as the same value.
std::string float_text(float value);

}  // namespace convert
