// PNG files: a write that fails says why, once, in the caller's message.
#include "host/pictures/png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(png, a_full_disk_gives_the_systems_reason_and_prints_nothing) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  std::setvbuf(full, nullptr, _IONBF, 0);  // each write reaches the device, as on a disk that has filled up
  platform::Image image(64, 48);
  std::string error;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(host::write_png(full, "f004.png", image, error));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(error, "f004.png: No space left on device");
  std::fclose(full);
}

}  // namespace
