/*
 * Tests DosTextFile's number reading from files on a scratch drive. One file is opened per case,
 * and read_float and read_int16 are called on it. Each read gives a status, a value, the word as
 * read and the line number of that word. The cases cover the float forms that are accepted or
 * refused, the int16 range, line counting for every way a line can end, a line count that would
 * overflow, a huge word that must be refused early, and the message set when open fails.
 */
#include "platform/dos/dos_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "support/test_support.h"

namespace {

using platform::NumberStatus;

struct FloatCase {
  const char* word;
  NumberStatus status;
  // Compared only when status is ok.
  float value;
};

class DosFileFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(DosFileFloat, reads_the_forms_of_percent_f) {
  const FloatCase& c = GetParam();
  testing_support::FreshPc pc;
  testing_support::DriveDir dir;
  // The trailing " 7" shows that the reader stops at the end of the word and the next read starts
  // cleanly.
  dir.write("n.3d", std::string(c.word) + " 7");
  platform::DosTextFile file;
  ASSERT_TRUE(file.open("n.3d"));
  platform::NumberRead<float> read = file.read_float();
  EXPECT_EQ(read.status, c.status) << c.word;
  if (c.status == NumberStatus::ok) {
    EXPECT_EQ(read.value, c.value) << c.word;
    // EXPECT_EQ counts -0.0 and 0.0 as equal, so the sign is checked on its own. "-1e-50", for
    // example, must come back as -0.0.
    EXPECT_EQ(std::signbit(read.value), std::signbit(c.value)) << c.word;
  }
  EXPECT_EQ(file.read_float().value, 7.0f) << "the next number follows";
}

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

TEST(DosFile, whole_numbers_and_their_range) {
  testing_support::FreshPc pc;
  testing_support::DriveDir dir;
  // The int16 limits are -32768 and 32767, and one step past either way gives out_of_range. "007"
  // is 7, while "1.0" and "12a" are not whole numbers.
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
  // End of file keeps being reported on further reads.
  EXPECT_EQ(file.read_int16().status, NumberStatus::end_of_file);
}

TEST(DosFile, lines_words_and_the_end_of_file_mark) {
  testing_support::FreshPc pc;
  testing_support::DriveDir dir;
  dir.write("n.3d", "1\r\n\r\n  2\n" + std::string(5000, '9') + "\n3\x1A" "4");
  platform::DosTextFile file;
  ASSERT_TRUE(file.open("n.3d"));
  EXPECT_EQ(file.read_int16().line, 1u);
  platform::NumberRead<int16_t> second = file.read_int16();
  EXPECT_EQ(second.line, 3u);
  platform::NumberRead<float> long_word = file.read_float();
  EXPECT_EQ(long_word.status, NumberStatus::not_a_number) << "words longer than any number are refused";
  // A refused long word is reported by its first 16 characters and "...".
  EXPECT_EQ(long_word.word, "9999999999999999...");
  EXPECT_EQ(long_word.line, 4u);
  EXPECT_EQ(file.read_int16().value, 3);
  EXPECT_EQ(file.read_int16().status, NumberStatus::end_of_file) << "Ctrl-Z ends a text file";
}

TEST(DosFile, a_lone_cr_an_lf_and_cr_lf_each_end_one_line) {
  struct Case {
    const char* name;
    const char* text;
    uint64_t line;
  };
  const Case cases[] = {
      {"lf", "1\n2\n\nx", 4},          {"cr_lf", "1\r\n2\r\n\r\nx", 4}, {"cr", "1\r2\r\rx", 4},
      {"lf_cr", "1\n\rx", 3},           {"cr_cr_lf", "1\r\r\nx", 3},      {"cr_inside_a_word_run", "1 \r 2\rx", 3},
      {"no_line_end", "1 2 x", 1},
  };
  for (const Case& c : cases) {
    testing_support::FreshPc pc;
    testing_support::DriveDir dir;
    dir.write("n.3d", c.text);
    platform::DosTextFile file;
    ASSERT_TRUE(file.open("n.3d"));
    platform::NumberRead<int16_t> read;
    // Reads stop at the first word that is not ok. Here that is always "x", so its line number is
    // the one checked.
    do read = file.read_int16();
    while (read.status == NumberStatus::ok);
    EXPECT_EQ(read.status, NumberStatus::not_a_number) << c.name;
    EXPECT_EQ(read.line, c.line) << c.name;
  }
}

// Lines as a file of 2^31 or 2^64 line ends would count them, without such a
// file: the count starts where the test sets it.
TEST(DosFile, line_numbers_go_past_32_bits_and_stop_at_the_top) {
  constexpr uint64_t kTop = std::numeric_limits<uint64_t>::max();
  struct Case {
    uint64_t start;
    uint64_t line;
  };
  // "\n\r\r\n" holds three line ends: LF, CR, CRLF. 2,147,483,647 + 3 = 2,147,483,650. From kTop -
  // 2, the third step would pass the top, so the count stays at kTop.
  for (const Case& c : {Case{2'147'483'647, 2'147'483'650}, Case{kTop - 2, kTop}, Case{kTop, kTop}}) {
    testing_support::FreshPc pc;
    testing_support::DriveDir dir;
    dir.write("n.3d", "\n\r\r\nx");
    platform::DosTextFile file;
    ASSERT_TRUE(file.open("n.3d"));
    file.count_lines_from(c.start);
    platform::NumberRead<int16_t> read = file.read_int16();
    EXPECT_EQ(read.line, c.line) << c.start;
  }
}

// Where the kernel's file position of the one descriptor open on `path`
// stands: how far the reader has read the file, read-ahead included.
off_t host_read_position(const std::filesystem::path& path) {
  std::error_code ec;
  // Each entry of /proc/self/fd is a link to the file that descriptor has open. The caller passes
  // a canonical path so it can match that link target.
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    if (std::filesystem::read_symlink(fd.path(), ec) != path) continue;
    // The entry's file name is the descriptor number.
    return lseek(std::stoi(fd.path().filename().string()), 0, SEEK_CUR);
  }
  // -1 means no open descriptor points at path.
  return -1;
}

// A 1 GiB word of NUL bytes (a sparse file, so nothing is written) is refused
// at its 4,097th byte; the rest of it stays unread.
TEST(DosFile, a_word_past_the_limit_is_refused_without_reading_on) {
  constexpr off_t kWordBytes = off_t{1} << 30;
  testing_support::FreshPc pc;
  testing_support::DriveDir dir;
  dir.write("n.3d", "");
  // truncate grows the empty file to 1 GiB. The added bytes read as zeros without being stored.
  ASSERT_EQ(truncate((dir.path() / "n.3d").c_str(), kWordBytes), 0);
  platform::DosTextFile file;
  ASSERT_TRUE(file.open("n.3d"));
  platform::NumberRead<int16_t> read = file.read_int16();
  EXPECT_EQ(read.status, NumberStatus::not_a_number);
  EXPECT_EQ(read.word, "????????????????...");
  off_t position = host_read_position(std::filesystem::canonical(dir.path() / "n.3d"));
  EXPECT_GT(position, 0);
  // 65536 bytes is the largest read-ahead the test allows, far less than the 1 GiB word.
  EXPECT_LE(position, 65536) << "the reader went on into the word";
}

TEST(DosFile, open_failures_set_the_system_message) {
  testing_support::FreshPc pc;
  testing_support::DriveDir dir;
  platform::DosTextFile file;
  EXPECT_FALSE(file.open("none.3d"));
  // The message is the one the machine's DOS layer records for a file that does not exist.
  EXPECT_EQ(pc.machine.dos().last_error(), "No such file or directory");
  EXPECT_FALSE(file.open(""));
  EXPECT_FALSE(file.is_open());
}

}  // namespace
