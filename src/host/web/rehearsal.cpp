#include "host/web/rehearsal.h"

#include <vector>

#include "app/main_cycle.h"
#include "core/option_records.h"
#include "host/driver/option_clicks.h"
#include "host/scripted/script_runner.h"
#include "platform/machine/machine.h"

namespace host::web {

namespace {

// The adapters in the order of their spots on the options screen.
constexpr korvantise::Adapter kAdapters[] = {korvantise::Adapter::ega_vga, korvantise::Adapter::cga_high,
                                             korvantise::Adapter::cga_low, korvantise::Adapter::hercules};
// Enough turned frames for the drawing routines to be called often.
constexpr int kTurns = 3;
constexpr int kTurnMickeys = 9;

void settle(ScriptRunner& runner) {
  runner.add_snapshot([](platform::Machine&) { return 0; });
}

// Each gesture at a request of its own, then a wait for the program to settle.
void play(ScriptRunner& runner, const driver::Gestures& gestures) {
  for (const driver::Gesture& gesture : gestures) {
    runner.add_input([gesture](platform::Machine& machine) { driver::apply(machine, gesture); });
  }
  settle(runner);
}

void click_spot(ScriptRunner& runner, int16_t spot) {
  driver::Gestures click;
  driver::click_spot(click, spot);
  play(runner, click);
}

void viewing_run(ScriptRunner& runner, korvantise::Adapter adapter) {
  click_spot(runner, korvantise::profile_id(adapter));
  click_spot(runner, korvantise::kSpotShow);
  for (int turn = 0; turn < kTurns; ++turn) {
    const int mickeys = turn % 2 == 0 ? kTurnMickeys : -kTurnMickeys;
    driver::Gestures motion;
    driver::turn(motion, mickeys, mickeys / 3);
    play(runner, motion);
  }
  click_spot(runner, korvantise::kSpotShow);  // a click ends the run
}

}  // namespace

void rehearse_viewing_runs(const platform::MachineConfig& config, const std::string& model) {
  platform::Machine machine(config);
  ScriptRunner runner;
  for (korvantise::Adapter adapter : kAdapters) viewing_run(runner, adapter);
  machine.set_host(&runner);
  const std::vector<std::string> args{model};
  // The used-up script ends the run.
  platform::run_program(machine, [&args] { korvantise::program_main(args); });
}

}  // namespace host::web
