#include "host/live/recorder.h"

#include <algorithm>
#include <utility>

#include "platform/shared/pc_input.h"

namespace host::live {

namespace {

using platform::MouseButton;

constexpr std::pair<MouseButton, const char*> kButtonNames[] = {
    {MouseButton::left, "left"}, {MouseButton::right, "right"}, {MouseButton::middle, "middle"}};

int64_t whole_ms(Recorder::Clock::duration since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

// A pause as `wait` lines, none longer than a script allows.
std::string wait_lines(int64_t ms) {
  std::string lines;
  do {
    const int64_t part = std::min(ms, kLongestScriptWaitMs);
    lines += "wait " + std::to_string(part) + "\n";
    ms -= part;
  } while (ms > 0);
  return lines;
}

int clamped(int value) { return std::clamp(value, -kMostScriptMickeys, kMostScriptMickeys); }

}  // namespace

void Recorder::start(platform::Machine& machine, Clock::time_point now, const std::string& header, FrameOut frames) {
  recording_ = Track{.text = header + untimed_, .start = now, .frames = std::move(frames)};
  picture(*recording_, machine, now);
}

std::optional<Recorder::Stopped> Recorder::stop(Clock::time_point now) {
  if (!recording_) return std::nullopt;
  Stopped stopped{.end_ms = end_ms(*recording_, now)};
  stopped.script = finish(*recording_, now);
  recording_.reset();
  return stopped;
}

Recorder::Clock::duration Recorder::elapsed(Clock::time_point now) const {
  return recording_ ? now - recording_->start : Clock::duration{};
}

void Recorder::start_session(Clock::time_point now, const std::string& header) {
  session_ = Track{.text = header + untimed_, .start = now};
}

std::optional<std::string> Recorder::stop_session(Clock::time_point now) {
  if (!session_) return std::nullopt;
  std::string script = finish(*session_, now);
  session_.reset();
  return script;
}

// A group is what the program reads at one request for the mouse state or
// a key and the motion requests after it.
void Recorder::request_began(platform::Machine& machine, platform::InputRequest what) {
  reading_motion_ = what == platform::InputRequest::mouse_motion;
  if (reading_motion_) return;
  end_group();
  if (!settled_) return;
  if (recording_ && recording_->picture_due) picture(*recording_, machine, clock_());
  if (session_ && session_->picture_due) picture(*session_, machine, clock_());
}

void Recorder::moved_to(Point to) { group_.pointer = to; }

void Recorder::added_motion(Point mickeys) {
  group_.motion.x += mickeys.x;
  group_.motion.y += mickeys.y;
}

void Recorder::set_buttons(uint16_t word) {
  for (const auto& [button, name] : kButtonNames) {
    const uint16_t bit = platform::bit(button);
    if ((word & bit) != (buttons_ & bit)) group_.buttons += std::string(word & bit ? "press " : "release ") + name + "\n";
  }
  buttons_ = word;
}

void Recorder::pressed_key(uint16_t) { group_.keys += "key\n"; }

void Recorder::presented(platform::Machine& machine, Clock::time_point when) {
  if (session_) picture(*session_, machine, when);
  if (recording_) picture(*recording_, machine, when);
}

std::string Recorder::group_text() const {
  std::string text;
  Point left = group_.motion;
  while (left.x != 0 || left.y != 0) {
    const Point part{clamped(left.x), clamped(left.y)};
    text += "motion " + std::to_string(part.x) + " " + std::to_string(part.y) + "\n";
    left.x -= part.x;
    left.y -= part.y;
  }
  const std::optional<Point>& to = group_.pointer;
  if (to && !(pointer_ && pointer_->x == to->x && pointer_->y == to->y)) {
    text += "pixel " + std::to_string(to->x) + " " + std::to_string(to->y) + "\n";
  }
  return text + group_.buttons + group_.keys;
}

void Recorder::end_group() {
  const std::string text = group_text();
  if (group_.pointer) pointer_ = group_.pointer;
  group_ = Group{};
  settled_ = text.empty();
  if (text.empty()) return;
  untimed_ += text;
  if (recording_) recording_->since_picture += text;
  if (session_) session_->since_picture += text;
}

// A picture shown while the program is at work waits for it to settle;
// so does one shown at a request for the motion counters, since the program
// has read the group's buttons before it.  It goes before the group being
// given: the program has not yet read it.  The picture before it was shown
// until now.
void Recorder::picture(Track& track, platform::Machine& machine, Clock::time_point when) {
  track.picture_due = !settled_ || reading_motion_;
  if (track.picture_due) return;
  if (track.first_picture) {
    const int64_t ms = end_ms(track, when);
    track.text += wait_lines(ms - track.last_picture_ms);
    track.last_picture_ms = ms;
  } else {
    track.first_picture = when;
  }
  track.text += track.since_picture;
  track.since_picture.clear();
  if (track.frames) track.frames(machine, track.last_picture_ms);
}

// The last picture stays until the end; what was given after it is kept,
// though no picture shows it, so that the replay ends as the session did.
std::string Recorder::finish(Track& track, Clock::time_point when) const {
  if (track.first_picture) track.text += wait_lines(end_ms(track, when) - track.last_picture_ms);
  return track.text + track.since_picture + group_text();
}

int64_t Recorder::end_ms(const Track& track, Clock::time_point when) {
  if (!track.first_picture) return 0;
  return std::max<int64_t>(whole_ms(when - *track.first_picture), track.last_picture_ms);
}

}  // namespace host::live
