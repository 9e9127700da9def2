#include "platform/dos/dos_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include "platform/machine/dos_state.h"
#include "platform/machine/machine.h"

namespace platform {

namespace {

// The DOS end-of-file mark of text files.
constexpr int kCtrlZ = 0x1A;
constexpr size_t kShownWordBytes = 16;

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The word as a message may show it: printable, and not too long.
std::string shown(const std::string& word) {
  std::string out;
  for (size_t i = 0; i < word.size() && i < kShownWordBytes; ++i) {
    unsigned char c = static_cast<unsigned char>(word[i]);
    out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  if (word.size() > kShownWordBytes) out += "...";
  return out;
}

size_t skip_sign(std::string_view text) {
  return !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
}

size_t skip_digits(std::string_view text, size_t at) {
  while (at < text.size() && is_digit(text[at])) ++at;
  return at;
}

bool is_whole_number(std::string_view text) {
  size_t start = skip_sign(text);
  size_t end = skip_digits(text, start);
  return end > start && end == text.size();
}

// Sign, digits with at most one decimal point (at least one digit), and an
// optional exponent: the forms of "%f" that a DOS runtime reads.
bool is_decimal_number(std::string_view text) {
  size_t at = skip_sign(text);
  size_t int_end = skip_digits(text, at);
  size_t digits = int_end - at;
  at = int_end;
  if (at < text.size() && text[at] == '.') {
    size_t frac_end = skip_digits(text, at + 1);
    digits += frac_end - (at + 1);
    at = frac_end;
  }
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    size_t exp_start = at + 1 + skip_sign(text.substr(at + 1));
    size_t exp_end = skip_digits(text, exp_start);
    if (exp_end == exp_start) return false;
    at = exp_end;
  }
  return at == text.size();
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

// What C's formatted input takes for infinities and not-a-numbers.
bool is_non_finite_word(std::string_view text) {
  std::string_view body = text.substr(skip_sign(text));
  if (same_ignoring_case(body, "inf") || same_ignoring_case(body, "infinity") || same_ignoring_case(body, "nan"))
    return true;
  return body.size() > 4 && same_ignoring_case(body.substr(0, 4), "nan(") && body.back() == ')';
}

// A run of decimal digits as a number, saturated far beyond anything a float
// or a 16-bit int can hold.
int64_t saturated_digits(std::string_view digits) {
  int64_t magnitude = 0;
  for (char c : digits) magnitude = std::min<int64_t>(magnitude * 10 + (c - '0'), int64_t{1} << 40);
  return magnitude;
}

// Whole numbers of any length: the magnitude saturates, which is enough to
// tell a 16-bit value from one outside the range.
NumberStatus parse_int16(std::string_view text, int16_t& value) {
  if (!is_whole_number(text)) return NumberStatus::not_a_number;
  int64_t magnitude = saturated_digits(text.substr(skip_sign(text)));
  int64_t signed_value = text[0] == '-' ? -magnitude : magnitude;
  if (signed_value < std::numeric_limits<int16_t>::min() || signed_value > std::numeric_limits<int16_t>::max())
    return NumberStatus::out_of_range;
  value = static_cast<int16_t>(signed_value);
  return NumberStatus::ok;
}

// Decimal exponent of the leading significant digit (0 for 1 to 9.99...),
// for numbers that are not zero.
int64_t leading_exponent(std::string_view text) {
  size_t at = skip_sign(text);
  int64_t before_point = 0;
  int64_t digit_index = 0;
  int64_t significant_index = -1;
  bool in_fraction = false;
  for (; at < text.size() && (is_digit(text[at]) || text[at] == '.'); ++at) {
    if (text[at] == '.') {
      in_fraction = true;
      continue;
    }
    if (!in_fraction) ++before_point;
    if (significant_index < 0 && text[at] != '0') significant_index = digit_index;
    ++digit_index;
  }
  int64_t exponent = 0;
  if (at < text.size()) {
    std::string_view exp_text = text.substr(at + 1);
    int64_t magnitude = saturated_digits(exp_text.substr(skip_sign(exp_text)));
    exponent = exp_text[0] == '-' ? -magnitude : magnitude;
  }
  return before_point - 1 - significant_index + exponent;
}

// A decimal number that is all of [first, last), correctly rounded; false
// when it is out of the type's range.  The browser build's C++ library has
// no floating-point from_chars, so there the C library's parser does it, on
// text already checked to be a plain decimal number.
template <typename Real>
bool read_decimal(const char* first, const char* last, Real& value) {
#if defined(__cpp_lib_to_chars)
  auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  return error == std::errc() && end == last;
#else
  const std::string text(first, last);
  char* end = nullptr;
  errno = 0;
  const Real read = std::is_same_v<Real, float> ? static_cast<Real>(std::strtof(text.c_str(), &end))
                                                : static_cast<Real>(std::strtod(text.c_str(), &end));
  if (errno == ERANGE || end != text.c_str() + text.size()) return false;
  value = read;
  return true;
#endif
}

NumberStatus parse_float(std::string_view text, float& value) {
  if (is_non_finite_word(text)) return NumberStatus::not_finite;
  if (!is_decimal_number(text)) return NumberStatus::not_a_number;
  std::string_view unsigned_text = text.substr(text[0] == '+' ? 1 : 0);
  const char* first = unsigned_text.data();
  const char* last = first + unsigned_text.size();
  if (read_decimal(first, last, value)) return std::isfinite(value) ? NumberStatus::ok : NumberStatus::out_of_range;
  if (leading_exponent(text) >= 0) return NumberStatus::out_of_range;
  // Too small for a float: what the runtime stores is the nearest float,
  // a denormal or zero with the number's sign.
  double wide = 0.0;
  bool negative = text[0] == '-';
  value = read_decimal(first, last, wide) ? static_cast<float>(wide) : (negative ? -0.0f : 0.0f);
  return NumberStatus::ok;
}

}  // namespace

namespace {

// DOS opens plain files only: a directory is refused as DOS refuses one; a
// FIFO or a device, which DOS never had on its disks, is said to be what it
// is (reading a FIFO would hold the program forever).
std::string not_a_file_message(const std::filesystem::file_status& status, const std::error_code& ec) {
  if (ec || !std::filesystem::exists(status)) return std::strerror(ENOENT);
  if (std::filesystem::is_directory(status)) return std::strerror(EACCES);
  return "not a regular file";
}

}  // namespace

DosTextFile::~DosTextFile() { close(); }

bool DosTextFile::open(const char* dos_name) {
  close();
  std::optional<DosFile> found = current_machine().dos().resolve(dos_name ? dos_name : "");
  if (!found) {
    set_dos_error(std::strerror(ENOENT));
    return false;
  }
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(found->path, ec);
  if (!std::filesystem::is_regular_file(status)) {
    set_dos_error(not_a_file_message(status, ec));
    return false;
  }
  if (found->translated) {
    if (!open_translation(found->path.string())) return false;
  } else {
    errno = 0;
    file_ = std::fopen(found->path.c_str(), "rb");
    if (!file_) {
      set_dos_error(std::strerror(errno ? errno : EACCES));
      return false;
    }
  }
  line_ = 1;
  after_cr_ = false;
  inside_word_ = false;
  at_end_ = false;
  // A translated file is named as the user knows it (spider.obj), not by
  // the name the program listed it under.
  current_machine().dos().note_file_opened(found->translated ? found->path.filename().string() : std::string(dos_name));
  return true;
}

bool DosTextFile::open_translation(const std::string& path) {
  std::string error;
  const FileTranslator* translator = current_machine().dos().translator();
  translation_ = translator ? translator->translate(path, error) : std::nullopt;
  translation_at_ = 0;
  if (translation_) return true;
  current_machine().dos().set_translation_error(error.empty() ? "the file cannot be translated" : error);
  return false;
}

void DosTextFile::open_bytes(std::string contents) {
  close();
  translation_ = std::move(contents);
  translation_at_ = 0;
  line_ = 1;
  after_cr_ = false;
  inside_word_ = false;
  at_end_ = false;
}

void DosTextFile::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  translation_.reset();
}

// Counts the line ends as the bytes go by: an LF right after a CR belongs to
// it, so CR LF is one line end.
int DosTextFile::next_byte() {
  if (at_end_ || !is_open()) return EOF;
  int c = EOF;
  if (file_) c = std::getc(file_);
  else if (translation_at_ < translation_->size()) c = static_cast<unsigned char>((*translation_)[translation_at_++]);
  if (c == EOF || c == kCtrlZ) {
    at_end_ = true;
    return EOF;
  }
  bool line_end = c == '\r' || (c == '\n' && !after_cr_);
  if (line_end && line_ < std::numeric_limits<uint64_t>::max()) ++line_;
  after_cr_ = c == '\r';
  return c;
}

// What is left of a word refused for its length, read only if the caller
// goes on reading after the refusal.
void DosTextFile::skip_rest_of_word() {
  int c = 0;
  while (inside_word_ && (c = next_byte()) != EOF) inside_word_ = !is_blank(c);
  inside_word_ = false;
}

DosTextFile::Word DosTextFile::next_word() {
  Word word;
  skip_rest_of_word();
  int c = next_byte();
  while (c != EOF && is_blank(c)) c = next_byte();
  if (c == EOF) return word;
  word.found = true;
  word.line = line_;
  while (c != EOF && !is_blank(c)) {
    if (word.text.size() == kMaxWordBytes) {
      word.too_long = true;
      inside_word_ = true;
      return word;
    }
    word.text += static_cast<char>(c);
    c = next_byte();
  }
  return word;
}

NumberRead<int16_t> DosTextFile::read_int16() {
  NumberRead<int16_t> result;
  Word word = next_word();
  result.line = word.found ? word.line : line_;
  if (!word.found) return result;
  result.word = shown(word.text);
  result.status = word.too_long ? NumberStatus::not_a_number : parse_int16(word.text, result.value);
  return result;
}

NumberRead<float> DosTextFile::read_float() {
  NumberRead<float> result;
  Word word = next_word();
  result.line = word.found ? word.line : line_;
  if (!word.found) return result;
  result.word = shown(word.text);
  result.status = word.too_long ? NumberStatus::not_a_number : parse_float(word.text, result.value);
  if (result.status != NumberStatus::ok) result.value = 0.0f;
  return result;
}

std::string dos_error_message() { return current_machine().dos().last_error(); }

void set_dos_error(std::string_view message) { current_machine().dos().set_last_error(std::string(message)); }

}  // namespace platform
