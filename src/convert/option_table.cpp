/*
 * Turns the option rows into --help text, shell completions and refusals, and reads a value
 * against its row. read_value judges a word by kind: number_in checks a number against its Range,
 * choice_place finds a choice's place, and refusal words a rejected one from the row's `needs`,
 * domain and `also`. format_option_rows lays each row out with label, the help lines and
 * range_and_default. find_row, takes_value and is_spaced_value let a parser match a word to its
 * row, including names that have more than one row.
 */
#include "convert/option_table.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace cli {

namespace {

constexpr size_t kIndent = 2;
constexpr size_t kHelpWidth = 80;

std::string label(const OptionRow& row) {
  std::string text(row.name);
  if (row.value.empty()) return text;
  // "--crease=DEG", or "--name VALUE" for a row shown spaced.
  text += row.spaced_value ? ' ' : '=';
  text += row.value;
  return text;
}

// Lines after the first are indented to the help column; empty help adds nothing, not even a
// newline.
void add_help_lines(std::string& out, std::string_view help, size_t help_column) {
  while (!help.empty()) {
    const size_t end = help.find('\n');
    out += help.substr(0, end);
    out += '\n';
    if (end == std::string_view::npos) break;
    help.remove_prefix(end + 1);
    out.append(help_column, ' ');
  }
}

// A bound as --help and the refusals word it: the bounds are whole.
std::string bound(double value) { return std::to_string(static_cast<long long>(value)); }

// What --help says after an option's help: "(1 to 8, default 1)",
// "(at most 589824, default 560000)", or nothing.
std::string range_and_default(const OptionRow& row) {
  const Range& range = row.range;
  std::string text;
  // A range with high below low is left to its program, so nothing is said about it.
  if (row.kind == ValueKind::number && range.high >= range.low && !range.unstated) {
    if (range.above_low) text = "more than " + bound(range.low) + " and at most " + bound(range.high);
    else if (range.whole && range.low == 0) text = "at most " + bound(range.high);
    else text = bound(range.low) + " to " + bound(range.high);
  }
  // --crease gives "(0 to 180, default 1)"; --color, with no default, gives "(1 to 15)".
  if (!row.default_value.empty()) text += (text.empty() ? "default " : ", default ") + std::string(row.default_value);
  return text.empty() ? text : "(" + text + ")";
}

// The help with its range and default, on its last line if they fit.
std::string full_help(const OptionRow& row, size_t help_column) {
  std::string help(row.help);
  const std::string aside = range_and_default(row);
  if (aside.empty()) return help;
  if (help.empty()) return aside;
  const size_t last_line = help.rfind('\n') + 1;  // npos + 1 is 0
  // With help at column 24, a last line of 40 characters and a 21-character aside, 24 + 40 + 1 +
  // 21 = 86 is over 80, so the aside goes on a line of its own.
  const bool fits = help_column + help.size() - last_line + 1 + aside.size() <= kHelpWidth;
  return help + (fits ? " " : "\n") + aside;
}

bool looks_like_number(std::string_view word) {
  // Takes "-30" and "-.5" as values, but not "-" or "--x".
  return word.size() > 1 && word[0] == '-' && (std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.');
}

bool is_choice(const OptionRow& row, std::string_view word) {
  std::string_view choices = row.choices;
  while (!choices.empty()) {
    const size_t bar = choices.find('|');
    if (choices.substr(0, bar) == word) return true;
    if (bar == std::string_view::npos) break;
    choices.remove_prefix(bar + 1);
  }
  return false;
}

std::vector<std::string> split_choices(std::string_view choices) {
  std::vector<std::string> words;
  while (!choices.empty()) {
    const size_t bar = choices.find('|');
    words.emplace_back(choices.substr(0, bar));
    if (bar == std::string_view::npos) break;
    choices.remove_prefix(bar + 1);
  }
  return words;
}

// What a shell shows beside an option: its help up to the first aside, on
// one line, cut at a word to fit beside the option.
std::string short_help(std::string_view help) {
  constexpr size_t kMaxChars = 60;
  std::string text;
  for (char c : help) text += c == '\n' ? ' ' : c;
  // Cuts at the first " (", then at the first "; "; when neither is found, find's npos keeps the
  // whole text.
  for (std::string_view aside : {" (", "; "}) text = text.substr(0, text.find(aside));
  // Cuts at the last space at or before character 60; with none, rfind's npos keeps the text
  // whole.
  if (text.size() > kMaxChars) text = text.substr(0, text.rfind(' ', kMaxChars));
  return text;
}

std::string domain(const OptionRow& row) {
  if (row.kind == ValueKind::choice) {
    const std::vector<std::string> words = split_choices(row.choices);
    const std::vector<std::string_view> views(words.begin(), words.end());
    // --up gives "+x, -x, +y, -y, +z or -z".
    return listed(views, "or");
  }
  const Range& range = row.range;
  if (range.above_low) return "above " + bound(range.low) + " and at most " + bound(range.high);
  return "from " + bound(range.low) + " to " + bound(range.high);
}

// A whole number (never "-0" where no negative is taken), or any finite one.
std::optional<double> number_in(const Range& range, std::string_view text) {
  std::optional<double> value;
  if (!range.whole) {
    value = parse_number<double>(text);
  } else if (range.low >= 0) {
    if (auto whole = parse_number<uint64_t>(text)) value = static_cast<double>(*whole);
  } else if (auto whole = parse_number<int64_t>(text)) {
    value = static_cast<double>(*whole);
  }
  if (!value) return std::nullopt;
  // NaN fails every comparison.
  const bool above = range.above_low ? *value > range.low : *value >= range.low;
  if (!value || !above || !(*value <= range.high)) return std::nullopt;
  return value;
}

// Returns the word count when `word` is absent; read_value treats that as a refusal.
size_t choice_place(const OptionRow& row, std::string_view word) {
  const std::vector<std::string> words = split_choices(row.choices);
  return static_cast<size_t>(std::find(words.begin(), words.end(), word) - words.begin());
}

}  // namespace

std::string listed(std::span<const std::string_view> words, std::string_view last) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    // {"a", "b", "c"} with "or" gives "a, b or c"; one word stands alone, and none gives "".
    if (i > 0) text += i + 1 == words.size() ? " " + std::string(last) + " " : ", ";
    text += words[i];
  }
  return text;
}

std::string refusal(const OptionRow& row, std::string_view text) {
  const std::string name(row.name);
  switch (row.kind) {
    case ValueKind::none:
      return name + " takes no value";
    case ValueKind::file:
      return name + " needs " + std::string(row.needs.empty() ? "a file name" : row.needs);
    case ValueKind::directory:
      return name + " needs " + std::string(row.needs.empty() ? "a directory" : row.needs);
    case ValueKind::choice:
      // A choice falls through to the wording below: "--up needs an axis: +x, ... or -z, not 'q'",
      // or "must be" without `needs`.
      break;
    case ValueKind::number:
      // --crease gives "--crease needs an angle from 0 to 180 degrees, not 'x'".
      return name + " needs " + std::string(row.needs) + " " + domain(row) + std::string(row.also) + ", not '" +
             std::string(text) + "'";
  }
  const std::string lead = row.needs.empty() ? " must be " : " needs " + std::string(row.needs) + ": ";
  return name + lead + domain(row) + std::string(row.also) + ", not '" + std::string(text) + "'";
}

Reading read_value(const OptionRow& row, std::string_view text) {
  Reading reading{.row = &row, .text = text};
  bool taken = false;
  if (row.kind == ValueKind::number) {
    const std::optional<double> value = number_in(row.range, text);
    taken = value.has_value();
    reading.number = value.value_or(0);
  } else if (row.kind == ValueKind::choice) {
    reading.choice = choice_place(row, text);
    taken = reading.choice < word_count(row.choices);
  } else {
    // A path takes any non-empty word; a flag takes none, so a value given to it is refused.
    taken = row.kind != ValueKind::none && !text.empty();
  }
  if (!taken) reading.refusal = refusal(row, text);
  return reading;
}

const OptionRow* find_row(std::span<const OptionRow> rows, std::string_view name, std::string_view text) {
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  const OptionRow* found = nullptr;
  for (const OptionRow& row : rows) {
    if (row.name != name || name == "--") continue;
    // A later row with the same name replaces the first only when its kind suits the text: for
    // --scale, "2" keeps the number row and "fit" takes the choice row, in either order.
    if (!found || (row.kind == ValueKind::number) == digits) found = &row;
  }
  return found;
}

bool takes_value(std::span<const OptionRow> rows, std::string_view name) {
  return std::any_of(rows.begin(), rows.end(),
                     [&](const OptionRow& row) { return row.name == name && row.kind != ValueKind::none; });
}

bool is_spaced_value(std::span<const OptionRow> rows, std::string_view name, std::string_view next) {
  // A word that does not start with '-', the empty one included, is always taken as the value.
  if (!next.starts_with('-')) return true;
  for (const OptionRow& row : rows) {
    if (row.name != name) continue;
    if (row.spaced_value || is_choice(row, next)) return true;
    if (row.kind == ValueKind::number && looks_like_number(next)) return true;
  }
  return false;
}

std::vector<Completion> completions(std::span<const OptionRow> rows) {
  std::vector<Completion> merged;
  for (const OptionRow& row : rows) {
    if (row.name == "--") continue;
    std::vector<std::string> choices = split_choices(row.choices);
    // Rows sharing a name become one entry: their choices are joined and the kind becomes choice,
    // while the help stays the first row's.
    auto same = std::find_if(merged.begin(), merged.end(), [&](const Completion& c) { return c.name == row.name; });
    if (same == merged.end()) {
      merged.push_back({std::string(row.name), row.kind, std::move(choices), short_help(row.help)});
    } else if (!choices.empty()) {
      same->choices.insert(same->choices.end(), choices.begin(), choices.end());
      same->kind = ValueKind::choice;
    }
  }
  return merged;
}

std::string format_option_rows(std::span<const OptionRow> rows, size_t help_column) {
  std::string out;
  for (const OptionRow& row : rows) {
    std::string left(kIndent, ' ');
    left += label(row);
    out += left;
    // Two spaces at least between the option and its help.
    if (left.size() + 2 > help_column) {
      out += '\n';
      out.append(help_column, ' ');
    } else {
      out.append(help_column - left.size(), ' ');
    }
    add_help_lines(out, full_help(row, help_column), help_column);
  }
  return out;
}

}  // namespace cli
