#include "display/mode.h"

namespace korvantise {

void enter_graphics(int16_t) {}
void leave_graphics(int16_t) {}

}  // namespace korvantise
