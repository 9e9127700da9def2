// Shift+F12's recordings: NAME.gif, the pictures the window showed at 4:3
// (as F12 saves them) each held for as long as it was shown, written as they
// come, and NAME.txt, the script that replays the session up to its end
// (host/live/recorder.h writes it).  NAME is the next free name of F12's,
// so a recording and the pictures around it sort in the order they were
// made.  Both files appear only once whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/pictures/held_gif.h"
#include "host/pictures/output_file.h"
#include "platform/machine/machine.h"

namespace host::window {

class Recording {
 public:
  // Claims the next free name in `folder` (made when needed); false, with
  // `error` set, when no file can be made there.
  bool start(const std::string& folder, std::string& error);
  // The machine's picture, on screen from `at_ms` of the recording.  A
  // picture that cannot be written is remembered for stop() to say.
  void frame(const platform::Machine& machine, int64_t at_ms);
  // Writes the script and ends the GIF at `end_ms`: the path of NAME.gif,
  // or nothing with `error` set.
  std::optional<std::string> stop(const std::string& script, int64_t end_ms, std::string& error);
  // Where its files go, without their endings.
  const std::string& stem() const { return stem_; }

 private:
  std::string stem_;
  PendingFile gif_file_;
  HeldGif gif_;
  std::string failure_;  // the first picture that could not be written
};

// Writes `text` whole to `path`, or says why not in `error`.
bool write_text_file(const std::string& path, const std::string& text, std::string& error);

}  // namespace host::window
