// A live session written down as a headless script that replays it: what
// the session did to the mouse and keyboard becomes the script's verbs, and
// the pictures it showed become `wait` steps, one a picture, each as long as
// the picture stayed.
//
// The script is written so that a replay sees each picture where the
// session showed it.  The program acts on an input before it asks for the
// next, so a picture shown at a request holds everything given before the
// latest request for the mouse state or a key; what was given since (the
// inputs of that request and of the motion requests after it) is written
// after the picture's `wait`.  Such a group is written as the program read
// it: its motion as one step, then where the pointer ended, then each change
// of the buttons in turn and the keys.  A replay that settles at every
// `wait` then sees the same picture there.
//
// A script always starts where the session did: a recording begun later
// holds every step before it too, without waits, so that a replay reaches
// the recording's first picture with no pictures of its own before it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/live/live_session.h"

namespace host::live {

// The longest `wait` a script may hold; a longer picture is several.
inline constexpr int64_t kLongestScriptWaitMs = 600'000;
// The most mickeys of one `motion` step; more is several.
inline constexpr int kMostScriptMickeys = 1'000'000;

class Recorder : public SessionObserver {
 public:
  // Given the machine showing a recording's picture and its time, in
  // milliseconds since the recording began.
  using FrameOut = std::function<void(platform::Machine&, int64_t at_ms)>;

  // A recording of pictures from `now` on: its first picture is the one the
  // machine shows now (given to `frames` at once), each one shown after it
  // goes to `frames` too.  `header` (comment lines) begins its script.
  // Replaces a recording under way.
  void start(platform::Machine& machine, Clock::time_point now, const std::string& header, FrameOut frames);
  // Ends the recording at `now`: its script, the last picture held until
  // `end_ms`.  Nothing when none is under way.
  struct Stopped {
    std::string script{};
    int64_t end_ms = 0;
  };
  std::optional<Stopped> stop(Clock::time_point now);
  bool recording() const { return recording_.has_value(); }
  // How long the recording has run at `now` (zero when none is under way).
  Clock::duration elapsed(Clock::time_point now) const;

  // The whole session, timed from `now` and never given pictures: kept
  // apart from the recordings, for a script of the session at its end.
  void start_session(Clock::time_point now, const std::string& header);
  std::optional<std::string> stop_session(Clock::time_point now);

  // The session's doings.
  void request_began(platform::InputRequest what) override;
  void moved_to(Point to) override;
  void added_motion(Point mickeys) override;
  void set_buttons(uint16_t word) override;
  void pressed_key(uint16_t key) override;
  void presented(platform::Machine& machine, Clock::time_point when) override;

 private:
  // One script under way: its text up to its last picture's wait, which is
  // written once the next picture (or the end) says how long it was.
  struct Track {
    std::string text{};
    std::string since_picture{};  // whole groups given after the last picture
    Clock::time_point start{};
    std::optional<int64_t> last_picture_ms{};  // nothing: no picture yet
    FrameOut frames{};
  };

  // What the program is given at one request for the mouse state or a key
  // and the motion requests after it: it reads the motion as one, and the
  // pointer where it ends.
  struct Group {
    Point motion{};
    std::optional<Point> pointer{};
    std::string buttons{};  // press and release lines, in order
    std::string keys{};
  };

  std::string group_text() const;
  void end_group();
  void picture(Track& track, Clock::time_point when);
  std::string finish(Track& track, Clock::time_point when) const;
  static int64_t end_ms(const Track& track, Clock::time_point when);

  std::string untimed_;  // every whole group since the session began
  Group group_;
  uint16_t buttons_ = 0;
  std::optional<Point> pointer_;  // as the script last placed it
  std::optional<Track> recording_;
  std::optional<Track> session_;
};

}  // namespace host::live
