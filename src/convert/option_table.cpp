#include "convert/option_table.h"

#include <algorithm>
#include <cctype>

namespace cli {

namespace {

constexpr size_t kIndent = 2;

std::string label(const OptionRow& row) {
  std::string text(row.name);
  if (row.value.empty()) return text;
  text += row.spaced_value ? ' ' : '=';
  text += row.value;
  return text;
}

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

bool looks_like_number(std::string_view word) {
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
  for (std::string_view aside : {" (", "; "}) text = text.substr(0, text.find(aside));
  if (text.size() > kMaxChars) text = text.substr(0, text.rfind(' ', kMaxChars));
  return text;
}

}  // namespace

bool takes_value(std::span<const OptionRow> rows, std::string_view name) {
  return std::any_of(rows.begin(), rows.end(),
                     [&](const OptionRow& row) { return row.name == name && row.kind != ValueKind::none; });
}

bool is_spaced_value(std::span<const OptionRow> rows, std::string_view name, std::string_view next) {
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
    add_help_lines(out, row.help, help_column);
  }
  return out;
}

}  // namespace cli
