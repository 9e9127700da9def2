/*
 * Tests DosTextFile's number reading on a fresh PC whose drive is a scratch directory. read_float
 * and read_int16 each return a NumberRead holding a status, the value, the word that was read and
 * its line. A failed word is consumed like any other, so the next read starts at the following
 * word. The float cases check which spellings count as numbers and how overflow, underflow and
 * infinities are told apart. Other tests cover the 16-bit range, line counting, over-long words,
 * the Ctrl-Z end mark and the message set when a file cannot be opened.
 */
#include "platform/dos_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/model_support.h"
#include "support/test_support.h"

namespace {

using platform::NumberStatus;

struct FloatCase {
  const char* word;
  NumberStatus status;
  float value;
};

class DosFileFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(DosFileFloat, reads_the_forms_of_percent_f) {
  const FloatCase& c = GetParam();
  // The machine and the scratch directory must exist before the file is opened, since it is found
  // by its bare name on that drive.
  testing_support::FreshPc pc;
  model_testing::ScratchDirectory dir;
  // The trailing 7 shows that reading resumes after the word under test, whatever its status.
  dir.write("n.3d", std::string(c.word) + " 7");
  platform::DosTextFile file;
  ASSERT_TRUE(file.open("n.3d"));
  platform::NumberRead<float> read = file.read_float();
  EXPECT_EQ(read.status, c.status) << c.word;
  if (c.status == NumberStatus::ok) {
    EXPECT_EQ(read.value, c.value) << c.word;
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign is compared on its own.
    EXPECT_EQ(std::signbit(read.value), std::signbit(c.value)) << c.word;
  }
  EXPECT_EQ(file.read_float().value, 7.0f) << "the next number follows";
}

// Values too small for a float become zero and keep their sign, as -1e-50 gives -0.0. Overflow is
// judged by the whole value, so 0.00000000001e50, which is 1e39, is out of range. Leading zeros do
// not make a word too long. inf and NaN(1) are read as numbers but refused as not finite, while
// hexadecimal, a second sign or an exponent without digits are not numbers at all.
INSTANTIATE_TEST_SUITE_P(
    DosFile, DosFileFloat,
    ::testing::Values(FloatCase{"1", NumberStatus::ok, 1.0f}, FloatCase{"-2.5", NumberStatus::ok, -2.5f},
                      FloatCase{"+.5", NumberStatus::ok, 0.5f}, FloatCase{"5.", NumberStatus::ok, 5.0f},
                      FloatCase{"1.5E+2", NumberStatus::ok, 150.0f}, FloatCase{"0.1", NumberStatus::ok, 0.1f},
                      FloatCase{"-0", NumberStatus::ok, -0.0f}, FloatCase{"3.4028234e38", NumberStatus::ok, 3.4028234e38f},
                      FloatCase{"1e-50", NumberStatus::ok, 0.0f}, FloatCase{"-1e-50", NumberStatus::ok, -0.0f},
                      FloatCase{"0.0000000000000000000000000000000000000000000001", NumberStatus::ok, 0.0f},
                      FloatCase{"1e-9999999999999", NumberStatus::ok, 0.0f},
                      FloatCase{"0.00000000001e50", NumberStatus::out_of_range, 0},
                      FloatCase{"3.5e38", NumberStatus::out_of_range, 0},
                      FloatCase{"1e9999999999999", NumberStatus::out_of_range, 0},
                      FloatCase{"00000000000000000000000000000000000000000001e38", NumberStatus::ok, 1e38f},
                      FloatCase{"inf", NumberStatus::not_finite, 0}, FloatCase{"NaN(1)", NumberStatus::not_finite, 0},
                      FloatCase{".", NumberStatus::not_a_number, 0}, FloatCase{"1e", NumberStatus::not_a_number, 0},
                      FloatCase{"1e+", NumberStatus::not_a_number, 0}, FloatCase{"0x10", NumberStatus::not_a_number, 0},
                      FloatCase{"1.2.3", NumberStatus::not_a_number, 0}, FloatCase{"--1", NumberStatus::not_a_number, 0},
                      FloatCase{"e5", NumberStatus::not_a_number, 0}));

// The range is -32768 to 32767: 32768 and -32769 are out of range, and 1.0 and 12a are refused
// whole, not read in part. After the last word every read reports end_of_file, again and again.
TEST(DosFile, whole_numbers_and_their_range) {
  testing_support::FreshPc pc;
  model_testing::ScratchDirectory dir;
  dir.write("n.3d", "0 -32768 32767 +12 007 32768 -32769 1.0 12a");
  platform::DosTextFile file;
  ASSERT_TRUE(file.open("n.3d"));
  for (int16_t expected : {0, -32768, 32767, 12, 7}) {
    platform::NumberRead<int16_t> read = file.read_int16();
    EXPECT_EQ(read.status, NumberStatus::ok);
    EXPECT_EQ(read.value, expected);
  }
  EXPECT_EQ(file.read_int16().status, NumberStatus::out_of_range);
  EXPECT_EQ(file.read_int16().status, NumberStatus::out_of_range);
  EXPECT_EQ(file.read_int16().status, NumberStatus::not_a_number);
  EXPECT_EQ(file.read_int16().status, NumberStatus::not_a_number);
  EXPECT_EQ(file.read_int16().status, NumberStatus::end_of_file);
  EXPECT_EQ(file.read_int16().status, NumberStatus::end_of_file);
}

TEST(DosFile, lines_words_and_the_end_of_file_mark) {
  testing_support::FreshPc pc;
  model_testing::ScratchDirectory dir;
  dir.write("n.3d", "1\r\n\r\n  2\n" + std::string(5000, '9') + "\n3\x1A" "4");
  platform::DosTextFile file;
  ASSERT_TRUE(file.open("n.3d"));
  EXPECT_EQ(file.read_int16().line, 1);
  platform::NumberRead<int16_t> second = file.read_int16();
  EXPECT_EQ(second.line, 3);
  platform::NumberRead<float> long_word = file.read_float();
  EXPECT_EQ(long_word.status, NumberStatus::not_a_number) << "words longer than any number are refused";
  // The reported word is cut to its first 16 characters followed by "...".
  EXPECT_EQ(long_word.word, "9999999999999999...");
  EXPECT_EQ(long_word.line, 4);
  EXPECT_EQ(file.read_int16().value, 3);
  EXPECT_EQ(file.read_int16().status, NumberStatus::end_of_file) << "Ctrl-Z ends a text file";
}

TEST(DosFile, open_failures_set_the_system_message) {
  testing_support::FreshPc pc;
  model_testing::ScratchDirectory dir;
  platform::DosTextFile file;
  EXPECT_FALSE(file.open("none.3d"));
  // A failed open leaves the system's error text in the machine's last_error.
  EXPECT_EQ(pc.machine.last_error(), "No such file or directory");
  // An empty name fails too, and the file stays closed.
  EXPECT_FALSE(file.open(""));
  EXPECT_FALSE(file.is_open());
}

}  // namespace
