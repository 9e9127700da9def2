#include "convert/option_table.h"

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

}  // namespace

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
