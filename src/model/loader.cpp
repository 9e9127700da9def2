#include "model/loader.h"

namespace korvantise {

int16_t load_model(const FileField&, const SpotTable&, int16_t) { return -1; }

}  // namespace korvantise
