#include "host/window/window_host.h"

#include <SDL.h>

#include <csignal>
#include <iostream>

#include "host/window/screen.h"
#include "host/window/session.h"

namespace host {

namespace {

extern "C" void note_interrupt(int) { window::g_interrupted = 1; }

// Ctrl+C in the terminal ends the run at the program's next input request,
// so the window is closed properly.  The handler is for one press: a second
// one kills the process at once, should the program stop asking for input.
class InterruptCatcher {
 public:
  InterruptCatcher() {
    window::g_interrupted = 0;
    struct sigaction action {};
    action.sa_handler = note_interrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
  }
  ~InterruptCatcher() { sigaction(SIGINT, &previous_, nullptr); }
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;

 private:
  struct sigaction previous_ {};
};

class SdlVideo {
 public:
  SdlVideo() {
    // The host handles SIGINT itself; SDL would turn it into a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    ok_ = SDL_Init(SDL_INIT_VIDEO) == 0;
  }
  ~SdlVideo() { SDL_Quit(); }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

std::string window_title(const HostOptions& options) {
  return options.program_args.empty() ? "korvantise" : "korvantise - " + options.program_args.front();
}

int no_window(const std::string& reason) {
  std::cerr << "korvantise: cannot open a window (" << reason << "); use --headless to run without a display\n";
  return 2;
}

}  // namespace

int run_window_host(const HostOptions& options, const std::function<void()>& program) {
  SdlVideo video;
  if (!video.ok()) return no_window(SDL_GetError());
  std::string error;
  std::unique_ptr<window::Screen> screen = window::Screen::open(window_title(options), error);
  if (!screen) return no_window(error);
  SDL_ShowCursor(SDL_DISABLE);  // over the window the emulated driver draws the pointer
  SDL_StopTextInput();

  platform::MachineConfig config = options.machine;
  config.stdout_copy = &std::cout;
  config.stderr_copy = &std::cerr;
  platform::Machine machine(config);
  window::Session session(*screen, options);
  machine.set_host(&session);
  InterruptCatcher interrupts;
  int status = platform::run_program(machine, program);
  SDL_SetRelativeMouseMode(SDL_FALSE);
  return status;
}

}  // namespace host
