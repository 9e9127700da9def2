// The window's side of a run: at every input request of the program it takes
// the desktop's events into the emulated mouse and keyboard, presents the
// picture when it has changed, and, when the program is only polling and
// nothing happens, sleeps until the next event instead of spinning.
#pragma once

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>

#include "host/command_line.h"
#include "host/live/button_feed.h"
#include "host/live/frame_pacer.h"
#include "host/live/quiet_polls.h"
#include "host/window/screen.h"
#include "platform/machine/machine.h"

namespace host::window {

using live::ButtonFeed;
using live::FramePacer;
using live::QuietPolls;

// Exit status of a run ended by Ctrl+C in the terminal: 128 + SIGINT, as a
// shell reports a program the signal ended.
inline constexpr int kInterruptedStatus = 130;

// Set by the SIGINT handler; the next input request ends the run.
extern volatile std::sig_atomic_t g_interrupted;

class Session : public platform::Host {
 public:
  Session(Screen& screen, const HostOptions& options);
  void on_input_request(platform::Machine& machine, platform::InputRequest what) override;

 private:
  using Clock = std::chrono::steady_clock;

  struct Pumped {
    bool took_input = false;
    bool held_back = false;  // a button event waits for the program's next state poll
  };

  Pumped pump(platform::Machine& machine, platform::InputRequest what);
  bool handle(platform::Machine& machine, const SDL_Event& event);
  bool handle_motion(platform::Machine& machine, const SDL_MouseMotionEvent& motion);
  bool handle_button(platform::Machine& machine, const SDL_MouseButtonEvent& button);
  bool handle_key(platform::Machine& machine, const SDL_KeyboardEvent& key);
  void handle_window(platform::Machine& machine, const SDL_WindowEvent& window);

  bool handle_window_key(platform::Machine& machine, const SDL_KeyboardEvent& event);
  bool answer_key_wait(platform::Machine& machine, const SDL_MouseButtonEvent& button, uint16_t held);
  void set_capture(bool captured);
  void toggle_fullscreen(platform::Machine& machine);
  void keep_pointer_cell(platform::Machine& machine);
  void follow_files(platform::Machine& machine);
  void follow_screen(platform::Machine& machine);
  void follow_program_pointer(platform::Machine& machine);
  void move_pointer(platform::Machine& machine, Point window_point);
  void add_mickeys(platform::Machine& machine, int dx, int dy);
  bool note_activity(platform::Machine& machine, const Pumped& pumped);
  void present_if_due(platform::Machine& machine);
  void take_snapshot(platform::Machine& machine);
  void show_message(const std::string& message);
  void update_title();
  void check_interrupt(platform::Machine& machine);

  const SDL_Event* peek_event();
  void drop_event() { next_event_.reset(); }
  void wait_event(std::chrono::milliseconds limit);

  Screen& screen_;
  double sensitivity_ = 1.0;
  std::string shot_dir_;  // --shot-dir; empty: the desktop's pictures folder
  std::string model_;     // the model shown or last loaded; empty: none
  uint64_t seen_file_events_ = 0;
  platform::InputRequest request_ = platform::InputRequest::mouse_state;
  bool captured_ = false;  // the mouse, during a viewing run
  ButtonFeed buttons_;
  FramePacer pacer_;
  FrameTimes times_;
  bool input_waiting_ = false;     // input taken that no present has shown yet
  Clock::time_point input_since_{};
  std::optional<SDL_Event> next_event_;
  QuietPolls quiet_;
  bool graphics_ = false;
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
};

}  // namespace host::window
