/*
 * Answers int 10h by the function in AH; a mode set (00h) hands AL, with bit 7 cleared, to the
 * colour card.
 */
#include "platform/video_bios.h"

#include "platform/color_card.h"
#include "platform/machine.h"

namespace platform {

VideoBios::VideoBios(Machine& machine) : machine_(machine) {}

void VideoBios::call(Regs& regs) {
  switch (regs.ah()) {
    case 0x00: machine_.color_card().set_mode(regs.al() & 0x7F); break;
    default: break;
  }
}

}  // namespace platform
