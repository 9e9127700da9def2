#include "host/window/window_host.h"

#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "convert/convert.h"
#include "host/process/process_streams.h"
#include "host/window/screen.h"
#include "host/window/session.h"
#include "host/window/window_manager.h"

namespace host {

namespace {

extern "C" void note_interrupt(int) { window::g_interrupted = 1; }

// Ctrl+C in the terminal ends the run at the program's next input request,
// so the window is closed properly.  The handler is for one press: a second
// one kills the process at once, should the program stop asking for input.
// A process started with SIGINT ignored (a shell's background job) keeps
// ignoring it.
class InterruptCatcher {
 public:
  InterruptCatcher() {
    window::g_interrupted = 0;
    sigaction(SIGINT, nullptr, &previous_);
    if (previous_.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = note_interrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    installed_ = true;
  }
  ~InterruptCatcher() {
    if (installed_) sigaction(SIGINT, &previous_, nullptr);
  }
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;

 private:
  struct sigaction previous_ {};
  bool installed_ = false;
};

// A mesh converts while the program waits in a file call, with no events
// taken: Ctrl+C or closing the window must still end it at once.  The
// conversion fails and the run ends at the program's next input request, as
// it would have anyway.
class ConversionStop {
 public:
  ConversionStop() {
    convert::set_conversion_stop([] {
      SDL_PumpEvents();
      return window::g_interrupted != 0 || SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
    });
  }
  ~ConversionStop() { convert::set_conversion_stop({}); }
  ConversionStop(const ConversionStop&) = delete;
  ConversionStop& operator=(const ConversionStop&) = delete;
};

// Only drivers that show a picture to someone: without a list SDL falls back
// to drawing off screen, and the program would run unseen.  Wayland is tried
// only where a session can be (its library complains aloud otherwise).
// SDL_VIDEODRIVER in the environment still chooses any driver.
std::string display_drivers() {
  bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("XDG_RUNTIME_DIR") != nullptr;
  return wayland ? "x11,wayland,KMSDRM" : "x11,KMSDRM";
}

class SdlVideo {
 public:
  SdlVideo() {
    window::outlive_x_errors();
    // The host handles SIGINT itself; SDL would turn it into a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, display_drivers().c_str());
    ok_ = SDL_Init(SDL_INIT_VIDEO) == 0;
  }
  ~SdlVideo() { SDL_Quit(); }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// The model's own name, even where the program was given its DOS name.
std::string window_title(const HostOptions& options) {
  if (!options.model_file.empty()) {
    return "korvantise - " + std::filesystem::path(options.model_file).filename().string();
  }
  return options.program_args.empty() ? "korvantise" : "korvantise - " + options.program_args.front();
}

int no_window(const std::string& reason) {
  const std::string message = "cannot open a window, no display (" + reason +
                              "); --render=OUT.png MODEL pictures a model without one, and --headless --script FILE "
                              "runs the program without one";
  std::cerr << "korvantise: " << message << "\n";
  // Started from a menu, the person sees this or nothing; SDL may still
  // reach a display that its window could not use.
  if (!::isatty(STDERR_FILENO)) show_error_box(message);
  return 2;
}

}  // namespace

void show_error_box(const std::string& text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "korvantise", text.c_str(), nullptr);
}

int run_window_host(const HostOptions& options, const std::function<void()>& program) {
  SdlVideo video;
  if (!video.ok()) return no_window(SDL_GetError());
  std::string error;
  window::WindowSetup setup{options.window_size, options.fullscreen, options.scaling};
  std::unique_ptr<window::Screen> screen = window::Screen::open(window_title(options), setup, error);
  if (!screen) return no_window(error);
  SDL_ShowCursor(SDL_DISABLE);  // over the window the emulated driver draws the pointer
  SDL_StopTextInput();

  platform::Machine machine(with_process_streams(options.machine));
  window::Session session(*screen, options);
  machine.set_host(&session);
  InterruptCatcher interrupts;
  ConversionStop conversion_stop;
  int status = platform::run_program(machine, program);
  SDL_SetRelativeMouseMode(SDL_FALSE);
  // A script that cannot be written is a failed output, whatever ended the run.
  if (session.end_of_session() != 0 && status == 0) status = 2;
  return status;
}

}  // namespace host
