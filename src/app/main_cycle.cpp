#include "app/main_cycle.h"

#include "platform/pc.h"

namespace korvantise {

void program_main(const std::vector<std::string>&) { platform::dos_exit(0); }

}  // namespace korvantise
