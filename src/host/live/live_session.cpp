#include "host/live/live_session.h"

#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"
#include "platform/shared/pc_input.h"

namespace host::live {

using platform::InputRequest;
using platform::Machine;

LiveSession::LiveSession(FrontEnd& front, LiveSettings settings)
    : front_(front), settings_(settings), pacer_(settings.refresh_hz) {
  pacer_.mark_dirty();
}

void LiveSession::on_input_request(Machine& machine, InputRequest what) {
  request_ = what;
  front_.request_begins(machine, what);
  follow_screen(machine);
  // After the screen is followed: buttons left out at a change of screen
  // are let go before this request's read, with what came before it.
  if (observer_) observer_->request_began(machine, what);
  front_.screen_followed(machine, what);
  Pumped pumped = pump(machine, what);
  bool quiet = note_activity(machine, pumped);
  present_if_due(machine);
  if (quiet && !pumped.held_back) {
    wait_for_event();
    front_.woke(machine);
    note_activity(machine, pump(machine, what));
    present_if_due(machine);
  } else {
    front_.kept_busy();
  }
  buttons_.request_done(what);
  front_.request_ends(machine);
}

void LiveSession::wait_for_event() {
  const bool forever = settings_.wait_without_end_when_clean && !pacer_.dirty();
  front_.wait(forever ? std::nullopt
                      : std::optional(pacer_.wait_limit(Clock::now(), settings_.longest_wait)));
}

// Takes the waiting events in order, but stops before a button event that
// would replace a change the program has not polled yet.
LiveSession::Pumped LiveSession::pump(Machine& machine, InputRequest what) {
  Pumped pumped;
  while (std::optional<bool> button = front_.next_is_button()) {
    if (*button && !buttons_.can_take(what)) {
      pumped.held_back = true;
      break;
    }
    std::optional<LiveEvent> event = front_.take(machine);
    if (event && apply(machine, *event, what)) {
      if (!input_waiting_) input_since_ = Clock::now();
      input_waiting_ = true;
      pumped.took_input = true;
    }
  }
  return pumped;
}

bool LiveSession::apply(Machine& machine, const LiveEvent& event, InputRequest what) {
  switch (event.kind) {
    case LiveEvent::Kind::motion: return apply_motion(machine, event);
    case LiveEvent::Kind::button: return apply_button(machine, event, what);
    case LiveEvent::Kind::key:
      machine.keyboard().host_press(event.key);
      if (observer_) observer_->pressed_key(event.key);
      return true;
  }
  return false;
}

// On text screens the pointer also goes where the front end's pointer is.
bool LiveSession::apply_motion(Machine& machine, const LiveEvent& event) {
  if (event.mickeys.x != 0 || event.mickeys.y != 0) {
    machine.mouse().host_add_motion(event.mickeys.x, event.mickeys.y);
    if (observer_) observer_->added_motion(event.mickeys);
  }
  if (!graphics_ && event.pointer) move_pointer(machine, *event.pointer);
  return true;
}

// A mouse-only program still asks for "any key" after a message: a press
// answers it, as a key would (pages are also used without a keyboard), and
// does not reach the mouse until it is let go.
bool LiveSession::apply_button(Machine& machine, const LiveEvent& event, InputRequest what) {
  const auto held = static_cast<uint16_t>(event.pressed ? buttons_.held() | event.button
                                                        : buttons_.held() & ~event.button);
  if (event.unseen) {
    buttons_.set_held_unseen(held);
    set_buttons(machine);
    return false;
  }
  if (!graphics_ && event.pointer) move_pointer(machine, *event.pointer);
  if (what == InputRequest::key) {
    buttons_.set_held_unseen(held);
    set_buttons(machine);
    if (!event.pressed) return false;
    machine.keyboard().host_press(platform::kEnterKey);
    if (observer_) observer_->pressed_key(platform::kEnterKey);
    return true;
  }
  if (!buttons_.set_held(held)) return false;
  set_buttons(machine);
  return true;
}

void LiveSession::set_buttons(Machine& machine) {
  machine.mouse().host_set_buttons(buttons_.word());
  if (observer_) observer_->set_buttons(buttons_.word());
}

void LiveSession::move_pointer(Machine& machine, Point to) {
  machine.mouse().host_move_to(to.x, to.y);
  if (observer_) observer_->moved_to(to);
}

// The buttons held at a change of screen are left out until released, so the
// click that started a viewing run does not also end it.
void LiveSession::follow_screen(Machine& machine) {
  const bool graphics = machine.shows_graphics();
  if (graphics == graphics_) return;
  graphics_ = graphics;
  buttons_.mask_held();
  set_buttons(machine);
  front_.screen_changed(machine, graphics);
}

bool LiveSession::note_activity(Machine& machine, const Pumped& pumped) {
  return quiet_.note(pumped.took_input, machine.picture_generation(), pacer_);
}

void LiveSession::present_if_due(Machine& machine) {
  const Clock::time_point now = Clock::now();
  front_.before_present(machine, now);
  if (pacer_.due(now)) present(machine);
}

void LiveSession::present(Machine& machine) {
  std::optional<Clock::time_point> since;
  if (input_waiting_) since = input_since_;
  input_waiting_ = false;
  const Clock::time_point shown = front_.present(machine, since);
  pacer_.presented(shown);
  if (observer_) observer_->presented(machine, shown);
}

}  // namespace host::live
