#include "display/graph_text.h"

namespace korvantise {

void graph_text(const char*, int16_t, int16_t, int16_t) {}

}  // namespace korvantise
