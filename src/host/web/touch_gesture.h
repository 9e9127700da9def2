// What fingers on the canvas mean to the emulated mouse.  A phone has no
// pointer to lock and no buttons: a finger that lands is a left click there
// (on the options screen, the file list and the key prompts), a finger that
// slides turns the model during a viewing run, and two fingers that tap
// together are the button that ends the run.  The host decides which
// meaning holds, since only it knows which screen the program shows.
#pragma once

#include <vector>

#include "host/web/page_event.h"

namespace host::web {

struct Touch {
  long id = 0;         // the browser's identifier, the same for one finger from landing to lifting
  live::Point at{};  // CSS pixels from the canvas's corner
};

class TouchGesture {
 public:
  // Each gives the page events that the change of one finger makes.
  std::vector<PageEvent> began(const Touch& touch, live::Point canvas_size);
  std::vector<PageEvent> moved(const Touch& touch, live::Point canvas_size);
  // A finger lifted, or taken away by the browser (a cancelled touch).
  std::vector<PageEvent> ended(const Touch& touch, live::Point canvas_size);

 private:
  int fingers_ = 0;       // on the canvas now
  int most_fingers_ = 0;  // at once since the first one landed
  long first_id_ = 0;     // the finger that landed first: the one that clicks and turns
  bool first_down_ = false;
  live::Point last_{};  // where the first finger was last
  int travel_px_ = 0;     // how far the first finger has slid
};

}  // namespace host::web
