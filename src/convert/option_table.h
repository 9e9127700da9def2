// The record both commands (korvantise, korvantise-convert) write their
// options in: one row an option, from which --help prints its option list and
// the build writes the man pages' and shell completions' lists, and by which
// the parsers read a value and word the refusal of a wrong one, so that none
// of them can drift from the others.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// What a shell offers after the option: nothing (a flag, or a number), a
// file, a directory, or one of the words in `choices`.
enum class ValueKind { none, number, file, directory, choice };

// The numbers a ValueKind::number takes: from `low` to `high`, or above
// `low` when low itself is refused; whole ones only when `whole`.  Left
// empty (high below low) for a value its program reads itself (--window's
// WxH).  --help states it after the option's help, unless `unstated`: bounds
// that only keep a value within reason (--fps, --longitude) would crowd it.
struct Range {
  double low = 0;
  double high = -1;
  bool whole = false;
  bool above_low = false;
  bool unstated = false;
};

// An option: how --help shows it, what a shell offers after it, and the
// values the parser takes (its domain), from which the refusal of any other
// is worded.
struct OptionRow {
  std::string_view name{};     // "--drive"
  std::string_view value{};    // what --help shows after '=' ("DIR"); empty for a flag
  ValueKind kind = ValueKind::none;
  std::string_view choices{};  // ValueKind::choice: the words, separated by '|'
  std::string_view help{};     // one or more lines, '\n' between them
  bool spaced_value = false; // --help shows "--name VALUE" (also taken as --name=VALUE)
  Range range{};             // ValueKind::number
  // What a refusal says the option needs ("a byte count"); a choice's
  // replaces "must be" ("needs an axis: ..."); a path's replaces "a file
  // name" or "a directory".
  std::string_view needs{};
  std::string_view also{};     // a refusal's words after the domain (" degrees")
  // The value the option has when it is not given, as --help states it
  // after the help ("20", "vga"); empty where there is none, or where the
  // help words what happens instead (--drive's MODEL's directory).
  std::string_view default_value{};

  constexpr OptionRow defaulting_to(std::string_view stated) const {
    OptionRow row = *this;
    row.default_value = stated;
    return row;
  }
};

// The rows, built by kind so that a row states only what its kind uses.
constexpr OptionRow flag(std::string_view name, std::string_view help) {
  return {.name = name, .help = help};
}
constexpr OptionRow path(std::string_view name, std::string_view value, ValueKind kind, std::string_view help,
                         std::string_view needs = "", bool spaced = false) {
  return {.name = name, .value = value, .kind = kind, .help = help, .spaced_value = spaced, .needs = needs};
}
constexpr OptionRow number(std::string_view name, std::string_view value, Range range, std::string_view needs,
                           std::string_view help, std::string_view also = "") {
  return {.name = name, .value = value, .kind = ValueKind::number, .help = help, .range = range, .needs = needs,
          .also = also};
}
// --help shows the words themselves, unless `value` names them ("AXIS").
constexpr OptionRow choice(std::string_view name, std::string_view words, std::string_view help,
                           std::string_view value = "", std::string_view needs = "", std::string_view also = "") {
  return {.name = name, .value = value.empty() ? words : value, .kind = ValueKind::choice, .choices = words,
          .help = help, .needs = needs, .also = also};
}

// How many words a row's `choices` holds.
constexpr size_t word_count(std::string_view words) {
  if (words.empty()) return 0;
  size_t count = 1;
  for (char c : words) count += c == '|' ? 1 : 0;
  return count;
}

// The place of `word` among `words` ('|' between them), or their count
// when it is none of them.
constexpr size_t word_place(std::string_view words, std::string_view word) {
  size_t place = 0;
  for (size_t start = 0; start <= words.size(); ++place) {
    const size_t bar = std::min(words.find('|', start), words.size());
    if (words.substr(start, bar - start) == word) return place;
    start = bar + 1;
  }
  return word_count(words);
}

// Whether `text`, a default as --help states it ("560000", "1.0"), is
// `value`: for a row's check against the constant its program starts with.
constexpr bool states(std::string_view text, double value) {
  double number = 0;
  double scale = 1;
  bool fraction = false;
  for (char c : text) {
    if (c == '.' && !fraction) {
      fraction = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    if (fraction) scale /= 10;
    number = fraction ? number + (c - '0') * scale : number * 10 + (c - '0');
  }
  return !text.empty() && number == value;
}

// A value read by its row: the number, or the choice's place among the
// row's words (in the order of the enum it stands for), or why it is
// refused.
struct Reading {
  const OptionRow* row = nullptr;
  std::string_view text{};
  double number = 0;
  size_t choice = 0;
  std::optional<std::string> refusal{};
};
Reading read_value(const OptionRow& row, std::string_view text);

// The row's refusal of `text` ("--card must be vga, ega, ... or none, not
// 'x'"; for a flag, "--help takes no value").
std::string refusal(const OptionRow& row, std::string_view text);

// The row named `name` (nothing for an unknown name or "--").  A name with a
// number row and a choice row (--scale) takes the number row for a word of
// digits.
const OptionRow* find_row(std::span<const OptionRow> rows, std::string_view name, std::string_view text = "");

// "a, b and c", or with `last` "or".
std::string listed(std::span<const std::string_view> words, std::string_view last);

// The option list as --help prints it: the option in a column of its own,
// its help beside it from `help_column` on (or below it when the option is
// too wide), then its range and default, "(1 to 8, default 1)", on the
// help's last line where they fit in 80 columns, else on a line of their
// own.
std::string format_option_rows(std::span<const OptionRow> rows, size_t help_column);

// The rows as a JSON array, for a page that builds its controls from them:
// each row's name, kind ("number", "choice", ...), choices (words), low,
// high and whole (numbers), and default.
std::string rows_json(std::span<const OptionRow> rows);

// Whether any row named `name` takes a value.
bool takes_value(std::span<const OptionRow> rows, std::string_view name);

// Whether `next`, the word after a bare `name` that takes a value, is that
// value, as GNU programs read "--name VALUE".  A word that looks like an
// option is not, unless it is a number for an option that takes one
// ("--longitude -30"), one of the option's choices ("--up -z"), or follows
// an option whose --help shows the spaced form (its value may be anything).
bool is_spaced_value(std::span<const OptionRow> rows, std::string_view name, std::string_view next);

// An option as a shell completes it: one entry a name, even where --help
// gives one name two rows (--scale=N and --scale=integer|fit).
struct Completion {
  std::string name;
  ValueKind kind = ValueKind::none;
  std::vector<std::string> choices;  // the words a shell offers for its value
  std::string help;                  // the first row's help, on one line, short
};

// The completions of the rows, in their order ("--" is none).
std::vector<Completion> completions(std::span<const OptionRow> rows);

// An option's value as a number: the whole word, with nothing before or
// after it, or nothing.
template <typename T>
std::optional<T> parse_number(std::string_view text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace cli
