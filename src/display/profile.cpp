#include "display/profile.h"

namespace korvantise {

void set_profile(int16_t) {}

}  // namespace korvantise
