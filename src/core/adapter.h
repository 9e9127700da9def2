// The four display adapters the program drives, numbered as its state keeps
// them: the adapter group's spot on the options screen is the profile id.
#pragma once

#include <cstdint>

namespace korvantise {

enum class Adapter : int16_t { ega_vga = 1, cga_high = 2, cga_low = 3, hercules = 4 };

constexpr int16_t profile_id(Adapter adapter) { return static_cast<int16_t>(adapter); }

// The adapter's name as the options screen lists it.
constexpr const char* adapter_name(Adapter adapter) {
  switch (adapter) {
    case Adapter::ega_vga: return "EGA/VGA";
    case Adapter::cga_high: return "CGA high resolution";
    case Adapter::cga_low: return "CGA low resolution";
    case Adapter::hercules: return "Hercules";
  }
  return "";
}

}  // namespace korvantise
