// A session recorded as the window records one (the live engine, fed
// events at a person's pace on a clock of the test's own), then replayed by
// the binary's --render from the recording's script: every frame of the
// replay is the recording's frame, pixel for pixel, held as long.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_cycle.h"
#include "e2e/cli_run.h"
#include "host/live/live_session.h"
#include "host/live/recorder.h"
#include "host/pictures/aspect.h"
#include "host/pictures/held_gif.h"
#include "host/pictures/png.h"
#include "support/gif_frames.h"
#include "support/test_support.h"

namespace {

using e2e::ScratchDir;
using host::live::LiveEvent;
using host::live::Point;
using Clock = std::chrono::steady_clock;

struct Timed {
  int64_t at_ms = 0;
  LiveEvent event;
};

Point cell(int column, int row) { return {(column - 1) * 8, (row - 1) * 8}; }

LiveEvent pointer_to(Point at, Point mickeys = {}) {
  return {.kind = LiveEvent::Kind::motion, .mickeys = mickeys, .pointer = at};
}
LiveEvent left(bool pressed, std::optional<Point> at = std::nullopt) {
  return {.kind = LiveEvent::Kind::button, .pointer = at, .button = 1, .pressed = pressed};
}

// The options screen's adapter cells.
const Point kCgaLowCell = cell(13, 13);
const Point kHerculesCell = cell(13, 14);

// Choose an adapter before the recording starts (so the replay must reach
// it untimed), or only point at it; then orthogonal, SHOW, a turn of the
// model by small motions as a hand gives them, and a click back to the
// options screen.
std::deque<Timed> session_events(Point adapter = kCgaLowCell, bool click_adapter = true) {
  std::deque<Timed> events = {{100, pointer_to(adapter, {4, 4})}};
  if (click_adapter) {
    events.push_back({150, left(true, adapter)});
    events.push_back({230, left(false, adapter)});
  }
  for (Timed step : std::initializer_list<Timed>{
           {600, pointer_to(cell(55, 12), {10, -2})}, {650, left(true, cell(55, 12))}, {700, left(false, cell(55, 12))},
           {1000, pointer_to(cell(22, 21))}, {1050, left(true, cell(22, 21))}, {1100, left(false, cell(22, 21))}})
    events.push_back(step);
  for (int k = 0; k < 30; ++k) {
    events.push_back({1300 + 10 * k, {.kind = LiveEvent::Kind::motion, .mickeys = {3, k % 3 == 0 ? 1 : 0}}});
  }
  events.push_back({2000, left(true)});
  events.push_back({2080, left(false)});
  events.push_back({2400, pointer_to(cell(43, 21), {-5, 0})});
  return events;
}

// The window's side, on the test's clock: every poll takes a millisecond,
// a wait runs the clock on to the next event, and the recording starts and
// stops at set times as Shift+F12 would.
class PacedFrontEnd : public host::live::FrontEnd {
 public:
  PacedFrontEnd(const std::string& gif_path, std::deque<Timed> events) : events_(std::move(events)) {
    file_ = std::fopen(gif_path.c_str(), "wb");
    gif_.open(file_, gif_path);
  }
  ~PacedFrontEnd() override {
    if (file_) std::fclose(file_);
  }

  host::live::Recorder recorder{[this] { return at(now_ms_); }};
  std::optional<host::live::Recorder::Stopped> stopped;
  std::string error;

  std::optional<bool> next_is_button() override {
    if (events_.empty() || events_.front().at_ms > now_ms_) return std::nullopt;
    return events_.front().event.kind == LiveEvent::Kind::button;
  }
  std::optional<LiveEvent> take(platform::Machine&) override {
    LiveEvent event = events_.front().event;
    events_.pop_front();
    return event;
  }
  void wait(std::optional<std::chrono::milliseconds> limit) override {
    const int64_t most = now_ms_ + limit.value_or(std::chrono::milliseconds(50)).count();
    now_ms_ = events_.empty() ? most : std::max(now_ms_, std::min(events_.front().at_ms, most));
  }
  Clock::time_point present(platform::Machine&, std::optional<Clock::time_point>) override { return at(now_ms_); }
  void request_begins(platform::Machine& machine, platform::InputRequest) override {
    ++now_ms_;
    if (now_ms_ >= kStartMs && !started_) {
      started_ = true;
      recorder.start(machine, at(now_ms_), "# recorded by a test\n", [this](platform::Machine& m, int64_t at_ms) {
        const platform::Image picture = host::scale_picture(m.scanout(platform::PointerCell::left_out),
                                                            host::Aspect::four_by_three);
        if (error.empty()) gif_.show(picture, m.scanout_colors(), at_ms, error);
      });
    }
    if (now_ms_ >= kStopMs && !stopped) {
      stopped = recorder.stop(at(now_ms_));
      if (error.empty()) gif_.finish(stopped->end_ms, error);
      std::fclose(std::exchange(file_, nullptr));
      machine.halt(0);
    }
  }

 private:
  static constexpr int64_t kStartMs = 400;
  static constexpr int64_t kStopMs = 3000;
  // Behind the real clock, which the session's pacer reads: every present
  // is then long enough ago.
  static Clock::time_point at(int64_t ms) {
    static const Clock::time_point start = Clock::now() - std::chrono::hours(1);
    return start + std::chrono::milliseconds(ms);
  }

  std::deque<Timed> events_;
  int64_t now_ms_ = 0;
  bool started_ = false;
  std::FILE* file_ = nullptr;
  host::HeldGif gif_;
};

using Shown = testing_support::ShownFrame;

std::vector<Shown> decode(const std::string& path) { return testing_support::shown_frames(path); }

// Records the events' session with house.3d in `dir`: NAME.gif as the
// window writes it, NAME.txt its script; what the recorder gave at the stop.
std::optional<host::live::Recorder::Stopped> record(ScratchDir& dir, const std::string& name,
                                                    std::deque<Timed> events) {
  std::ostringstream program_out;
  platform::MachineConfig config;
  config.drive_dir = dir.path.string();
  config.stdout_copy = &program_out;
  testing_support::FreshPc pc(config);
  PacedFrontEnd front(dir.file(name + ".gif"), std::move(events));
  // Every changed picture is shown at once, at any request.
  host::live::LiveSession session(front, {.refresh_hz = 1e9});
  session.set_observer(&front.recorder);
  pc.machine.set_host(&session);
  EXPECT_EQ(platform::run_program(pc.machine, [] { korvantise::program_main({"house.3d"}); }), 0);
  if (!front.stopped) {
    ADD_FAILURE() << name << ": the recording never stopped";
    return std::nullopt;
  }
  EXPECT_EQ(front.error, "") << name;
  dir.write(name + ".txt", front.stopped->script);
  return front.stopped;
}

TEST(record_replay, the_replay_of_a_recording_shows_its_every_frame_as_long) {
  ScratchDir dir;
  std::filesystem::copy_file(testing_support::source_path("models/house.3d"), dir.file("house.3d"));
  const std::optional<host::live::Recorder::Stopped> stopped = record(dir, "recorded", session_events());
  ASSERT_TRUE(stopped);
  const std::string& script = stopped->script;

  const testing_support::ProcessResult replay =
      testing_support::run_korvantise({"--render=replayed.gif", "--script=recorded.txt", "house.3d"}, dir.path.string());
  ASSERT_EQ(replay.status, 0) << replay.err;
  const std::vector<Shown> recorded = decode(dir.file("recorded.gif"));
  const std::vector<Shown> replayed = decode(dir.file("replayed.gif"));
  // The options screen twice, the viewing run's frames, the options screen.
  ASSERT_GE(recorded.size(), 8u) << script;
  ASSERT_EQ(replayed.size(), recorded.size()) << script;
  int total_cs = 0;
  for (size_t k = 0; k < recorded.size(); ++k) {
    EXPECT_EQ(replayed[k].picture.rgb, recorded[k].picture.rgb) << "frame " << k;
    EXPECT_EQ(replayed[k].delay_cs, recorded[k].delay_cs) << "frame " << k;
    total_cs += recorded[k].delay_cs;
  }
  EXPECT_EQ(total_cs, host::held_cs(stopped->end_ms));

  // Enlarged, the replay keeps the frames and their times.
  const testing_support::ProcessResult doubled = testing_support::run_korvantise(
      {"--render=doubled.gif", "--scale=2", "--script=recorded.txt", "house.3d"}, dir.path.string());
  ASSERT_EQ(doubled.status, 0) << doubled.err;
  const std::vector<Shown> large = decode(dir.file("doubled.gif"));
  ASSERT_EQ(large.size(), recorded.size());
  for (size_t k = 0; k < recorded.size(); ++k) {
    EXPECT_EQ(large[k].picture.width, 2 * recorded[k].picture.width);
    EXPECT_EQ(large[k].picture.height, 2 * recorded[k].picture.height);
    EXPECT_EQ(large[k].delay_cs, recorded[k].delay_cs);
  }
}

// A script written by hand, pictured every way --render writes: the GIF's
// frames are its waits' settled pictures, one PNG a new picture with %d,
// the last picture alone in OUT.png; a script that cannot be read writes
// nothing.
TEST(record_replay, a_script_is_pictured_at_its_waits_in_every_output) {
  ScratchDir dir;
  std::filesystem::copy_file(testing_support::source_path("models/house.3d"), dir.file("house.3d"));
  dir.write("s.txt",
            "wait 500\n"
            "wait 120\n"       // the same picture: one frame of 620 ms
            "click 22 21\n"    // SHOW
            "wait 1000\n"
            "motion 40 0\n"
            "wait 3\n"         // gone within its hundredth: left out of the GIF
            "motion 40 0\n"
            "wait 250\n"
            "press\nrelease\n"
            "wait 700\n");
  for (const char* out : {"--render=all.gif", "--render=f%d.png", "--render=last.png"}) {
    const testing_support::ProcessResult run =
        testing_support::run_korvantise({out, "--script=s.txt", "house.3d"}, dir.path.string());
    ASSERT_EQ(run.status, 0) << out << ": " << run.err;
  }
  const std::vector<Shown> gif = decode(dir.file("all.gif"));
  std::vector<int> delays;
  for (const Shown& frame : gif) delays.push_back(frame.delay_cs);
  EXPECT_EQ(delays, (std::vector<int>{62, 100, 25, 70}));
  const std::vector<int> pngs_of_gif = {0, 1, 3, 4};  // the 3 ms picture has a PNG of its own
  for (size_t k = 0; k < pngs_of_gif.size(); ++k) {
    platform::Image png;
    std::string error;
    ASSERT_TRUE(host::read_png(dir.file("f" + std::to_string(pngs_of_gif[k]) + ".png"), png, error)) << error;
    EXPECT_EQ(png.rgb, gif[k].picture.rgb) << "f" << pngs_of_gif[k] << ".png";
  }
  EXPECT_TRUE(std::filesystem::exists(dir.file("f2.png")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("f5.png")));
  platform::Image last;
  std::string error;
  ASSERT_TRUE(host::read_png(dir.file("last.png"), last, error)) << error;
  EXPECT_EQ(last.rgb, gif.back().picture.rgb);

  // At a size of the user's, the same frames, fitted and centred on black.
  ASSERT_EQ(testing_support::run_korvantise({"--render=wide.gif", "--size=1000x500", "--script=s.txt", "house.3d"},
                                            dir.path.string())
                .status,
            0);
  const std::vector<Shown> wide = decode(dir.file("wide.gif"));
  ASSERT_EQ(wide.size(), gif.size());
  EXPECT_EQ(wide[0].picture.width, 1000);
  EXPECT_EQ(wide[0].picture.height, 500);
  for (size_t k = 0; k < wide.size(); ++k) EXPECT_EQ(wide[k].delay_cs, gif[k].delay_cs) << k;

  const testing_support::ProcessResult missing =
      testing_support::run_korvantise({"--render=none.gif", "--script=gone.txt", "house.3d"}, dir.path.string());
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("gone.txt: cannot read the script"), std::string::npos) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("none.gif")));
}

// A script that picks no adapter replays on the one --mode names: the
// frames are those of the same session recorded on that adapter.
TEST(record_replay, a_recording_replays_on_another_adapter_as_recorded_there) {
  ScratchDir dir;
  std::filesystem::copy_file(testing_support::source_path("models/house.3d"), dir.file("house.3d"));
  ASSERT_TRUE(record(dir, "on_ega", session_events(kHerculesCell, false)));
  ASSERT_TRUE(record(dir, "on_hercules", session_events(kHerculesCell, true)));
  const testing_support::ProcessResult replay = testing_support::run_korvantise(
      {"--render=replayed.gif", "--mode=hercules", "--script=on_ega.txt", "house.3d"}, dir.path.string());
  ASSERT_EQ(replay.status, 0) << replay.err;
  const std::vector<Shown> ega = decode(dir.file("on_ega.gif"));
  const std::vector<Shown> hercules = decode(dir.file("on_hercules.gif"));
  const std::vector<Shown> replayed = decode(dir.file("replayed.gif"));
  // Hercules's pictures, at the pace of the script replayed (the adapters
  // take their own time to answer a click, so the two recordings' frames
  // change a few milliseconds apart).
  ASSERT_GE(hercules.size(), 4u);
  ASSERT_EQ(replayed.size(), hercules.size());
  ASSERT_EQ(replayed.size(), ega.size());
  for (size_t k = 0; k < hercules.size(); ++k) {
    EXPECT_EQ(replayed[k].picture.rgb, hercules[k].picture.rgb) << "frame " << k;
    EXPECT_NE(replayed[k].picture.rgb, ega[k].picture.rgb) << "frame " << k;
    EXPECT_EQ(replayed[k].delay_cs, ega[k].delay_cs) << "frame " << k;
  }
}

}  // namespace
