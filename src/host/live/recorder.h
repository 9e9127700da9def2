// A live session written down as a headless script that replays it: what
// the session did to the mouse and keyboard becomes the script's verbs, and
// the pictures it showed become `wait` steps, one a picture, each as long as
// the picture stayed.
//
// The script is written so that a replay sees each picture where the
// session did.  A replay's `wait` takes the picture once the program has
// settled: at a request for the mouse state or a key after one at which it
// was given nothing.  So a picture is taken here only at such a request,
// the first one after it was shown (a picture shown while the program is
// still at work on an input, a screen cleared for the viewing run, say, is
// left out, as the replay never sees it).  What was given at that request (and at the motion
// requests after it, which the program reads with it) is written after the
// picture's `wait`.  Such a group is written as the program read it: its
// motion as one step, then where the pointer ended, then each change of the
// buttons in turn and the keys.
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
  // milliseconds since its first picture.
  using FrameOut = std::function<void(platform::Machine&, int64_t at_ms)>;
  using ClockSource = std::function<Clock::time_point()>;

  // `clock` tells the time of a request (the session's presents bring
  // their own).
  explicit Recorder(ClockSource clock = &Clock::now) : clock_(std::move(clock)) {}

  // A recording of pictures from `now` on: its first picture is the one the
  // machine shows now, or once the program has settled, and each one shown
  // after it; `frames` is given each.  `header` (comment lines) begins its
  // script.  Replaces a recording under way.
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
  void request_began(platform::Machine& machine, platform::InputRequest what) override;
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
    std::optional<Clock::time_point> first_picture{};  // the time of its pictures' 0
    int64_t last_picture_ms = 0;
    bool picture_due = false;  // one was shown that is not yet taken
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
  void picture(Track& track, platform::Machine& machine, Clock::time_point when);
  std::string finish(Track& track, Clock::time_point when) const;
  static int64_t end_ms(const Track& track, Clock::time_point when);

  ClockSource clock_;
  std::string untimed_;  // every whole group since the session began
  Group group_;
  bool settled_ = true;  // the program was given nothing at the last request for the mouse state or a key
  bool reading_motion_ = false;  // the request under way is for the motion counters
  uint16_t buttons_ = 0;
  std::optional<Point> pointer_;  // as the script last placed it
  std::optional<Track> recording_;
  std::optional<Track> session_;
};

}  // namespace host::live
