#include "host/web/rehearsal.h"

#include <vector>

#include "app/main_cycle.h"
#include "host/scripted/script_runner.h"
#include "platform/machine/machine.h"
#include "platform/machine/mouse_driver.h"
#include "platform/shared/text_screen.h"

namespace host::web {

namespace {

// Text cells of the options screen (column, row).
constexpr int kAdapterColumn = 13;
constexpr int kFirstAdapterRow = 11;  // EGA/VGA, then CGA high, CGA low, Hercules
constexpr int kAdapters = 4;
constexpr int kShowColumn = 22;
constexpr int kShowRow = 21;
// Enough turned frames for the drawing routines to be called often.
constexpr int kTurns = 3;
constexpr int kTurnMickeys = 9;

void settle(ScriptRunner& runner) {
  runner.add_snapshot([](platform::Machine&) { return 0; });
}

void click_cell(ScriptRunner& runner, int column, int row) {
  runner.add_input([column, row](platform::Machine& machine) {
    machine.mouse().host_move_to(platform::mouse_pixel_of_cell(column), platform::mouse_pixel_of_cell(row));
  });
  runner.add_input([](platform::Machine& machine) { machine.mouse().host_set_buttons(0x1); });
  runner.add_input([](platform::Machine& machine) { machine.mouse().host_set_buttons(0); });
  settle(runner);
}

void viewing_run(ScriptRunner& runner, int adapter_row) {
  click_cell(runner, kAdapterColumn, adapter_row);
  click_cell(runner, kShowColumn, kShowRow);
  for (int turn = 0; turn < kTurns; ++turn) {
    const int mickeys = turn % 2 == 0 ? kTurnMickeys : -kTurnMickeys;
    runner.add_input([mickeys](platform::Machine& machine) { machine.mouse().host_add_motion(mickeys, mickeys / 3); });
    settle(runner);
  }
  click_cell(runner, kShowColumn, kShowRow);  // a click ends the run
}

}  // namespace

void rehearse_viewing_runs(const platform::MachineConfig& config, const std::string& model) {
  platform::Machine machine(config);
  ScriptRunner runner;
  for (int adapter = 0; adapter < kAdapters; ++adapter) viewing_run(runner, kFirstAdapterRow + adapter);
  machine.set_host(&runner);
  const std::vector<std::string> args{model};
  // The used-up script ends the run.
  platform::run_program(machine, [&args] { korvantise::program_main(args); });
}

}  // namespace host::web
