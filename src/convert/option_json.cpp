// The rows as JSON, for the page: a file of its own because the page's
// module is built against a C++ library with no std::from_chars for
// doubles, which the rows' reading (option_table.cpp) needs and this does not.
#include <string>
#include <string_view>

#include "convert/option_table.h"

namespace cli {

namespace {

constexpr std::string_view kKindNames[] = {"none", "number", "file", "directory", "choice"};

// The rows' words need no escapes but these.
std::string json_string(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The bounds are whole, or near enough that six decimals hold them.
std::string json_number(double value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.ends_with('.')) text.pop_back();
  return text;
}

std::string json_words(std::string_view words) {
  std::string json = "[";
  while (!words.empty()) {
    const size_t bar = words.find('|');
    if (json.size() > 1) json += ",";
    json += json_string(words.substr(0, bar));
    if (bar == std::string_view::npos) break;
    words.remove_prefix(bar + 1);
  }
  return json + "]";
}

}  // namespace

std::string rows_json(std::span<const OptionRow> rows) {
  std::string json = "[";
  for (const OptionRow& row : rows) {
    if (json.size() > 1) json += ",";
    json += "{\"name\":" + json_string(row.name) + ",\"kind\":" + json_string(kKindNames[size_t(row.kind)]);
    json += ",\"choices\":" + json_words(row.choices);
    json += ",\"low\":" + json_number(row.range.low) + ",\"high\":" + json_number(row.range.high);
    json += std::string(",\"whole\":") + (row.range.whole ? "true" : "false");
    json += ",\"default\":" + json_string(row.default_value) + "}";
  }
  return json + "]";
}

}  // namespace cli
