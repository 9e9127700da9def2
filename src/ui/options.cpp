#include "ui/options.h"

namespace korvantise {

void default_options(Options& options) { options = {0, 1, 5, 0, 0, 0}; }
void options_screen(const Options&, SpotTable&, const FileField&) {}
int16_t pick_option(const SpotTable&, Options&) { return 0; }
void choose_file(Options&, const SpotTable&, FileField&) {}

}  // namespace korvantise
