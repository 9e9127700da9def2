/*
 * Applies queued input steps and snapshots at the program's polls, holding each snapshot until a
 * poll has given the program nothing new.
 */
#include "host/scripted/script_runner.h"

#include <ostream>
#include <utility>

namespace host {

void ScriptRunner::add_input(Input input) { steps_.push_back(Step{std::move(input), {}}); }

void ScriptRunner::add_snapshot(Snapshot snapshot) { steps_.push_back(Step{{}, std::move(snapshot)}); }

void ScriptRunner::on_input_request(platform::Machine& machine, platform::InputRequest what) {
  if (what == platform::InputRequest::mouse_motion) return;
  // Read and cleared at every state or key poll, so a snapshot is taken only if the poll just
  // before gave the program nothing.
  const bool settled = last_poll_idle_;
  last_poll_idle_ = false;
  while (next_ < steps_.size()) {
    const Step& step = steps_[next_];
    if (step.input) {
      ++next_;
      step.input(machine);
      return;
    }
    // Not settled: this poll gets nothing and is marked idle, so the next poll takes the snapshot.
    if (!settled) {
      last_poll_idle_ = true;
      return;
    }
    ++next_;
    if (const int status = step.snapshot(machine)) {
      // A failing snapshot uses up the script, so finish has nothing left to play after the halt.
      next_ = steps_.size();
      machine.halt(status);
    }
  }
  if (errors_) *errors_ << "script ended while the program waits for input\n";
  machine.halt(3);
}

int ScriptRunner::finish(platform::Machine& machine) {
  while (next_ < steps_.size()) {
    const Step& step = steps_[next_++];
    if (step.input) step.input(machine);
    else if (const int status = step.snapshot(machine)) return status;
  }
  return 0;
}

}  // namespace host
