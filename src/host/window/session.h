// The window's side of a live run (host/live/live_session.h runs it): the
// desktop's SDL events become the session's events, the window's own keys
// and the mouse capture stay here, and a present puts the picture in the
// window.  While the program only polls, the session sleeps in SDL's wait.
#pragma once

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>

#include "host/host_options.h"
#include "host/live/live_session.h"
#include "host/live/recorder.h"
#include "host/window/recording.h"
#include "host/window/screen.h"
#include "platform/machine/machine.h"

namespace host::window {

// Exit status of a run ended by Ctrl+C in the terminal: 128 + SIGINT, as a
// shell reports a program the signal ended.
inline constexpr int kInterruptedStatus = 130;

// Set by the SIGINT handler; the next input request ends the run.
extern volatile std::sig_atomic_t g_interrupted;

class Session : public platform::Host, private live::FrontEnd {
 public:
  Session(Screen& screen, const HostOptions& options);
  void on_input_request(platform::Machine& machine, platform::InputRequest what) override {
    engine_.on_input_request(machine, what);
  }
  // The window closes: a recording under way is saved, and --record's
  // script written.  0, or 2 when --record's file cannot be written.
  int end_of_session();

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
  void before_present(platform::Machine& machine, Clock::time_point now) override;
  void woke(platform::Machine& machine) override { check_interrupt(machine); }
  void request_ends(platform::Machine& machine) override;

  bool graphics() const { return engine_.graphics(); }
  std::optional<live::LiveEvent> translate(platform::Machine& machine, const SDL_Event& event);
  std::optional<live::LiveEvent> motion(const SDL_MouseMotionEvent& motion);
  std::optional<live::LiveEvent> button(const SDL_MouseButtonEvent& button);
  std::optional<live::LiveEvent> key(platform::Machine& machine, const SDL_KeyboardEvent& key);
  void handle_window(platform::Machine& machine, const SDL_WindowEvent& window);

  bool handle_window_key(platform::Machine& machine, const SDL_KeyboardEvent& event);
  void set_capture(bool captured);
  void toggle_fullscreen(platform::Machine& machine);
  void keep_pointer_cell(platform::Machine& machine);
  void follow_files(platform::Machine& machine);
  void follow_program_pointer(platform::Machine& machine);
  Point virtual_point(Point window_point);
  Point whole_mickeys(int dx, int dy);
  void take_snapshot(platform::Machine& machine);
  void toggle_recording(platform::Machine& machine);
  void stop_recording();
  std::string script_header() const;
  void show_message(const std::string& message);
  void update_title();
  void check_interrupt(platform::Machine& machine);

  const SDL_Event* peek_event();

  Screen& screen_;
  double sensitivity_ = 1.0;
  std::string shot_dir_;  // --shot-dir; empty: the desktop's pictures folder
  std::string model_;     // the model shown or last loaded; empty: none
  uint64_t seen_file_events_ = 0;
  bool captured_ = false;  // the mouse, during a viewing run
  FrameTimes times_;
  std::optional<SDL_Event> next_event_;
  double mickey_rest_x_ = 0.0;
  double mickey_rest_y_ = 0.0;
  Point pointer_at_{};                // the driver's position as the host last knew it
  std::optional<Point> warp_echo_;    // where our own warp will report the pointer
  // For a moment after a fullscreen toggle the pointer's cell is held while
  // the window moves and takes its new size.
  bool holding_cell_ = false;
  Clock::time_point hold_until_{};
  std::string message_;
  Clock::time_point message_until_{};
  std::string started_with_;  // the model the window was started with
  std::string record_path_;   // --record
  std::optional<Recording> recording_;
  long long recorded_seconds_ = -1;  // as the title last said
  live::Recorder recorder_;
  live::LiveSession engine_;  // last: it is given this front end
};

}  // namespace host::window
