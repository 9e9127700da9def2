/*
 * Checks that a DosTextFile opened on bytes in memory reads exactly as the same bytes saved to a
 * file on the drive. Both readers are walked to the end by the same alternating int16 and float
 * reads, and the two transcripts are compared. The samples cover an empty file, numbers out of
 * range, a mix of CR and LF, a 5000-digit word, Ctrl-Z, NUL and 0xFF bytes, and "nan". Afterwards
 * the test checks that close leaves the in-memory file shut and reporting end of file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "support/test_support.h"

namespace {

using platform::NumberStatus;

// Every read of the file to its end, floats and whole numbers by turns, as
// one text for comparing.
std::string all_reads(platform::DosTextFile& file) {
  std::string out;
  // The 64 reads are a cap. A reader that never reports end of file cannot loop forever.
  for (int i = 0; i < 64; ++i) {
    // Odd passes read floats and even passes read int16s, so each word is taken by both parsers
    // somewhere across the samples.
    if (i % 2) {
      platform::NumberRead<float> read = file.read_float();
      out += std::to_string(int(read.status)) + " " + std::to_string(read.value) + " " + read.word + " " +
             std::to_string(read.line) + "\n";
      if (read.status == NumberStatus::end_of_file) break;
    } else {
      platform::NumberRead<int16_t> read = file.read_int16();
      out += std::to_string(int(read.status)) + " " + std::to_string(read.value) + " " + read.word + " " +
             std::to_string(read.line) + "\n";
      if (read.status == NumberStatus::end_of_file) break;
    }
  }
  return out;
}

TEST(DosFile, bytes_in_memory_read_as_the_same_file_on_the_drive) {
  testing_support::FreshPc pc;
  testing_support::DriveDir dir;
  const std::vector<std::string> contents = {
      "",
      "3 1.5 -2 1e38 x 4e39 40000\n",
      "1\r\n\r\n  2\n" + std::string(5000, '9') + "\n3\x1A" "4",
      std::string("7\0 8 \xff\t9", 9),
      "\n\n\n  nan 5",
  };
  for (const std::string& bytes : contents) {
    dir.write("n.3d", bytes);
    platform::DosTextFile on_drive;
    ASSERT_TRUE(on_drive.open("n.3d"));
    platform::DosTextFile in_memory;
    in_memory.open_bytes(bytes);
    EXPECT_TRUE(in_memory.is_open());
    EXPECT_EQ(all_reads(in_memory), all_reads(on_drive)) << bytes;
    in_memory.close();
    EXPECT_FALSE(in_memory.is_open());
    EXPECT_EQ(in_memory.read_int16().status, NumberStatus::end_of_file) << "a closed file has nothing to read";
  }
}

}  // namespace
