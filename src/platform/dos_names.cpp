#include "platform/dos_names.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace platform {

namespace {
bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}
}  // namespace

std::optional<std::filesystem::path> resolve_dos_name(std::string_view dos_name) {
  if (dos_name.empty()) return std::nullopt;
  std::filesystem::path exact{std::string(dos_name)};
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  if (dos_name.find('/') != std::string_view::npos || dos_name.find('\\') != std::string_view::npos) return std::nullopt;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
    std::string name = entry.path().filename().string();
    if (same_ignoring_case(name, dos_name)) return entry.path();
  }
  return std::nullopt;
}

}  // namespace platform
