// --crop=model: the box a model's lines take up in the viewer's pictures,
// found from the pictures alone (the host never looks at the program's
// state).  The viewer's only other marks are the labels and the angle
// read-out, text that the BIOS, or the program on Hercules, draws in
// character cells; what is not text and not background is the model.
#pragma once

#include <cstdint>
#include <optional>

#include "host/pictures/framing.h"
#include "platform/machine/image.h"

namespace host {

class ModelBox {
 public:
  // Every picture of a run, all of one size.
  void add(const platform::Image& picture);
  // The box holding every line of every picture added, widened on each side
  // by 4 % of its own width or height, at least 2 pixels, within the
  // picture; nothing when no picture showed a line.
  std::optional<Box> box() const;

 private:
  std::optional<uint32_t> background_;
  int width_ = 0;
  int height_ = 0;
  int left_ = 0;
  int top_ = 0;
  int right_ = 0;  // inclusive
  int bottom_ = 0;
  bool seen_ = false;
};

// Whether the 8-pixel-wide cell at (left, top), `rows` high, holds exactly
// one printable glyph of the machine's font of that height (8 or 14), in
// one colour on `background`.
bool is_text_cell(const platform::Image& picture, int left, int top, int rows, uint32_t background);

}  // namespace host
