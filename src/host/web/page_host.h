// The web page's side of a run: the browser's mouse and key events, taken
// through Emscripten's html5 API, go into the emulated mouse and keyboard at
// the program's input requests, and a changed picture goes onto the canvas.
// The program polls without end, so each request that finds nothing new
// hands the browser control until the next event (or until a changed
// picture is due): an idle page spends no time at all.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/web/page_event.h"
#include "host/live/button_feed.h"
#include "host/live/frame_pacer.h"
#include "host/live/quiet_polls.h"
#include "host/live/screen_fit.h"
#include "platform/machine/machine.h"

namespace host::web {

// How long the program spends on a frame, and the page on showing it.
struct FrameStats {
  int frames = 0;
  double program_ms_total = 0;
  double program_ms_worst = 0;
  int worst_frame = 0;  // which frame it was, counting from 1
  int presents = 0;
  double present_ms_total = 0;
};

class PageHost : public platform::Host {
 public:
  explicit PageHost(platform::Machine& machine);
  void on_input_request(platform::Machine& machine, platform::InputRequest what) override;

  // Called by the event handlers; the next request takes the event.
  void queue(const PageEvent& event);
  // Shows the last picture and says how the program ended.
  void program_ended(int status);
  // The picture on screen now at 4:3, offered as a PNG download.
  void save_picture();
  const FrameStats& frame_stats() const { return stats_; }

 private:
  using Clock = std::chrono::steady_clock;

  struct Pumped {
    bool took_input = false;
    bool held_back = false;  // a button event waits for the program's next state poll
  };

  Pumped pump(platform::InputRequest what);
  bool handle(const PageEvent& event, platform::InputRequest what);
  bool handle_motion(const PageEvent& event);
  bool handle_button(const PageEvent& event, platform::InputRequest what);
  bool takes_press_from(ButtonSource source) const;
  void follow_screen();
  // The line under the picture that says what the program waits for.
  void show_status(const char* status);
  void move_pointer(const PageEvent& event);
  bool note_activity(const Pumped& pumped);
  void present_if_due();
  void present();
  void hand_over(int timeout_ms);
  void count_frame(Clock::time_point now);

  platform::Machine& machine_;
  std::deque<PageEvent> events_;
  live::ButtonFeed buttons_;
  live::FramePacer pacer_;
  live::QuietPolls quiet_;
  bool graphics_ = false;
  uint64_t generation_at_return_ = 0;
  Clock::time_point returned_at_{};
  Clock::time_point handed_over_at_{};
  const char* status_ = nullptr;
  std::vector<std::uint8_t> rgba_;
  FrameStats stats_;
};

}  // namespace host::web
