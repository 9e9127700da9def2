// The record both commands (korvantise, korvantise-convert) write their
// options in: one row an option, from which --help prints its option list and
// the build writes the man pages' and shell completions' lists, so that none
// of them can drift from the others.
#pragma once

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

struct OptionRow {
  std::string_view name;     // "--drive"
  std::string_view value;    // what --help shows after '=' ("DIR"); empty for a flag
  ValueKind kind = ValueKind::none;
  std::string_view choices;  // ValueKind::choice: the words, separated by '|'
  std::string_view help;     // one or more lines, '\n' between them
  bool spaced_value = false; // --help shows "--name VALUE" (also taken as --name=VALUE)
};

// The option list as --help prints it: the option in a column of its own,
// its help beside it from `help_column` on (or below it when the option is
// too wide).
std::string format_option_rows(std::span<const OptionRow> rows, size_t help_column);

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
