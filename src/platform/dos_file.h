// DOS text files as the C runtime's formatted input reads them: a file is
// opened by its DOS name in the current directory, numbers are read one by
// one ("%d", "%f"), any run of blanks, tabs and line ends separates them, and
// in text mode a Ctrl-Z byte ends the file.  Unlike scanf, every read says
// whether it found a number, so a caller can tell a short or damaged file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

enum class NumberStatus {
  ok,
  end_of_file,   // no number left before the end of the file
  not_a_number,  // the next word is not written as a number of the kind asked for
  out_of_range,  // a whole number outside -32768 to 32767, or a float too large for 32 bits
  not_finite,    // "inf", "nan" and the like where a float is due
};

template <typename T>
struct NumberRead {
  NumberStatus status = NumberStatus::end_of_file;
  T value = 0;
  std::string word;  // the text read, shortened for messages
  int line = 0;      // 1-based line of the file where the word starts
};

class DosTextFile {
 public:
  DosTextFile() = default;
  ~DosTextFile();
  DosTextFile(const DosTextFile&) = delete;
  DosTextFile& operator=(const DosTextFile&) = delete;

  // Opens the file that DOS means by `dos_name` for reading in text mode.
  // False when it cannot: the system's message is then DOS's last error.
  bool open(const char* dos_name);
  // Reads `contents` as the file's bytes, as if the file had been opened:
  // for bytes the host holds in memory rather than on the drive.
  void open_bytes(std::string contents);
  void close();
  bool is_open() const { return file_ != nullptr || in_memory_; }

  NumberRead<int16_t> read_int16();  // "%d" into a 16-bit int
  NumberRead<float> read_float();    // "%f" into a 32-bit float

  // Longest word taken as a number; anything longer is not one.
  static constexpr size_t kMaxWordBytes = 4096;

 private:
  struct Word {
    std::string text;
    int line = 0;
    bool found = false;
    bool too_long = false;
  };
  Word next_word();
  int next_byte();

  std::FILE* file_ = nullptr;
  std::string bytes_;  // the contents of a file opened from memory
  size_t next_ = 0;    // the next byte of bytes_ to read
  bool in_memory_ = false;
  int line_ = 1;
  bool at_end_ = false;
};

// Sets DOS's message for the last failed file operation, as a service of the
// runtime reports it; std_perror prints it.
void set_dos_error(std::string_view message);

}  // namespace platform
