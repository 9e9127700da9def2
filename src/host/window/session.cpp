#include "host/window/session.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "host/png.h"
#include "host/window/pc_keys.h"
#include "platform/color_card.h"
#include "platform/hercules.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace host::window {

volatile std::sig_atomic_t g_interrupted = 0;

namespace {

using platform::InputRequest;
using platform::Machine;

// The longest sleep while the program polls: it bounds how late Ctrl+C and
// the end of a title message are noticed.
constexpr std::chrono::milliseconds kLongestWait{50};
// Polls in a row that find no event and no new picture before the host
// sleeps: the program gets a pass or two to act on what it was last given.
constexpr int kQuietRequestsBeforeWait = 2;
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

// The first name of the form korvantise-0001.png that is free here.
std::optional<std::string> fresh_snapshot_name() {
  for (int number = 1; number <= 9999; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "korvantise-%04d.png", number);
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(name, error))) return std::string(name);
  }
  return std::nullopt;
}

}  // namespace

Session::Session(Screen& screen, const HostOptions& options)
    : screen_(screen),
      sensitivity_(options.sensitivity),
      model_(options.program_args.empty() ? "" : options.program_args.front()),
      pacer_(screen.refresh_hz()) {
  pacer_.mark_dirty();
  update_title();
}

void Session::on_input_request(Machine& machine, InputRequest what) {
  check_interrupt(machine);
  follow_screen(machine);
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
    if (handle(machine, taken)) pumped.took_input = true;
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
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
      pacer_.mark_dirty();
      break;
    default: break;
  }
}

bool Session::handle_motion(Machine& machine, const SDL_MouseMotionEvent& motion) {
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
  if (!graphics_) move_pointer(machine, {button.x, button.y});
  uint16_t held = button.state == SDL_PRESSED ? buttons_.held() | bit : buttons_.held() & ~bit;
  if (!buttons_.set_held(static_cast<uint16_t>(held))) return false;
  machine.mouse().host_set_buttons(buttons_.word());
  return true;
}

bool Session::handle_key(Machine& machine, const SDL_KeyboardEvent& key) {
  SDL_Keycode sym = key.keysym.sym;
  bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
    if (!key.repeat) screen_.toggle_fullscreen();
    return false;
  }
  if (sym == SDLK_F12) {
    if (!key.repeat) take_snapshot(machine);
    return false;
  }
  std::optional<uint16_t> bios = bios_key(key.keysym);
  if (!bios) return false;
  machine.keyboard().host_press(*bios);
  return true;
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
  SDL_SetRelativeMouseMode(graphics ? SDL_TRUE : SDL_FALSE);
  mickey_rest_x_ = mickey_rest_y_ = 0.0;
  warp_echo_.reset();
  pointer_at_ = {-1, -1};
  update_title();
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
  Point target = virtual_to_window(screen_.picture_box(), driver);
  SDL_WarpMouseInWindow(screen_.sdl_window(), target.x, target.y);
  warp_echo_ = target;
}

void Session::move_pointer(Machine& machine, Point window_point) {
  Point pixel = window_to_virtual(screen_.picture_box(), window_point);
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

// True when this request found nothing new for a few polls in a row.
bool Session::note_activity(Machine& machine, const Pumped& pumped) {
  uint64_t generation = machine.picture_generation();
  if (pumped.took_input || generation != seen_generation_) {
    quiet_requests_ = 0;
  } else if (quiet_requests_ < kQuietRequestsBeforeWait) {
    ++quiet_requests_;
  }
  if (generation != seen_generation_) pacer_.mark_dirty();
  seen_generation_ = generation;
  return quiet_requests_ >= kQuietRequestsBeforeWait;
}

void Session::present_if_due(Machine& machine) {
  Clock::time_point now = Clock::now();
  if (!pacer_.due(now)) return;
  screen_.show(machine.scanout());
  pacer_.presented(now);
}

void Session::take_snapshot(Machine& machine) {
  std::optional<std::string> name = fresh_snapshot_name();
  std::string error = "no free picture name";
  if (name && write_png(*name, machine.scanout(), error)) {
    show_message("saved " + *name);
  } else {
    show_message("picture not saved: " + error);
  }
}

void Session::show_message(const std::string& message) {
  message_ = message;
  message_until_ = Clock::now() + kMessageTime;
  update_title();
}

void Session::update_title() {
  std::string title = "korvantise";
  if (!model_.empty()) title += " - " + model_;
  if (graphics_) title += " - mouse captured, a button returns";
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
