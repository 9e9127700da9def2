// A mesh as a model file: the edges it draws, the pen path, the fit into the
// arena, and the text, with what was done counted for the summary line.
// Free of any file format; the scene reader gives it its mesh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "convert/core/edges.h"
#include "convert/core/frame.h"
#include "convert/core/mesh.h"

namespace convert {

struct ConvertOptions {
  EdgeOptions edges;
  uint8_t color = 0;  // 0: each material's own; 1 to 15: everything in that colour
  uint32_t arena_bytes = 0;  // 0: the viewer's default
  FrameChoice frame;         // --up and --front over the file's own frame
};

struct ModelCounts {
  size_t vertices = 0;
  size_t edges = 0;
  size_t dots = 0;
};

struct Conversion {
  std::string text;  // the model file
  ModelCounts input;
  ModelCounts output;
  size_t pen_strokes = 0;  // drawn runs, each begun by lifting the pen
  uint64_t bytes = 0;      // of the arena
  uint32_t arena_bytes = 0;
  bool simplified = false;
  size_t triangles_before = 0;
  size_t triangles_after = 0;
  // Simplified coarsely past the triangles careful simplifying kept, else 0.
  size_t careful_triangles = 0;
  bool dots_sampled = false;  // too many points: an even sample of them is drawn
  // Clustered as it was read: the input is known by its triangles alone.
  bool clustered_while_read = false;
  Frame frame;                // the file's frame the model was turned from
  std::string warning;        // one line worth telling, such as a missing material library
};

std::optional<Conversion> convert_mesh(Mesh mesh, const ConvertOptions& options, std::string& error);

// "NAME (y up, +z front): 1,012 vertices, 2,980 edges -> 1,012 vertices, 2,980 edges in 41
// pen strokes; 38,120 of 56,400 bytes", with what simplifying did.  A mesh
// clustered as it was read is known by its triangles: "NAME (frame):
// 1,002,528 triangles -> 2,620 vertices, ..., simplified to 4,972 triangles; ...".
// A surface too rough for careful simplifying says how far it went: "...,
// simplified to 7,901 triangles, coarsely past the 16,046 careful simplifying kept; ...".
std::string summary_line(const std::string& name, const Conversion& conversion);

}  // namespace convert
