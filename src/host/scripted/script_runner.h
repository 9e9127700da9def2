// How a script of steps meets the program's input requests.  The headless
// host and the unit tests' host both play their steps by these rules, so a
// test written for one means the same under the other.
//
// At each request for the mouse state or a key the next input step is
// applied, so that very request sees it and every input state is seen by at
// least one poll before the next.  Requests for the motion counters take no
// step: they follow a state poll at once.  A snapshot waits until the program
// has settled, that is for a poll at which it was given nothing new, and is
// taken at the poll after it, before the next input step: the program has
// then seen every earlier step and come back for input with nothing more to
// act on.  A used-up script ends the run with status 3.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <vector>

#include "platform/machine/machine.h"

namespace host {

class ScriptRunner : public platform::Host {
 public:
  // An input step changes the devices.
  using Input = std::function<void(platform::Machine&)>;
  // A snapshot looks at the settled machine; it returns 0, or the exit
  // status that ends the run.
  using Snapshot = std::function<int(platform::Machine&)>;

  // `errors` is told why a used-up script ended the run; null: nobody is.
  explicit ScriptRunner(std::ostream* errors = nullptr) : errors_(errors) {}

  void add_input(Input input);
  void add_snapshot(Snapshot snapshot);

  void on_input_request(platform::Machine& machine, platform::InputRequest what) override;
  // After the program has ended: runs the rest of the script, so that its
  // snapshots show the last screen (input steps still reach the devices, but
  // nothing reads them).  0, or the status of the snapshot that failed.
  int finish(platform::Machine& machine);

 private:
  struct Step {
    Input input;        // set for an input step
    Snapshot snapshot;  // set for a snapshot
  };

  std::vector<Step> steps_;
  std::ostream* errors_ = nullptr;
  size_t next_ = 0;
  bool last_poll_idle_ = false;  // the previous poll was given nothing new
};

}  // namespace host
