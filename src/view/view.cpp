#include "view/view.h"

namespace korvantise {

void run_view(int16_t) {}

}  // namespace korvantise
