#include "ui/file_picker.h"

namespace korvantise {

int16_t get_fname(char*, int16_t) { return -1; }

}  // namespace korvantise
