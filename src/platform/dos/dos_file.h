// DOS text files as the C runtime's formatted input reads them: a file is
// opened by its DOS name on the DOS drive, numbers are read one by one ("%d",
// "%f"), any run of blanks, tabs and line ends separates them, and in text
// mode a Ctrl-Z byte ends the file.  For messages a line ends with LF, CR LF,
// or a CR alone (as old Macintosh text files end their lines).  Unlike scanf,
// every read says whether it found a number, so a caller can tell a short or
// damaged file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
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
  std::string word;   // the text read, shortened for messages
  uint64_t line = 0;  // 1-based line of the file where the word starts
};

class DosTextFile {
 public:
  DosTextFile() = default;
  ~DosTextFile();
  DosTextFile(const DosTextFile&) = delete;
  DosTextFile& operator=(const DosTextFile&) = delete;

  // Opens the file that DOS means by `dos_name` for reading in text mode; a
  // file the drive's translator reads is its translation.  False when it
  // cannot: the system's message (or the translator's) is then DOS's last
  // error.
  bool open(const char* dos_name);
  // Reads `contents` as the file's bytes, as if the file had been opened:
  // for bytes the host holds in memory rather than on the drive.
  void open_bytes(std::string contents);
  void close();
  bool is_open() const { return file_ != nullptr || translation_; }

  NumberRead<int16_t> read_int16();  // "%d" into a 16-bit int
  NumberRead<float> read_float();    // "%f" into a 32-bit float

  // Longest word taken as a number; anything longer is not one, and is
  // refused as soon as it passes this length, without reading it to its end.
  static constexpr size_t kMaxWordBytes = 4096;

  // The line number the next byte of the file is on (1 after open).  Line
  // numbers stop growing at the largest uint64_t rather than wrap; a test
  // sets a start near the top to see what a file of billions of lines gives.
  void count_lines_from(uint64_t line) { line_ = line; }

 private:
  struct Word {
    std::string text;
    uint64_t line = 0;
    bool found = false;
    bool too_long = false;
  };
  Word next_word();
  int next_byte();
  void skip_rest_of_word();

  bool open_translation(const std::string& path);

  std::FILE* file_ = nullptr;
  std::optional<std::string> translation_;  // the bytes read instead of a file (or given)
  size_t translation_at_ = 0;
  uint64_t line_ = 1;
  bool after_cr_ = false;     // the last byte read was a CR
  bool inside_word_ = false;  // a refused word's tail is still unread
  bool at_end_ = false;
};

// DOS's message for the last failed file operation, as the runtime's
// strerror gives it for errno.
std::string dos_error_message();
// Sets that message, as a service of the runtime reports a failure;
// std_perror prints it.
void set_dos_error(std::string_view message);

}  // namespace platform
