// A live run, written once for the window and the page: at every input
// request of the program it pumps the front end's events into the emulated
// mouse and keyboard (holding a button back until the program has polled the
// change before it), follows the screen between text and graphics, presents
// a changed picture when due, and, once the program only polls and nothing
// happens, lets the front end wait for its next event.  A front end turns
// its own events (SDL's, the browser's) into LiveEvents and shows pictures.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "host/live/button_feed.h"
#include "host/live/frame_pacer.h"
#include "host/live/quiet_polls.h"
#include "host/live/screen_fit.h"
#include "platform/machine/machine.h"

namespace host::live {

// One event for the program, in the machine's terms.
struct LiveEvent {
  enum class Kind { motion, button, key };
  Kind kind = Kind::motion;
  Point mickeys{};               // motion: added to the driver's counters
  std::optional<Point> pointer{};// motion, button: where the pointer goes on text screens
  uint16_t button = 0;           // button: a platform::MouseButton bit
  bool pressed = false;
  bool unseen = false;  // button: a press that must not reach the program (it took the mouse back)
  uint16_t key = 0;     // key: the BIOS key word
};

// What the session asks of a front end.
class FrontEnd {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~FrontEnd() = default;
  // Whether an event waits, and whether it is a button of the program's
  // mouse (which may have to wait for a state poll); nothing: none waits.
  virtual std::optional<bool> next_is_button() = 0;
  // Takes the waiting event: what it means to the program, or nothing when
  // it was the front end's own.
  virtual std::optional<LiveEvent> take(platform::Machine& machine) = 0;
  // Waits for the next event at most `limit` (nothing: as long as it takes).
  virtual void wait(std::optional<std::chrono::milliseconds> limit) = 0;
  // Shows the machine's picture; returns the moment the next refresh is
  // counted from.  `input_since`: when the first input not yet shown came.
  virtual Clock::time_point present(platform::Machine& machine, std::optional<Clock::time_point> input_since) = 0;

  // The request begins, before and after the screen is followed.
  virtual void request_begins(platform::Machine&, platform::InputRequest) {}
  virtual void screen_followed(platform::Machine&, platform::InputRequest) {}
  // The screen changed between text and graphics.
  virtual void screen_changed(platform::Machine&, bool /*graphics*/) {}
  // Called before each look at whether a present is due.
  virtual void before_present(platform::Machine&, Clock::time_point) {}
  // After a wait for an event, and in its place when the request was busy.
  virtual void woke(platform::Machine&) {}
  virtual void kept_busy() {}
  virtual void request_ends(platform::Machine&) {}
};

// What a session does to the machine's devices, as it does it, and each
// picture it shows: a recorder turns this into a script that replays.
class SessionObserver {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~SessionObserver() = default;
  // A request begins; buttons left out at a change of screen come before.
  virtual void request_began(platform::Machine&, platform::InputRequest) {}
  virtual void moved_to(Point) {}              // the pointer, on a text screen
  virtual void added_motion(Point) {}          // mickeys
  virtual void set_buttons(uint16_t) {}        // the buttons word the program reads
  virtual void pressed_key(uint16_t) {}        // a BIOS key word
  virtual void presented(platform::Machine&, Clock::time_point) {}
};

struct LiveSettings {
  double refresh_hz = 60.0;
  // The longest wait while the program polls with a changed picture or not.
  std::chrono::milliseconds longest_wait{50};
  // With nothing to present, wait for the next event without a limit.
  bool wait_without_end_when_clean = false;
};

class LiveSession : public platform::Host {
 public:
  using Clock = std::chrono::steady_clock;

  LiveSession(FrontEnd& front, LiveSettings settings);
  void on_input_request(platform::Machine& machine, platform::InputRequest what) override;

  // Presents now, whether due or not.
  void present(platform::Machine& machine);
  // The picture must be shown again (the front end's surface was lost).
  void mark_dirty() { pacer_.mark_dirty(); }
  // Told everything the session does from now on (null: nobody is).
  void set_observer(SessionObserver* observer) { observer_ = observer; }

  bool graphics() const { return graphics_; }
  platform::InputRequest request() const { return request_; }
  const ButtonFeed& buttons() const { return buttons_; }

 private:
  struct Pumped {
    bool took_input = false;
    bool held_back = false;  // a button event waits for the program's next state poll
  };

  Pumped pump(platform::Machine& machine, platform::InputRequest what);
  bool apply(platform::Machine& machine, const LiveEvent& event, platform::InputRequest what);
  bool apply_motion(platform::Machine& machine, const LiveEvent& event);
  bool apply_button(platform::Machine& machine, const LiveEvent& event, platform::InputRequest what);
  void follow_screen(platform::Machine& machine);
  bool note_activity(platform::Machine& machine, const Pumped& pumped);
  void present_if_due(platform::Machine& machine);
  void wait_for_event();
  void set_buttons(platform::Machine& machine);
  void move_pointer(platform::Machine& machine, Point to);

  FrontEnd& front_;
  SessionObserver* observer_ = nullptr;
  LiveSettings settings_;
  ButtonFeed buttons_;
  FramePacer pacer_;
  QuietPolls quiet_;
  bool graphics_ = false;
  platform::InputRequest request_ = platform::InputRequest::mouse_state;
  bool input_waiting_ = false;  // input taken that no present has shown yet
  Clock::time_point input_since_{};
};

}  // namespace host::live
