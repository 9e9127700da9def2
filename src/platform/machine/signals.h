// What a device may tell the machine it sits in, and what the machine tells
// its front end: the picture changed, the program waits for input, the run
// ends.  Devices are given a MachineSignals, never the machine itself, so
// each can be built and tested on its own.
#pragma once

namespace platform {

class Machine;

// What the program is waiting on when it asks the machine for input.
enum class InputRequest { mouse_state, mouse_motion, key };

// A front end (window or headless script).  The machine calls it whenever the
// program asks for input, so the host can feed the mouse and keyboard, wait
// for events, present the picture, or end the run with Machine::halt.
class Host {
 public:
  virtual ~Host() = default;
  virtual void on_input_request(Machine& machine, InputRequest what) = 0;
};

// Thrown by halt and caught by run_program: the DOS process ends, as with
// int 21h function 4Ch, wherever the program happens to be.
struct ProgramHalt {
  int status = 0;
};

class MachineSignals {
 public:
  // Anything a picture of the machine shows may have changed.
  virtual void touch_picture() = 0;
  // The program waits on `what`: the host, if any, is asked for it.
  virtual void request_input(InputRequest what) = 0;
  // Whether a host is there to answer; without one no input ever comes.
  virtual bool has_host() const = 0;
  // Ends the run with `status`, unwinding the program's frames.
  [[noreturn]] virtual void halt(int status) = 0;

 protected:
  ~MachineSignals() = default;
};

}  // namespace platform
