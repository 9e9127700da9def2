// Arbitrary words as the host's command line (the input's NUL-separated
// parts).  Whatever the words, the parse either gives options to run with,
// all within their bounds and with the program's words a tail of the
// command line (the model's directory may become the drive), or an exit status with its text: 0 with text for standard
// output (help, version, the latter with a note on standard error), or 2
// with a usage message on standard error.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_line.h"

namespace {

constexpr size_t kMaxModelNameLength = 37;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "command_line_fuzz: %s\n", what.c_str());
  std::abort();
}

std::vector<std::string> words_of(std::string_view input) {
  std::vector<std::string> words;
  for (size_t at = 0; at <= input.size();) {
    size_t end = std::min(input.find('\0', at), input.size());
    words.emplace_back(input.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// The program's words are the end of the command line; the model's name may
// have given its directory to the drive and kept only its file name.
bool is_tail(const host::HostOptions& options, const std::vector<std::string>& words) {
  const std::vector<std::string>& tail = options.program_args;
  if (tail.size() > words.size()) return false;
  auto from = words.end() - static_cast<std::ptrdiff_t>(tail.size());
  if (tail.empty()) return true;
  if (!std::equal(tail.begin() + 1, tail.end(), from + 1)) return false;
  std::filesystem::path model(*from);
  return tail.front() == *from ||
         (tail.front() == model.filename().string() && options.machine.drive_dir == model.parent_path().string());
}

void check_options(const host::HostOptions& options, const std::vector<std::string>& words) {
  if (!is_tail(options, words)) fail("the program's words are not the end of the command line");
  // A thumbnail's words are a path in and a path out, which the host shows
  // to the program under a short name of its own; a render into a directory
  // places each of its models when it comes to it.
  const bool batch = !options.render.out.empty() && host::names_a_directory(options.render.out);
  if (options.thumbnail_px == 0 && !batch && !options.program_args.empty() &&
      options.program_args.front().size() > kMaxModelNameLength)
    fail("a model name longer than the file field");
  if (!options.script.empty() && !options.headless) fail("a script without --headless");
  if (options.machine.dos_free_bytes > platform::kMaxDosFreeBytes) fail("more memory than fits below the video memory");
  if (!(options.sensitivity > 0.0 && options.sensitivity <= 100.0)) fail("a sensitivity out of bounds");
}

void check_ending(const host::ParseResult& result) {
  if (result.exit_status == 0) {
    if (result.out.empty()) fail("an ending with status 0 but no text for standard output");
    // --version adds a note on the error stream (what the kernel gives the
    // reader's sandbox), never a usage message.
    if (result.err.starts_with("korvantise: ")) fail("an ending with status 0 and an error message");
    return;
  }
  if (result.exit_status != 2) fail("an exit status other than 0 or 2");
  const std::string& err = result.err;
  if (!result.out.empty() || !err.starts_with("korvantise: ") || !err.ends_with("Try 'korvantise --help'.\n"))
    fail("a usage error without its message: " + err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words = words_of(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size == 0) words.clear();
  host::ParseResult result = host::parse_command_line(words);
  if (result.options) {
    if (result.exit_status != 0 || !result.out.empty() || !result.err.empty()) fail("options with an ending");
    check_options(*result.options, words);
  } else {
    check_ending(result);
  }
  return 0;
}
