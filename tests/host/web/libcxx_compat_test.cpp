#include "host/web/libcxx_compat.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace {

std::string standard_chars(float value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

// The page's converter writes positions with the compatibility version; the
// desktop's with its library's: a model file must come out the same.
TEST(libcxx_compat, float_chars_matches_the_standard_library) {
  for (float value : {0.0f, -0.0f, 1.0f, -1.5f, 0.1f, 1e-5f, 123456.0f, 1e7f, 1.5e10f, 3.4028235e38f, 1.4e-45f,
                      1.17549435e-38f, 0.30000001f, 100.0f, 1e20f, 0.001f, 65536.0f, 16777216.0f}) {
    EXPECT_EQ(korv_compat::float_chars(value), standard_chars(value)) << value;
  }
  std::mt19937 random(20);
  for (int i = 0; i < 200000; ++i) {
    const std::uint32_t bits = random();
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (value != value) continue;
    ASSERT_EQ(korv_compat::float_chars(value), standard_chars(value)) << bits;
  }
}

}  // namespace
