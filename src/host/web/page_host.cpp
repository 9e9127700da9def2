#include "host/web/page_host.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "host/pictures/aspect.h"
#include "host/web/page_glue.h"

namespace host::web {

namespace {

using platform::InputRequest;
using platform::Machine;

// The longest the program keeps the browser's control without waiting: the
// page stays responsive even while the program is busy between polls.
constexpr std::chrono::milliseconds kLongestHold{50};
// Browsers paint at the display's rate; 60 Hz is what nearly all report.
constexpr double kPaintHz = 60.0;
constexpr const char* kTextScreenStatus =
    "Click or tap the options on the screen: an adapter, the projection, FILE, then SHOW.";
constexpr const char* kKeyStatus = "Press a key, or click or tap the picture.";
// Where a recording's GIF is written while it runs: the page's memory.
constexpr const char* kRecordingGif = "/tmp/korvantise-recording.gif";
constexpr const char* kViewingStatus =
    "Move the mouse or slide a finger to turn the model; a click or a two-finger tap returns to the options "
    "(Escape frees the pointer).";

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

// The virtual-screen pixel under a point of the canvas.
live::Point virtual_point(const PageEvent& event) {
  const live::Box canvas{0, 0, event.canvas_size.x, event.canvas_size.y};
  return live::window_to_virtual(canvas, event.at);
}

}  // namespace

PageHost::PageHost(Machine& machine)
    : machine_(machine),
      engine_(*this, live::LiveSettings{.refresh_hz = kPaintHz, .longest_wait = kLongestHold,
                                        .wait_without_end_when_clean = true}) {
  engine_.set_observer(&recorder_);
}

void PageHost::queue(const PageEvent& event) {
  events_.push_back(event);
  page::wake();
}

void PageHost::request_begins(Machine&, InputRequest) { count_frame(Clock::now()); }

void PageHost::screen_followed(Machine&, InputRequest what) {
  show_status(engine_.graphics() ? kViewingStatus : what == InputRequest::key ? kKeyStatus : kTextScreenStatus);
}

// Busy, the program still hands the browser control now and then.
void PageHost::kept_busy() {
  if (Clock::now() - handed_over_at_ > kLongestHold) hand_over(0);
}

void PageHost::request_ends(Machine&) {
  generation_at_return_ = machine_.picture_generation();
  returned_at_ = Clock::now();
}

std::optional<bool> PageHost::next_is_button() {
  if (events_.empty()) return std::nullopt;
  return events_.front().kind == PageEvent::Kind::button;
}

// One CSS pixel of motion is one mickey; on text screens the pointer also
// goes where the browser's pointer is over the canvas.  A press from a
// source the screen does not take from is dropped.
std::optional<live::LiveEvent> PageHost::take(Machine&) {
  const PageEvent event = events_.front();
  events_.pop_front();
  switch (event.kind) {
    case PageEvent::Kind::motion:
      return live::LiveEvent{.kind = live::LiveEvent::Kind::motion, .mickeys = event.moved,
                             .pointer = virtual_point(event)};
    case PageEvent::Kind::button: {
      if (event.pressed && !takes_press_from(event.source)) return std::nullopt;
      live::LiveEvent taken{.kind = live::LiveEvent::Kind::button, .button = event.button_bit, .pressed = event.pressed};
      if (event.over_canvas) taken.pointer = virtual_point(event);
      return taken;
    }
    case PageEvent::Kind::key: return live::LiveEvent{.kind = live::LiveEvent::Kind::key, .key = event.key};
    case PageEvent::Kind::record: toggle_recording(machine_); return std::nullopt;
  }
  return std::nullopt;
}

// A finger is a click on text screens and turns the model during a viewing
// run, where two fingers tapping together are the button instead.
bool PageHost::takes_press_from(ButtonSource source) const {
  switch (source) {
    case ButtonSource::mouse: return true;
    case ButtonSource::finger: return !engine_.graphics();
    case ButtonSource::two_finger_tap: return engine_.graphics();
  }
  return false;
}

// A viewing run captures the pointer so that turning the model never stops
// at an edge.
void PageHost::screen_changed(Machine&, bool graphics) { page::capture_pointer(graphics); }

void PageHost::show_status(const char* status) {
  if (status == status_) return;
  status_ = status;
  page::show_status(status);
}

PageHost::Clock::time_point PageHost::present(Machine&, std::optional<Clock::time_point>) {
  const Clock::time_point start = Clock::now();
  const platform::Image picture = machine_.scanout();
  to_rgba(picture, rgba_);
  page::present(rgba_.data(), picture.width, picture.height);
  const Clock::time_point end = Clock::now();
  ++stats_.presents;
  stats_.present_ms_total += milliseconds(end - start);
  return end;
}

void PageHost::wait(std::optional<std::chrono::milliseconds> limit) {
  hand_over(limit ? static_cast<int>(limit->count()) : -1);
}

void PageHost::hand_over(int timeout_ms) {
  if (timeout_ms == 0) page::yield();
  else page::wait_for_event(timeout_ms);
  handed_over_at_ = Clock::now();
}

// The program's time from the host's return to its next request, when it
// drew a new picture in between: one frame of a viewing run.
void PageHost::count_frame(Clock::time_point now) {
  if (!engine_.graphics() || machine_.picture_generation() == generation_at_return_) return;
  const double spent_ms = milliseconds(now - returned_at_);
  ++stats_.frames;
  stats_.program_ms_total += spent_ms;
  if (spent_ms > stats_.program_ms_worst) {
    stats_.program_ms_worst = spent_ms;
    stats_.worst_frame = stats_.frames;
  }
}

void PageHost::program_ended(int status) {
  if (recorder_.recording()) stop_recording();
  engine_.present(machine_);
  page::capture_pointer(false);
  page::program_ended(status);
}

void PageHost::save_picture() {
  const platform::Image picture = scale_picture(machine_.scanout(), Aspect::four_by_three);
  std::vector<std::uint8_t> rgba;
  to_rgba(picture, rgba);
  page::download_png(rgba.data(), picture.width, picture.height);
}

void PageHost::toggle_recording(Machine& machine) {
  if (recorder_.recording()) return stop_recording();
  gif_file_ = std::fopen(kRecordingGif, "wb");
  if (!gif_file_) return page::recording_failed("the page has no room for a recording");
  gif_.emplace();
  gif_->open(gif_file_, "the recording");
  gif_error_.clear();
  recorder_.start(machine, Clock::now(), script_header(), [this](Machine& shown, int64_t at_ms) {
    if (!gif_error_.empty()) return;
    platform::Image picture = scale_picture(shown.scanout(platform::PointerCell::left_out), Aspect::four_by_three);
    std::string error;
    if (!gif_->show(std::move(picture), shown.scanout_colors(), at_ms, error)) gif_error_ = error;
  });
  page::recording_started();
}

void PageHost::stop_recording() {
  const std::optional<live::Recorder::Stopped> stopped = recorder_.stop(Clock::now());
  std::string error = stopped ? gif_error_ : "nothing was recorded";
  if (error.empty()) gif_->finish(stopped->end_ms, error);
  gif_.reset();
  if (gif_file_) std::fclose(std::exchange(gif_file_, nullptr));
  std::vector<std::uint8_t> gif;
  if (error.empty()) {
    std::ifstream file(kRecordingGif, std::ios::binary);
    gif.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  std::remove(kRecordingGif);
  if (!error.empty()) return page::recording_failed(error);
  page::offer_recording(gif.data(), gif.size(), stopped->script);
}

// A script says how to replay it; it replays from the program's start, on
// a drive that holds what the page's did.
std::string PageHost::script_header() const {
  return "# A session in the web page, as a script.  Replay it from the program's start:\n"
         "#   korvantise --render=OUT.gif --script=THIS " +
         (started_with_.empty() ? std::string("(no model)") : started_with_) +
         "\n# on a drive with the page's sample models (and the files dropped on it).\n";
}

}  // namespace host::web
