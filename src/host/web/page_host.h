// The web page's side of a live run (host/live/live_session.h runs it): the
// browser's mouse, key and touch events, taken through Emscripten's html5
// API, become the session's events, and a present puts the picture on the
// canvas.  The program polls without end, so each request that finds nothing
// new hands the browser control until the next event (or until a changed
// picture is due): an idle page spends no time at all.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/web/page_event.h"
#include "host/live/live_session.h"
#include "host/live/recorder.h"
#include "host/live/screen_fit.h"
#include "host/pictures/held_gif.h"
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

class PageHost : public platform::Host, private live::FrontEnd {
 public:
  explicit PageHost(platform::Machine& machine);
  void on_input_request(platform::Machine& machine, platform::InputRequest what) override {
    engine_.on_input_request(machine, what);
  }

  // Called by the event handlers; the next request takes the event.
  void queue(const PageEvent& event);
  // Shows the last picture and says how the program ended.
  void program_ended(int status);
  // The picture on screen now at 4:3, offered as a PNG download.
  void save_picture();
  // The model the program was started with, which a recording's script
  // names in its replay's command.
  void set_started_with(std::string model) { started_with_ = std::move(model); }
  const FrameStats& frame_stats() const { return stats_; }

 private:
  using Clock = std::chrono::steady_clock;

  // The session's questions.
  std::optional<bool> next_is_button() override;
  std::optional<live::LiveEvent> take(platform::Machine& machine) override;
  void wait(std::optional<std::chrono::milliseconds> limit) override;
  Clock::time_point present(platform::Machine& machine, std::optional<Clock::time_point> input_since) override;
  void request_begins(platform::Machine& machine, platform::InputRequest what) override;
  void screen_followed(platform::Machine& machine, platform::InputRequest what) override;
  void screen_changed(platform::Machine& machine, bool graphics) override;
  void kept_busy() override;
  void request_ends(platform::Machine& machine) override;

  bool takes_press_from(ButtonSource source) const;
  // The line under the picture that says what the program waits for.
  void show_status(const char* status);
  void hand_over(int timeout_ms);
  void count_frame(Clock::time_point now);
  // Recordings, as the window's Shift+F12 makes them: the pictures shown at
  // 4:3 as a GIF, and the script that replays the session (the recorder the
  // window uses writes it).  The GIF is written, as it comes, into a file
  // of the page's memory, and offered with the script once it ends.
  void toggle_recording(platform::Machine& machine);
  void stop_recording();
  std::string script_header() const;

  platform::Machine& machine_;
  std::deque<PageEvent> events_;
  uint64_t generation_at_return_ = 0;
  Clock::time_point returned_at_{};
  Clock::time_point handed_over_at_{};
  const char* status_ = nullptr;
  std::vector<std::uint8_t> rgba_;
  FrameStats stats_;
  std::string started_with_;
  std::FILE* gif_file_ = nullptr;
  std::optional<HeldGif> gif_;
  std::string gif_error_;  // the first picture that could not be written
  live::Recorder recorder_;
  live::LiveSession engine_;  // last: it is given this front end and the recorder
};

}  // namespace host::web
