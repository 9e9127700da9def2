#include "host/live/button_feed.h"

namespace host::live {

bool ButtonFeed::set_held(uint16_t held) {
  uint16_t before = word();
  held_ = held;
  masked_ &= held;  // a masked button counts again once it is released
  if (word() == before) return false;
  seen_ = false;
  return true;
}

}  // namespace host::live
