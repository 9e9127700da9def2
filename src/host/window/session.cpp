#include "host/window/session.h"

#include <cmath>
#include <cstdio>

#include "host/window/pc_keys.h"
#include "host/window/shots.h"
#include "platform/machine/color_card.h"
#include "platform/machine/dos.h"
#include "platform/machine/hercules.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"

namespace host::window {

volatile std::sig_atomic_t g_interrupted = 0;

namespace {

using platform::InputRequest;
using platform::Machine;

// The longest sleep while the program polls: it bounds how late Ctrl+C and
// the end of a title message are noticed.
constexpr std::chrono::milliseconds kLongestWait{50};
constexpr std::chrono::seconds kMessageTime{3};

uint16_t button_bit(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0x1;
    case SDL_BUTTON_RIGHT: return 0x2;
    case SDL_BUTTON_MIDDLE: return 0x4;
    default: return 0;
  }
}

bool is_program_button(const SDL_Event& event) {
  return (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
         button_bit(event.button.button) != 0;
}

bool shows_graphics(const Machine& machine) {
  return machine.hercules().shows_graphics() || !machine.color_card().text_mode();
}

// The key a click gives a program that waits for one: Enter.
constexpr uint16_t kClickKey = 0x1C0D;
// How long the pointer's cell is held after a fullscreen toggle while the
// window manager resizes the window.
constexpr std::chrono::milliseconds kResizeWait{500};

}  // namespace

Session::Session(Screen& screen, const HostOptions& options)
    : screen_(screen),
      sensitivity_(options.sensitivity),
      shot_dir_(options.shot_dir),
      model_(options.program_args.empty() ? "" : options.program_args.front()),
      pacer_(screen.refresh_hz()) {
  pacer_.mark_dirty();
  update_title();
}

void Session::on_input_request(Machine& machine, InputRequest what) {
  request_ = what;
  check_interrupt(machine);
  follow_screen(machine);
  follow_files(machine);
  follow_program_pointer(machine);
  Pumped pumped = pump(machine, what);
  bool quiet = note_activity(machine, pumped);
  present_if_due(machine);
  if (quiet && !pumped.held_back) {
    wait_event(pacer_.wait_limit(Clock::now(), kLongestWait));
    check_interrupt(machine);
    note_activity(machine, pump(machine, what));
    present_if_due(machine);
  }
  if (!message_.empty() && Clock::now() >= message_until_) {
    message_.clear();
    update_title();
  }
  buttons_.request_done(what);
}

// Takes the queued events in order, but stops before a button event that
// would replace a change the program has not polled yet.
Session::Pumped Session::pump(Machine& machine, InputRequest what) {
  Pumped pumped;
  while (const SDL_Event* event = peek_event()) {
    if (is_program_button(*event) && !buttons_.can_take(what)) {
      pumped.held_back = true;
      break;
    }
    SDL_Event taken = *event;
    drop_event();
    if (handle(machine, taken)) {
      if (!input_waiting_) input_since_ = Clock::now();
      input_waiting_ = true;
      pumped.took_input = true;
    }
  }
  return pumped;
}

bool Session::handle(Machine& machine, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: machine.halt(0);
    case SDL_WINDOWEVENT: handle_window(machine, event.window); return false;
    case SDL_MOUSEMOTION: return handle_motion(machine, event.motion);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return handle_button(machine, event.button);
    case SDL_KEYDOWN: return handle_key(machine, event.key);
    default: return false;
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
      pacer_.mark_dirty();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (graphics_ && captured_) set_capture(false);
      break;
    default: break;
  }
}

bool Session::handle_motion(Machine& machine, const SDL_MouseMotionEvent& motion) {
  if (graphics_ && !captured_) return false;
  if (!graphics_ && holding_cell_) return false;
  if (warp_echo_ && !graphics_) {
    bool echo = motion.x == warp_echo_->x && motion.y == warp_echo_->y;
    warp_echo_.reset();
    if (echo) return false;
  }
  add_mickeys(machine, motion.xrel, motion.yrel);
  if (!graphics_) move_pointer(machine, {motion.x, motion.y});
  return true;
}

bool Session::handle_button(Machine& machine, const SDL_MouseButtonEvent& button) {
  uint16_t bit = button_bit(button.button);
  if (bit == 0) return false;
  auto held = static_cast<uint16_t>(button.state == SDL_PRESSED ? buttons_.held() | bit : buttons_.held() & ~bit);
  if (graphics_ && !captured_) {
    // The click only takes the mouse back.
    if (button.state == SDL_PRESSED) set_capture(true);
    buttons_.set_held_unseen(held);
    machine.mouse().host_set_buttons(buttons_.word());
    return false;
  }
  if (request_ == InputRequest::key) return answer_key_wait(machine, button, held);
  if (!graphics_ && !holding_cell_) move_pointer(machine, {button.x, button.y});
  if (!buttons_.set_held(held)) return false;
  machine.mouse().host_set_buttons(buttons_.word());
  return true;
}

// A mouse-only program still asks for "any key" after a message; a click
// answers it, and the press does not reach the mouse afterwards.
bool Session::answer_key_wait(Machine& machine, const SDL_MouseButtonEvent& button, uint16_t held) {
  buttons_.set_held_unseen(held);
  machine.mouse().host_set_buttons(buttons_.word());
  if (button.state != SDL_PRESSED) return false;
  machine.keyboard().host_press(kClickKey);
  return true;
}

bool Session::handle_key(Machine& machine, const SDL_KeyboardEvent& key) {
  if (handle_window_key(machine, key)) return false;
  std::optional<uint16_t> bios = bios_key(key.keysym);
  if (!bios) return false;
  machine.keyboard().host_press(*bios);
  return true;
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
  } else if (key.sym == SDLK_F12) {
    if (fresh) take_snapshot(machine);
  } else if (ctrl && key.sym == SDLK_F10) {
    if (graphics_ && fresh) set_capture(!captured_);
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
  SDL_ShowCursor(graphics_ && !captured ? SDL_ENABLE : SDL_DISABLE);
  mickey_rest_x_ = mickey_rest_y_ = 0.0;
  update_title();
}

// The pointer keeps its cell through the toggle: for a moment its motion is
// set aside, and whenever the window moves or takes a new size meanwhile (a
// window manager may do both, in either order) the desktop pointer is put
// over the same cell again.
void Session::toggle_fullscreen(Machine&) {
  if (!graphics_) {
    holding_cell_ = true;
    hold_until_ = Clock::now() + kResizeWait;
  }
  screen_.toggle_fullscreen();
}

void Session::keep_pointer_cell(Machine& machine) {
  if (graphics_) return;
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
// captures the mouse so that turning the model never stops at an edge.  The
// buttons held at the switch are left out until released.
void Session::follow_screen(Machine& machine) {
  bool graphics = shows_graphics(machine);
  if (graphics == graphics_) return;
  graphics_ = graphics;
  buttons_.mask_held();
  machine.mouse().host_set_buttons(buttons_.word());
  warp_echo_.reset();
  holding_cell_ = false;
  pointer_at_ = {-1, -1};
  set_capture(graphics);
}

// When the program places the pointer itself (int 33h function 4, or a
// reset), the desktop pointer follows, so that the next small move does not
// make it jump back.  Only while the desktop pointer is over the window.
void Session::follow_program_pointer(Machine& machine) {
  if (graphics_) return;
  Point driver{machine.mouse().x(), machine.mouse().y()};
  if (driver.x == pointer_at_.x && driver.y == pointer_at_.y) return;
  pointer_at_ = driver;
  if (!screen_.has_mouse_focus()) return;
  Point target = live::virtual_to_window(screen_.picture_box(), driver);
  SDL_WarpMouseInWindow(screen_.sdl_window(), target.x, target.y);
  warp_echo_ = target;
}

void Session::move_pointer(Machine& machine, Point window_point) {
  Point pixel = live::window_to_virtual(screen_.picture_box(), window_point);
  machine.mouse().host_move_to(pixel.x, pixel.y);
  pointer_at_ = {machine.mouse().x(), machine.mouse().y()};
}

// Desktop pixels of motion become mickeys, scaled by --sensitivity; the
// fractions are carried so that slow moves at a low sensitivity still count.
void Session::add_mickeys(Machine& machine, int dx, int dy) {
  mickey_rest_x_ += dx * sensitivity_;
  mickey_rest_y_ += dy * sensitivity_;
  double whole_x = std::trunc(mickey_rest_x_);
  double whole_y = std::trunc(mickey_rest_y_);
  mickey_rest_x_ -= whole_x;
  mickey_rest_y_ -= whole_y;
  if (whole_x != 0.0 || whole_y != 0.0) {
    machine.mouse().host_add_motion(static_cast<int>(whole_x), static_cast<int>(whole_y));
  }
}

bool Session::note_activity(Machine& machine, const Pumped& pumped) {
  return quiet_.note(pumped.took_input, machine.picture_generation(), pacer_);
}

void Session::present_if_due(Machine& machine) {
  Clock::time_point now = Clock::now();
  if (holding_cell_ && now >= hold_until_) {
    keep_pointer_cell(machine);
    holding_cell_ = false;
  }
  if (!pacer_.due(now)) return;
  times_.start();
  // From the first input not yet on screen: the program's own work on it.
  if (input_waiting_) times_.interval("program", input_since_);
  input_waiting_ = false;
  platform::Image picture = machine.scanout();
  times_.step("scanout");
  screen_.show(picture, times_);
  times_.finish();
  pacer_.presented(now);
}

// The picture as the monitor showed it, without the pointer's cell.
void Session::take_snapshot(Machine& machine) {
  std::optional<std::string> folder = shot_dir_.empty() ? pictures_folder(process_environment()) : shot_dir_;
  std::string error = "no pictures folder: HOME is not set";
  std::optional<std::string> path;
  if (folder) path = save_shot(*folder, machine.scanout(platform::PointerCell::left_out), error);
  show_message(path ? "saved " + *path : "picture not saved: " + error);
}

void Session::show_message(const std::string& message) {
  message_ = message;
  message_until_ = Clock::now() + kMessageTime;
  update_title();
}

void Session::update_title() {
  std::string title = "korvantise";
  if (!model_.empty()) title += " - " + model_;
  if (graphics_ && captured_) title += " - mouse captured: click to return, Ctrl+F10 to release";
  if (graphics_ && !captured_) title += " - mouse released: click or Ctrl+F10 to capture";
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

void Session::wait_event(std::chrono::milliseconds limit) {
  if (next_event_) return;
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, static_cast<int>(limit.count()))) next_event_ = event;
}

}  // namespace host::window
