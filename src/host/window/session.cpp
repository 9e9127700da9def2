#include "host/window/session.h"

#include <cmath>
#include <cstdio>

#include "host/window/pc_keys.h"
#include "host/window/shots.h"
#include "platform/machine/dos_state.h"
#include "platform/machine/mouse_driver.h"
#include "platform/shared/pc_input.h"

namespace host::window {

volatile std::sig_atomic_t g_interrupted = 0;

namespace {

using platform::InputRequest;
using platform::Machine;
using platform::MouseButton;

// The longest sleep while the program polls: it bounds how late Ctrl+C and
// the end of a title message are noticed.
constexpr std::chrono::milliseconds kLongestWait{50};
constexpr std::chrono::seconds kMessageTime{3};

uint16_t button_bit(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return platform::bit(MouseButton::left);
    case SDL_BUTTON_RIGHT: return platform::bit(MouseButton::right);
    case SDL_BUTTON_MIDDLE: return platform::bit(MouseButton::middle);
    default: return 0;
  }
}

bool is_program_button(const SDL_Event& event) {
  return (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
         button_bit(event.button.button) != 0;
}

// How long the pointer's cell is held after a fullscreen toggle while the
// window manager resizes the window.
constexpr std::chrono::milliseconds kResizeWait{500};

}  // namespace

Session::Session(Screen& screen, const HostOptions& options)
    : screen_(screen),
      sensitivity_(options.sensitivity),
      shot_dir_(options.shot_dir),
      model_(options.program_args.empty() ? "" : options.program_args.front()),
      started_with_(options.model_file.empty() ? model_ : options.model_file),
      record_path_(options.record),
      engine_(*this, live::LiveSettings{.refresh_hz = screen.refresh_hz(), .longest_wait = kLongestWait}) {
  engine_.set_observer(&recorder_);
  if (!record_path_.empty()) recorder_.start_session(Clock::now(), script_header());
  update_title();
}

void Session::request_begins(Machine& machine, InputRequest) { check_interrupt(machine); }

void Session::screen_followed(Machine& machine, InputRequest) {
  follow_files(machine);
  follow_program_pointer(machine);
}

void Session::request_ends(Machine&) {
  if (!message_.empty() && Clock::now() >= message_until_) {
    message_.clear();
    update_title();
  }
  if (recorder_.recording() &&
      std::chrono::duration_cast<std::chrono::seconds>(recorder_.elapsed(Clock::now())).count() != recorded_seconds_) {
    update_title();
  }
}

std::optional<bool> Session::next_is_button() {
  const SDL_Event* event = peek_event();
  if (!event) return std::nullopt;
  return is_program_button(*event);
}

std::optional<live::LiveEvent> Session::take(Machine& machine) {
  const SDL_Event taken = *next_event_;
  next_event_.reset();
  return translate(machine, taken);
}

std::optional<live::LiveEvent> Session::translate(Machine& machine, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: machine.halt(0);
    case SDL_WINDOWEVENT: handle_window(machine, event.window); return std::nullopt;
    case SDL_MOUSEMOTION: return motion(event.motion);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return button(event.button);
    case SDL_KEYDOWN: return key(machine, event.key);
    default: return std::nullopt;
  }
}

void Session::handle_window(Machine& machine, const SDL_WindowEvent& window) {
  switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE: machine.halt(0);
    case SDL_WINDOWEVENT_MOVED:
      keep_pointer_cell(machine);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      screen_.keep_minimum_size();
      keep_pointer_cell(machine);
      [[fallthrough]];
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
      screen_.invalidate();
      engine_.mark_dirty();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (graphics() && captured_) set_capture(false);
      break;
    default: break;
  }
}

std::optional<live::LiveEvent> Session::motion(const SDL_MouseMotionEvent& motion) {
  if (graphics() && !captured_) return std::nullopt;
  if (!graphics() && holding_cell_) return std::nullopt;
  if (warp_echo_ && !graphics()) {
    bool echo = motion.x == warp_echo_->x && motion.y == warp_echo_->y;
    warp_echo_.reset();
    if (echo) return std::nullopt;
  }
  live::LiveEvent event{.kind = live::LiveEvent::Kind::motion, .mickeys = whole_mickeys(motion.xrel, motion.yrel)};
  if (!graphics()) event.pointer = virtual_point({motion.x, motion.y});
  return event;
}

// While the mouse is released during a viewing run, a click only takes it
// back.
std::optional<live::LiveEvent> Session::button(const SDL_MouseButtonEvent& button) {
  uint16_t bit = button_bit(button.button);
  if (bit == 0) return std::nullopt;
  live::LiveEvent event{.kind = live::LiveEvent::Kind::button, .button = bit, .pressed = button.state == SDL_PRESSED};
  if (graphics() && !captured_) {
    if (event.pressed) set_capture(true);
    event.unseen = true;
  } else if (!graphics() && !holding_cell_ && engine_.request() != InputRequest::key) {
    event.pointer = virtual_point({button.x, button.y});
  }
  return event;
}

std::optional<live::LiveEvent> Session::key(Machine& machine, const SDL_KeyboardEvent& key) {
  if (handle_window_key(machine, key)) return std::nullopt;
  std::optional<uint16_t> bios = bios_key(key.keysym);
  if (!bios) return std::nullopt;
  return live::LiveEvent{.kind = live::LiveEvent::Kind::key, .key = *bios};
}

// The window's own keys; they never reach the program.  Held keys repeat
// nothing.
bool Session::handle_window_key(Machine& machine, const SDL_KeyboardEvent& event) {
  const SDL_Keysym& key = event.keysym;
  bool fresh = event.repeat == 0;
  bool alt = (key.mod & KMOD_ALT) != 0;
  bool ctrl = (key.mod & KMOD_CTRL) != 0;
  if (key.sym == SDLK_F11 || (alt && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER))) {
    if (fresh) toggle_fullscreen(machine);
  } else if (key.sym == SDLK_F12 && (key.mod & KMOD_SHIFT)) {
    if (fresh) toggle_recording(machine);
  } else if (key.sym == SDLK_F12) {
    if (fresh) take_snapshot(machine);
  } else if (ctrl && key.sym == SDLK_F10) {
    if (graphics() && fresh) set_capture(!captured_);
  } else {
    return false;
  }
  return true;
}

// Captured, the pointer is hidden and motion turns the model without end;
// released, the desktop pointer shows and nothing reaches the program.
void Session::set_capture(bool captured) {
  captured_ = captured;
  SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
  SDL_ShowCursor(graphics() && !captured ? SDL_ENABLE : SDL_DISABLE);
  mickey_rest_x_ = mickey_rest_y_ = 0.0;
  update_title();
}

// The pointer keeps its cell through the toggle: for a moment its motion is
// set aside, and whenever the window moves or takes a new size meanwhile (a
// window manager may do both, in either order) the desktop pointer is put
// over the same cell again.
void Session::toggle_fullscreen(Machine&) {
  if (!graphics()) {
    holding_cell_ = true;
    hold_until_ = Clock::now() + kResizeWait;
  }
  screen_.toggle_fullscreen();
}

void Session::keep_pointer_cell(Machine& machine) {
  if (graphics()) return;
  pointer_at_ = {-1, -1};  // the pointer is placed again over its cell
  follow_program_pointer(machine);
}

// The title names the model shown, as DOS saw it: the file the program
// opened last, forgotten when a file operation failed after that.
void Session::follow_files(Machine& machine) {
  const platform::FileHistory& files = machine.dos().file_history();
  if (files.events == seen_file_events_) return;
  seen_file_events_ = files.events;
  model_ = files.failed_since ? "" : files.last_opened;
  update_title();
}

// Text screens take the pointer from the window position; a viewing run
// captures the mouse so that turning the model never stops at an edge.
void Session::screen_changed(Machine&, bool graphics) {
  warp_echo_.reset();
  holding_cell_ = false;
  pointer_at_ = {-1, -1};
  set_capture(graphics);
}

// When the program places the pointer itself (int 33h function 4, or a
// reset), the desktop pointer follows, so that the next small move does not
// make it jump back.  Only while the desktop pointer is over the window.
void Session::follow_program_pointer(Machine& machine) {
  if (graphics()) return;
  Point driver{machine.mouse().x(), machine.mouse().y()};
  if (driver.x == pointer_at_.x && driver.y == pointer_at_.y) return;
  pointer_at_ = driver;
  if (!screen_.has_mouse_focus()) return;
  Point target = live::virtual_to_window(screen_.picture_box(), driver);
  SDL_WarpMouseInWindow(screen_.sdl_window(), target.x, target.y);
  warp_echo_ = target;
}

// The desktop pointer's place, and where the driver will put the pointer.
Point Session::virtual_point(Point window_point) {
  Point pixel = live::window_to_virtual(screen_.picture_box(), window_point);
  pointer_at_ = pixel;
  return pixel;
}

// Desktop pixels of motion become mickeys, scaled by --sensitivity; the
// fractions are carried so that slow moves at a low sensitivity still count.
Point Session::whole_mickeys(int dx, int dy) {
  mickey_rest_x_ += dx * sensitivity_;
  mickey_rest_y_ += dy * sensitivity_;
  double whole_x = std::trunc(mickey_rest_x_);
  double whole_y = std::trunc(mickey_rest_y_);
  mickey_rest_x_ -= whole_x;
  mickey_rest_y_ -= whole_y;
  return {static_cast<int>(whole_x), static_cast<int>(whole_y)};
}

void Session::before_present(Machine& machine, Clock::time_point now) {
  if (holding_cell_ && now >= hold_until_) {
    keep_pointer_cell(machine);
    holding_cell_ = false;
  }
}

Session::Clock::time_point Session::present(Machine& machine, std::optional<Clock::time_point> input_since) {
  Clock::time_point now = Clock::now();
  times_.start();
  // From the first input not yet on screen: the program's own work on it.
  if (input_since) times_.interval("program", *input_since);
  platform::Image picture = machine.scanout();
  times_.step("scanout");
  screen_.show(picture, times_);
  times_.finish();
  return now;
}

// The picture as the monitor showed it, without the pointer's cell.
void Session::take_snapshot(Machine& machine) {
  std::optional<std::string> folder = shot_dir_.empty() ? pictures_folder(process_environment()) : shot_dir_;
  std::string error = "no pictures folder: HOME is not set";
  std::optional<std::string> path;
  if (folder) {
    path = save_shot(*folder, machine.scanout(platform::PointerCell::left_out), error,
                     recording_ ? recording_->stem() : "");
  }
  show_message(path ? "saved " + *path : "picture not saved: " + error);
}

void Session::toggle_recording(Machine& machine) {
  if (recording_) return stop_recording();
  std::optional<std::string> folder = shot_dir_.empty() ? pictures_folder(process_environment()) : shot_dir_;
  std::string error = "no pictures folder: HOME is not set";
  recording_.emplace();
  if (!folder || !recording_->start(*folder, error)) {
    recording_.reset();
    return show_message("not recording: " + error);
  }
  recorder_.start(machine, Clock::now(), script_header(),
                  [this](Machine& shown, int64_t at_ms) { recording_->frame(shown, at_ms); });
  recorded_seconds_ = -1;
  update_title();
}

void Session::stop_recording() {
  std::optional<live::Recorder::Stopped> stopped = recorder_.stop(Clock::now());
  std::string error = "nothing was recorded";
  std::optional<std::string> path;
  if (stopped) path = recording_->stop(stopped->script, stopped->end_ms, error);
  recording_.reset();
  show_message(path ? "saved " + *path + " and its script" : "recording not saved: " + error);
}

// A script says how to replay it; it replays from the program's start.
std::string Session::script_header() const {
  return "# A session in the window, as a script.  Replay it from the program's start:\n"
         "#   korvantise --render=OUT.gif --script=THIS " +
         (started_with_.empty() ? std::string("(no model)") : started_with_) +
         "\n# with the options the window had (--card, --memory, --drive, ...).\n";
}

int Session::end_of_session() {
  if (recording_) stop_recording();
  std::optional<std::string> script = recorder_.stop_session(Clock::now());
  if (!script) return 0;
  std::string error;
  if (write_text_file(record_path_, *script, error)) return 0;
  std::fprintf(stderr, "korvantise: %s\n", error.c_str());
  return 2;
}

void Session::show_message(const std::string& message) {
  message_ = message;
  message_until_ = Clock::now() + kMessageTime;
  update_title();
}

void Session::update_title() {
  std::string title = "korvantise";
  if (!model_.empty()) title += " - " + model_;
  if (graphics() && captured_) title += " - mouse captured: click to return, Ctrl+F10 to release";
  if (graphics() && !captured_) title += " - mouse released: click or Ctrl+F10 to capture";
  if (recorder_.recording()) {
    recorded_seconds_ = std::chrono::duration_cast<std::chrono::seconds>(recorder_.elapsed(Clock::now())).count();
    const long long seconds = recorded_seconds_ % 60;
    title += " - recording " + std::to_string(recorded_seconds_ / 60) + (seconds < 10 ? ":0" : ":") +
             std::to_string(seconds);
  }
  if (!message_.empty()) title += " - " + message_;
  screen_.set_title(title);
}

void Session::check_interrupt(Machine& machine) {
  if (g_interrupted) machine.halt(kInterruptedStatus);
}

const SDL_Event* Session::peek_event() {
  if (!next_event_) {
    SDL_Event event;
    if (SDL_PollEvent(&event)) next_event_ = event;
  }
  return next_event_ ? &*next_event_ : nullptr;
}

void Session::wait(std::optional<std::chrono::milliseconds> limit) {
  if (next_event_) return;
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, static_cast<int>(limit.value_or(kLongestWait).count()))) next_event_ = event;
}

}  // namespace host::window
