#include "host/web/page_host.h"

#include <algorithm>

#include "host/pictures/aspect.h"
#include "host/web/page_glue.h"
#include "platform/machine/color_card.h"
#include "platform/machine/hercules.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"

namespace host::web {

namespace {

using platform::InputRequest;
using platform::Machine;

// The longest the program keeps the browser's control without waiting: the
// page stays responsive even while the program is busy between polls.
constexpr std::chrono::milliseconds kLongestHold{50};
// Browsers paint at the display's rate; 60 Hz is what nearly all report.
constexpr double kPaintHz = 60.0;
// Enter: scan code 1Ch, character 0Dh; what a click answers "Press any key" with.
constexpr uint16_t kEnterKey = 0x1C0D;

constexpr const char* kTextScreenStatus =
    "Click or tap the options on the screen: an adapter, the projection, FILE, then SHOW.";
constexpr const char* kKeyStatus = "Press a key, or click or tap the picture.";
constexpr const char* kViewingStatus =
    "Move the mouse or slide a finger to turn the model; a click or a two-finger tap returns to the options "
    "(Escape frees the pointer).";

bool shows_graphics(const Machine& machine) {
  return machine.hercules().shows_graphics() || !machine.color_card().text_mode();
}

double milliseconds(std::chrono::steady_clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

void to_rgba(const platform::Image& picture, std::vector<std::uint8_t>& rgba) {
  rgba.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4);
  const std::uint8_t* from = picture.rgb.data();
  for (size_t at = 0; at < rgba.size(); at += 4, from += 3) {
    rgba[at] = from[0];
    rgba[at + 1] = from[1];
    rgba[at + 2] = from[2];
    rgba[at + 3] = 0xFF;
  }
}

}  // namespace

PageHost::PageHost(Machine& machine) : machine_(machine), pacer_(kPaintHz) { pacer_.mark_dirty(); }

void PageHost::queue(const PageEvent& event) {
  events_.push_back(event);
  page::wake();
}

void PageHost::on_input_request(Machine&, InputRequest what) {
  count_frame(Clock::now());
  follow_screen();
  show_status(graphics_ ? kViewingStatus : what == InputRequest::key ? kKeyStatus : kTextScreenStatus);
  Pumped pumped = pump(what);
  bool quiet = note_activity(pumped);
  present_if_due();
  if (quiet && !pumped.held_back) {
    hand_over(pacer_.dirty() ? static_cast<int>(pacer_.wait_limit(Clock::now(), kLongestHold).count()) : -1);
    note_activity(pump(what));
    present_if_due();
  } else if (Clock::now() - handed_over_at_ > kLongestHold) {
    hand_over(0);
  }
  buttons_.request_done(what);
  generation_at_return_ = machine_.picture_generation();
  returned_at_ = Clock::now();
}

// Takes the queued events in order, but stops before a button event that
// would replace a change the program has not polled yet.
PageHost::Pumped PageHost::pump(InputRequest what) {
  Pumped pumped;
  while (!events_.empty()) {
    const PageEvent event = events_.front();
    if (event.kind == PageEvent::Kind::button && !buttons_.can_take(what)) {
      pumped.held_back = true;
      break;
    }
    events_.pop_front();
    if (handle(event, what)) pumped.took_input = true;
  }
  return pumped;
}

bool PageHost::handle(const PageEvent& event, InputRequest what) {
  switch (event.kind) {
    case PageEvent::Kind::motion: return handle_motion(event);
    case PageEvent::Kind::button: return handle_button(event, what);
    case PageEvent::Kind::key: machine_.keyboard().host_press(event.key); return true;
  }
  return false;
}

// One CSS pixel of motion is one mickey; on text screens the pointer also
// goes where the browser's pointer is over the canvas.
bool PageHost::handle_motion(const PageEvent& event) {
  if (event.moved.x != 0 || event.moved.y != 0) machine_.mouse().host_add_motion(event.moved.x, event.moved.y);
  if (!graphics_) move_pointer(event);
  return true;
}

// While the program waits for a key (it has said "Press any key..."), a
// press answers it, as a key would: pages are also used without a keyboard.
// That press is kept from the mouse until it is let go.
bool PageHost::handle_button(const PageEvent& event, InputRequest what) {
  if (event.pressed && !takes_press_from(event.source)) return false;
  if (!graphics_ && event.over_canvas) move_pointer(event);
  const std::uint16_t held = event.pressed ? buttons_.held() | event.button_bit : buttons_.held() & ~event.button_bit;
  const bool changed = buttons_.set_held(static_cast<std::uint16_t>(held));
  if (what == InputRequest::key && event.pressed) {
    buttons_.mask_held();
    machine_.keyboard().host_press(kEnterKey);
  }
  machine_.mouse().host_set_buttons(buttons_.word());
  return changed || event.pressed;
}

// A finger is a click on text screens and turns the model during a viewing
// run, where two fingers tapping together are the button instead.
bool PageHost::takes_press_from(ButtonSource source) const {
  switch (source) {
    case ButtonSource::mouse: return true;
    case ButtonSource::finger: return !graphics_;
    case ButtonSource::two_finger_tap: return graphics_;
  }
  return false;
}

// A viewing run captures the pointer so that turning the model never stops
// at an edge; the buttons held at the switch are left out until released.
void PageHost::follow_screen() {
  const bool graphics = shows_graphics(machine_);
  if (graphics == graphics_) return;
  graphics_ = graphics;
  buttons_.mask_held();
  machine_.mouse().host_set_buttons(buttons_.word());
  page::capture_pointer(graphics);
}

void PageHost::show_status(const char* status) {
  if (status == status_) return;
  status_ = status;
  page::show_status(status);
}

void PageHost::move_pointer(const PageEvent& event) {
  const live::Box canvas{0, 0, event.canvas_size.x, event.canvas_size.y};
  const live::Point pixel = live::window_to_virtual(canvas, event.at);
  machine_.mouse().host_move_to(pixel.x, pixel.y);
}

bool PageHost::note_activity(const Pumped& pumped) {
  return quiet_.note(pumped.took_input, machine_.picture_generation(), pacer_);
}

void PageHost::present_if_due() {
  if (pacer_.due(Clock::now())) present();
}

void PageHost::present() {
  const Clock::time_point start = Clock::now();
  const platform::Image picture = machine_.scanout();
  to_rgba(picture, rgba_);
  page::present(rgba_.data(), picture.width, picture.height);
  const Clock::time_point end = Clock::now();
  pacer_.presented(end);
  ++stats_.presents;
  stats_.present_ms_total += milliseconds(end - start);
}

void PageHost::hand_over(int timeout_ms) {
  if (timeout_ms == 0) page::yield();
  else page::wait_for_event(timeout_ms);
  handed_over_at_ = Clock::now();
}

// The program's time from the host's return to its next request, when it
// drew a new picture in between: one frame of a viewing run.
void PageHost::count_frame(Clock::time_point now) {
  if (!graphics_ || machine_.picture_generation() == generation_at_return_) return;
  const double spent_ms = milliseconds(now - returned_at_);
  ++stats_.frames;
  stats_.program_ms_total += spent_ms;
  if (spent_ms > stats_.program_ms_worst) {
    stats_.program_ms_worst = spent_ms;
    stats_.worst_frame = stats_.frames;
  }
}

void PageHost::program_ended(int status) {
  present();
  page::capture_pointer(false);
  page::program_ended(status);
}

void PageHost::save_picture() {
  const platform::Image picture = scale_picture(machine_.scanout(), Aspect::four_by_three);
  std::vector<std::uint8_t> rgba;
  to_rgba(picture, rgba);
  page::download_png(rgba.data(), picture.width, picture.height);
}

}  // namespace host::web
