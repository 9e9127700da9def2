/*
 * Checks a mesh, puts it in the viewer's frame, rescales extreme coordinates, optionally repaints
 * it and thins its dots, then hands it to fit_drawing and copies the drawing's counts into a
 * Conversion. The checks run first, so later passes can index positions and corners without
 * testing them again. Dots are sampled before fitting, so the fit only ever sees as many dots as
 * one empty arena could hold. summary_line turns a finished Conversion into the one line that
 * reports it.
 */
#include "convert/core/convert_mesh.h"

#include <algorithm>
#include <cmath>

#include "convert/core/budget.h"
#include "convert/core/dot_sample.h"
#include "convert/core/fit.h"
#include "convert/core/model_text.h"

namespace convert {

namespace {

// Coordinates whose size is this far from 1 are brought nearer by a power
// of two, which keeps their proportions exactly: the loader can then always
// scale the model, and no coordinate is written as a denormal.
constexpr int kWidestExponent = 64;
// The edge pass keeps an item number below bit 31 and a direction flag in bit 31, so polygons plus
// segments must stay at or below 2^31 - 1.
constexpr uint64_t kMostFacesAndLines = uint64_t{1} << 31;

// A count with thousands separators and the matching noun: 1 gives "1 vertex", while 0 and 1012
// give "0 vertices" and "1,012 vertices".
std::string counted(uint64_t count, const char* one, const char* many) {
  return with_commas(count) + " " + (count == 1 ? one : many);
}

// Returns the first problem found, in the order tested, or nothing when the mesh can be drawn.
std::optional<std::string> invalid_mesh(const Mesh& mesh) {
  if (mesh.polygons.empty() && mesh.segments.empty() && mesh.dots.empty()) return "nothing to draw";
  // The edge pass numbers polygons and segments together in 31 bits.
  if (uint64_t{mesh.polygons.size()} + mesh.segments.size() >= kMostFacesAndLines)
    return "more than " + with_commas(kMostFacesAndLines - 1) + " faces and lines";
  for (const Point3& p : mesh.positions) {
    for (float c : p) {
      if (!std::isfinite(c)) return "a vertex coordinate is not a finite number";
    }
  }
  const size_t n = mesh.positions.size();
  auto out_of_range = [n](uint32_t v) { return v >= n; };
  // Every corner is tested, including any that no polygon covers.
  if (std::any_of(mesh.corners.begin(), mesh.corners.end(), out_of_range)) return "a vertex index is out of range";
  for (const Segment& s : mesh.segments) {
    if (out_of_range(s.a) || out_of_range(s.b)) return "a vertex index is out of range";
  }
  for (const Dot& d : mesh.dots) {
    if (out_of_range(d.vertex)) return "a vertex index is out of range";
  }
  for (const Polygon& p : mesh.polygons) {
    // The sum is taken in 64 bits, so a large first cannot wrap around and pass the test.
    if (p.count < 3 || uint64_t{p.first} + p.count > mesh.corners.size()) return "a polygon's corners are out of range";
  }
  return std::nullopt;
}

// When the largest absolute coordinate has a binary exponent outside -64 to 64, every coordinate
// is scaled by 2^-exponent. The largest then lies in [1, 2): for 3e30, ilogb gives 101, and 3e30 ×
// 2^-101 is about 1.18.
void bring_into_range(Mesh& mesh) {
  float largest = 0.0f;
  for (const Point3& p : mesh.positions) {
    for (float c : p) largest = std::max(largest, std::fabs(c));
  }
  // An all-zero mesh has no exponent (ilogb of 0), so it is left as it is.
  if (largest == 0.0f) return;
  int exponent = std::ilogb(largest);
  if (exponent >= -kWidestExponent && exponent <= kWidestExponent) return;
  for (Point3& p : mesh.positions) {
    for (float& c : p) {
      c = std::ldexp(c, -exponent);
      // Coordinates far smaller than the largest can shrink below the normal range, and those
      // become exactly 0.
      if (std::fpclassify(c) == FP_SUBNORMAL) c = 0.0f;
    }
  }
}

// Clearing the vertex colours matters: while any remain, an edge between two coloured vertices is
// drawn in their mean's pen and would ignore the paint.
void paint(Mesh& mesh, uint8_t color) {
  for (Polygon& p : mesh.polygons) p.color = color;
  for (Segment& s : mesh.segments) s.color = color;
  for (Dot& d : mesh.dots) d.color = color;
  mesh.vertex_colors.clear();
}

// Dots on vertices 5, 2 and 5 count as 2.
size_t distinct_dots(const Mesh& mesh) {
  std::vector<uint32_t> vertices;
  for (const Dot& d : mesh.dots) vertices.push_back(d.vertex);
  std::sort(vertices.begin(), vertices.end());
  return static_cast<size_t>(std::unique(vertices.begin(), vertices.end()) - vertices.begin());
}

}  // namespace

std::optional<Conversion> convert_mesh(Mesh mesh, const ConvertOptions& options, std::string& error) {
  if (auto problem = invalid_mesh(mesh)) {
    error = *problem;
    return std::nullopt;
  }
  Conversion conversion;
  conversion.frame = choose_frame(mesh.frame, options.frame);
  turn_into_viewer(mesh.positions, conversion.frame);
  bring_into_range(mesh);
  if (options.color != 0) paint(mesh, options.color);
  conversion.arena_bytes = options.arena_bytes ? options.arena_bytes : default_arena_bytes();
  // The input counts are taken before dots are sampled, so the summary reports the cloud as read;
  // input edges are filled in after fitting.
  conversion.input = {mesh.positions.size(), 0, distinct_dots(mesh)};
  // A mesh clustered while read records how many triangles it came from, so a nonzero count marks
  // it.
  conversion.clustered_while_read = mesh.clustered_from_triangles > 0;
  conversion.dots_sampled = sample_dots(mesh, dots_that_fit(conversion.arena_bytes));
  std::optional<Drawing> drawing = fit_drawing(mesh, options.edges, conversion.arena_bytes, error);
  if (!drawing) return std::nullopt;
  // Even a mesh that passed the checks can leave nothing, for instance when every polygon has
  // collapsed corners.
  if (drawing->graph.edges.empty() && drawing->graph.dots.empty()) {
    error = "nothing to draw";
    return std::nullopt;
  }
  conversion.input.edges = drawing->input_edges;
  conversion.output = {drawing->vertices, drawing->graph.edges.size(), drawing->graph.dots.size()};
  conversion.pen_strokes = drawing->path.runs;
  conversion.bytes = drawing->bytes;
  conversion.simplified = drawing->simplified;
  conversion.triangles_before = drawing->triangles_before;
  conversion.triangles_after = drawing->triangles_after;
  conversion.careful_triangles = drawing->careful_triangles;
  conversion.text = model_text(mesh.positions, drawing->path);
  return conversion;
}

std::string summary_line(const std::string& name, const Conversion& c) {
  auto side = [](const ModelCounts& counts) {
    std::string text = counted(counts.vertices, "vertex", "vertices") + ", " + counted(counts.edges, "edge", "edges");
    if (counts.dots) text += ", " + counted(counts.dots, "dot", "dots");
    return text;
  };
  // A clustered mesh's vertex count describes the clusters rather than the file, so its input is
  // stated in triangles.
  const std::string input =
      c.clustered_while_read ? counted(c.triangles_before, "triangle", "triangles") : side(c.input);
  std::string line = name + " (" + frame_name(c.frame) + "): " + input + " -> " + side(c.output) + " in " +
                     counted(c.pen_strokes, "pen stroke", "pen strokes");
  // A clustered mesh reports only where it ended, because its starting count already opens the
  // line.
  if (c.clustered_while_read)
    line += ", simplified to " + counted(c.triangles_after, "triangle", "triangles");
  else if (c.simplified)
    line += ", simplified from " + counted(c.triangles_before, "triangle", "triangles") + " to " +
            with_commas(c.triangles_after);
  if (c.careful_triangles)
    line += ", coarsely past the " + with_commas(c.careful_triangles) + " careful simplifying kept";
  if (c.dots_sampled) line += ", an even sample of the dots";
  // Ends with how many of the arena's bytes the model uses.
  return line + "; " + with_commas(c.bytes) + " of " + with_commas(c.arena_bytes) + " bytes";
}

}  // namespace convert
