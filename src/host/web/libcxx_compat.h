// The C++ library of Debian's Emscripten (3.1.6) predates two things the
// conversion core uses: std::bit_cast (to hash and compare float positions
// bit for bit) and std::to_chars for floats (to write a position in the
// fewest digits that read back as the same float).  The page's converter
// module is compiled with this header in front of every source, and gets
// both here, to the standard's own definitions, where the library has none;
// with a newer Emscripten the header adds nothing.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
To bit_cast(const From& from) noexcept {
  To to;
  memcpy(&to, &from, sizeof(To));
  return to;
}
}  // namespace std
#endif

namespace korv_compat {

// The fewest significant digits (with the decimal exponent of the first)
// that read back as `value`: the correctly rounded ones of each length in
// turn, as printf's %e gives them.
inline std::string shortest_digits(float value, int& exponent) {
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value || digits == 9) break;
  }
  const char* e = std::strchr(text, 'e');
  exponent = std::atoi(e + 1);
  std::string out;
  for (const char* c = text; c < e; ++c) {
    if (*c >= '0' && *c <= '9') out += *c;
  }
  while (out.size() > 1 && out.back() == '0') out.pop_back();
  return out;
}

// A whole number is written with all its digits, exactly, as the standard's
// fixed form does (29356738560, not 29356739000).
inline std::string fixed_form(float value, const std::string& digits, int exponent) {
  const int count = static_cast<int>(digits.size());
  std::string out;
  if (exponent < 0) {
    out.append("0.").append(static_cast<size_t>(-exponent - 1), '0').append(digits);
  } else if (exponent + 1 >= count) {
    char whole[64];
    std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(value));
    out = whole;
  } else {
    out.append(digits, 0, static_cast<size_t>(exponent + 1)).append(1, '.').append(digits, static_cast<size_t>(exponent + 1));
  }
  return out;
}

inline std::string scientific_form(const std::string& digits, int exponent) {
  std::string out(digits, 0, 1);
  if (digits.size() > 1) out.append(1, '.').append(digits, 1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  return out + tail;
}

// std::to_chars(first, last, value) for a float, as the standard has it: the
// shortest round trip, in fixed or scientific form, whichever is shorter
// (fixed on a tie).
inline std::string float_chars(float value) {
  if (value != value) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (value == 0.0f) return std::signbit(value) ? "-0" : "0";
  int exponent = 0;
  const std::string digits = shortest_digits(value < 0 ? -value : value, exponent);
  const std::string fixed = fixed_form(value < 0 ? -value : value, digits, exponent);
  const std::string scientific = scientific_form(digits, exponent);
  std::string out(value < 0 ? 1 : 0, '-');
  return out.append(scientific.size() < fixed.size() ? scientific : fixed);
}

}  // namespace korv_compat

#if !defined(__cpp_lib_to_chars)
namespace std {
inline to_chars_result to_chars(char* first, char* last, float value) {
  const std::string text = korv_compat::float_chars(value);
  if (static_cast<size_t>(last - first) < text.size()) return {last, errc::value_too_large};
  memcpy(first, text.data(), text.size());
  return {first + text.size(), errc()};
}
}  // namespace std
#endif
