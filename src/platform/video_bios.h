// The video BIOS, software interrupt 10h: 00h set mode, 02h set cursor,
// 05h select active page, 06h scroll up, 0Eh teletype.
#pragma once

#include <cstdint>

#include "platform/regs.h"

namespace platform {

class Machine;

class VideoBios {
 public:
  explicit VideoBios(Machine& machine);
  void call(Regs& regs);

 private:
  Machine& machine_;
};

}  // namespace platform
