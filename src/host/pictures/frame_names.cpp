/*
 * Recognises and expands frame-number patterns in output names by scanning them by hand:
 * conversion_at parses one "%[0][N]d" conversion, name_pattern uses it to classify a name, and
 * numbered_name walks the name the same way to build the result, so both agree on where each
 * conversion starts and ends.
 */
#include "host/pictures/frame_names.h"

namespace host {

namespace {

struct Conversion {
  size_t length = 0;  // of the whole "%...d"; 0 when malformed
  int width = 0;
  bool zero_padded = false;
};

// The conversion that starts at name[at] == '%' and is not "%%".
Conversion conversion_at(std::string_view name, size_t at) {
  Conversion c;
  size_t i = at + 1;
  if (i < name.size() && name[i] == '0') {
    c.zero_padded = true;
    ++i;
  }
  const size_t digits_start = i;
  // At most two width digits are read, so in "%123d" the scan stops at '3', which is not 'd', and
  // the name is malformed.
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digits_start < 2) {
    c.width = c.width * 10 + (name[i] - '0');
    ++i;
  }
  // "%0d" has no width after its zero and is rejected.
  if (c.zero_padded && i == digits_start) return {};
  if (i >= name.size() || name[i] != 'd') return {};
  c.length = i + 1 - at;
  return c;
}

}  // namespace

NamePattern name_pattern(std::string_view name) {
  int conversions = 0;
  for (size_t at = 0; at < name.size(); ++at) {
    if (name[at] != '%') continue;
    if (at + 1 < name.size() && name[at + 1] == '%') {
      ++at;
      continue;
    }
    const Conversion c = conversion_at(name, at);
    if (c.length == 0) return NamePattern::malformed;
    ++conversions;
    at += c.length - 1;
  }
  if (conversions > 1) return NamePattern::malformed;
  return conversions == 1 ? NamePattern::numbered : NamePattern::plain;
}

std::string numbered_name(std::string_view name, int number) {
  std::string out;
  for (size_t at = 0; at < name.size(); ++at) {
    if (name[at] != '%') {
      out += name[at];
    } else if (at + 1 < name.size() && name[at + 1] == '%') {
      out += '%';
      ++at;
    } else if (const Conversion c = conversion_at(name, at); c.length != 0) {
      std::string digits = std::to_string(number);
      // Pads on the left up to the width: 7 in "%03d" gives "007" and in "%3d" gives "  7"; a
      // longer number is kept whole.
      if (static_cast<int>(digits.size()) < c.width) digits.insert(0, static_cast<size_t>(c.width) - digits.size(), c.zero_padded ? '0' : ' ');
      out += digits;
      at += c.length - 1;
    }
  }
  return out;
}

}  // namespace host
