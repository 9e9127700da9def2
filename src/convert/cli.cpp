/*
 * Turns the korvantise-convert command line into a Command, converts the input and writes the
 * result under the output name. parse walks the words and hands each one starting with "--" to
 * option. option splits off the value and passes the word to valued_option or flag_option, which
 * send mesh options to read_mesh_option. The first refusal becomes a usage error with status 2.
 * run_convert_command then checks the output name before converting, writes the text whole with
 * ending signals held, and reports every later failure through fail with status 1.
 */
#include "convert/cli.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <ostream>
#include <string_view>

#include "convert/core/budget.h"
#include "convert/mesh_options.h"
#include "convert/files/converter.h"
#include "convert/files/guarded.h"
#include "convert/files/replace_target.h"
#include "platform/machine/config.h"

namespace convert {

namespace {

// Starts every message on standard error, and the --version line.
constexpr char kName[] = "korvantise-convert";

constexpr char kUsageHead[] =
    "Usage: korvantise-convert [OPTION]... INPUT OUTPUT.3d\n"
    "Converts a mesh file (OBJ, STL, PLY, OFF, glTF, GLB, 3DS, DAE, FBX and every\n"
    "other format Assimp reads) into a model file for korvantise: every edge drawn\n"
    "once, the pen lifted as seldom as possible, and the whole model within the\n"
    "viewer's memory (simplified when it would not fit).  An option's value follows\n"
    "'=' or comes as the next word (--up -z).\n"
    "\n";

using cli::OptionRow;
using cli::ValueKind;
// The options, one row each: --help, the man page and the shell completions
// are all made from this table.
constexpr OptionRow kOptionRows[] = {
    mesh_row("--crease",
             "leave out edges between faces that meet at less than DEG\n"
             "degrees, such as flat faces' diagonals"),
    mesh_row("--all-edges", "keep every edge"),
    mesh_row("--up",
             "the file's up: +x, -x, +y, -y, +z or -z (z is +z); default:\n"
             "what the file says, else its format's convention"),
    mesh_row("--front", "the way the model's front faces in the file, likewise"),
    mesh_row("--color",
             "instead of the materials' and vertices' own nearest EGA\n"
             "colours, draw everything in colour N"),
    cli::number("--memory", "BYTES", {.low = 0, .high = platform::kMaxDosFreeBytes, .whole = true}, "a byte count",
                "fit the viewer started with this much free memory, as its\n"
                "--memory")
        .defaulting_to(kDefaultMemory),
    cli::flag("--force", "overwrite OUTPUT if it exists"),
    cli::flag("--help", "show this help and exit"),
    cli::flag("--version", "show the version and exit"),
};
constexpr size_t kHelpColumn = 19;

constexpr char kUsageTail[] =
    "\n"
    "One line on standard error says what was done.  Exit status: 0 done, 1 the\n"
    "input cannot be converted (no output is left), 2 a bad command line.\n";

// --help prints this text to standard output with status 0, even if other words follow it.
std::string usage_text() { return kUsageHead + cli::format_option_rows(kOptionRows, kHelpColumn) + kUsageTail; }

// input and output are set only once parse has found exactly two file words.
struct Command {
  ConvertOptions options;
  bool force = false;
  std::string input;
  std::string output;
};

// Holds either a command to run, or the text and status to end with: --help and --version fill out
// with status 0, and usage errors fill err with status 2.
struct Parsed {
  std::optional<Command> command;
  int status = 0;
  std::string out;
  std::string err;
};

// For example, "too many files" becomes "korvantise-convert: too many files", followed by the line
// "Try 'korvantise-convert --help'.".
Parsed usage_error(const std::string& message) {
  return {std::nullopt, 2, "", std::string(kName) + ": " + message + "\nTry '" + kName + " --help'.\n"};
}

std::optional<std::string> valued_option(std::string_view name, std::string_view value, Command& command) {
  if (is_mesh_option(name)) return read_mesh_option(name, value, command.options);
  const OptionRow* row = cli::find_row(kOptionRows, name);
  // "--force=1" is no option of ours, as it always was.
  if (!row || row->kind == cli::ValueKind::none) return "unknown option '" + std::string(name) + "'";
  const cli::Reading reading = cli::read_value(*row, value);
  if (reading.refusal) return reading.refusal;
  // --memory, the one valued option of its own.
  auto arena = arena_for_memory(static_cast<uint32_t>(reading.number));
  // The message quotes the value as typed, not the parsed number.
  if (!arena) return "the viewer cannot start with --memory=" + std::string(value) + ": too little memory";
  command.options.arena_bytes = *arena;
  return std::nullopt;
}

// --help and --version never arrive here, because parse catches those exact words first, so only
// --force is accepted.
std::optional<std::string> flag_option(std::string_view name, Command& command) {
  if (is_mesh_option(name)) return read_mesh_option(name, std::nullopt, command.options);
  if (name == "--force") command.force = true;
  else return "unknown option '" + std::string(name) + "'";
  return std::nullopt;
}

// "--name=VALUE", or "--name VALUE" as GNU programs take it (the word
// after it taken from `rest`).
std::optional<std::string> option(const std::string& word, std::span<const std::string>& rest, Command& command) {
  // For "--up=-z", name is "--up" and value is "-z"; with no '=', name is the whole word.
  const size_t equals = word.find('=');
  const std::string_view name = std::string_view(word).substr(0, equals);
  if (equals != std::string::npos) return valued_option(name, std::string_view(word).substr(equals + 1), command);
  if (!cli::takes_value(kOptionRows, name)) return flag_option(name, command);
  // For "--up -z", the next word is taken as the value only if is_spaced_value accepts it;
  // otherwise the option counts as having no value.
  if (rest.empty() || !cli::is_spaced_value(kOptionRows, name, rest.front()))
    return std::string(name) + " needs a value: " + std::string(name) + " VALUE or " + std::string(name) + "=VALUE";
  const std::string& value = rest.front();
  // rest is the caller's span, so the consumed value is not seen again as a file name.
  rest = rest.subspan(1);
  return valued_option(name, value, command);
}

Parsed parse(const std::vector<std::string>& args) {
  Command command;
  std::vector<std::string> files;
  bool options_ended = false;
  for (std::span<const std::string> rest(args); !rest.empty();) {
    const std::string& word = rest.front();
    rest = rest.subspan(1);
    // Words such as "-" or "-z" and every word after "--" are file names.
    if (options_ended || word.size() < 2 || word.substr(0, 2) != "--") {
      files.push_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    if (word == "--help") return {std::nullopt, 0, usage_text(), ""};
    // --help and --version return at once, but an earlier bad option has already ended parsing
    // with status 2.
    if (word == "--version") return {std::nullopt, 0, std::string(kName) + " " + KORV_VERSION + "\n", ""};
    if (auto problem = option(word, rest, command)) return usage_error(*problem);
  }
  // Mesh options are checked together after every word is read, so their conflicts are reported
  // before a wrong file count.
  if (auto problem = check_mesh_options(command.options)) return usage_error(*problem);
  if (files.size() != 2) return usage_error(files.size() < 2 ? "needs an INPUT and an OUTPUT file" : "too many files");
  command.input = files[0];
  command.output = files[1];
  if (command.input.empty() || command.output.empty()) return usage_error("a file name is empty");
  return {command, 0, "", ""};
}

// equivalent fails with an error code when either path does not exist, such as a new output, and
// that counts as different files.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Loops over partial writes and retries a write cut short by a signal (EINTR); a write returning 0
// or another error gives false and leaves errno for the caller.
bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The text in a file of its own beside the output, named as the output
// once whole (without --force, only where no file of that name has
// appeared).  Made only now, once the conversion has succeeded.
std::optional<std::string> write_and_commit(const std::string& path, const std::string& text, bool force) {
  OutputFile file;
  auto problem = file.open(path);
  // errno can still be 0 when write returned 0, so EIO stands in then.
  if (!problem && !write_all(file.fd(), text)) problem = OutputError{std::strerror(errno ? errno : EIO), true, false};
  if (!problem) problem = file.commit(force ? Existing::replace : Existing::keep);
  if (!problem) return std::nullopt;
  // A file may appear under the name while the conversion runs; this gives it the same message as
  // the check made before converting.
  if (problem->target_exists) return std::string("exists; --force overwrites it");
  return problem->from_system ? "cannot write: " + problem->reason : problem->reason;
}

std::optional<std::string> write_output(const std::string& path, const std::string& text, bool force) {
  // An interrupt waits until the file is named or gone.
  const EndingSignalsHeld held;
  return write_and_commit(path, text, force);
}

// A message that names the file already ("nothing to draw in FILE") is said
// alone.
int fail(std::ostream& err, const std::string& file, const std::string& message) {
  // For output "out/m.3d" and the message "nothing to draw in m.3d", named is true and only
  // "korvantise-convert: nothing to draw in m.3d" is printed.
  const std::string name = std::filesystem::path(file).filename().string();
  const bool named = message.size() > name.size() && message.compare(message.size() - name.size(), name.size(), name) == 0;
  err << kName << ": " << (named ? "" : file + ": ") << message << "\n";
  return 1;
}

}  // namespace

// The span covers a static constant table, so it stays valid for the whole program.
std::span<const cli::OptionRow> option_rows() { return kOptionRows; }

int run_convert_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Parsed parsed = parse(args);
  // Help, version and usage texts are written before the status is checked, so each of them
  // reaches its stream.
  out << parsed.out;
  err << parsed.err;
  if (!parsed.command) return parsed.status;
  const Command& command = *parsed.command;
  // Checked before converting so that the input is never overwritten, even with --force.
  if (same_file(command.input, command.output)) return fail(err, command.output, "is the input file");
  ReplaceTarget target;
  if (auto refused = refuse_to_replace(command.output, target)) return fail(err, command.output, *refused);
  std::error_code ec;
  // symlink_status lets a dangling symbolic link count as existing; if the status cannot be read,
  // ec is set and this check does not refuse.
  if (!command.force && std::filesystem::symlink_status(command.output, ec).type() != std::filesystem::file_type::not_found && !ec)
    return fail(err, command.output, "exists; --force overwrites it");
  std::string error;
  // All refusals of the output name come before this step, so a conversion is never done only to
  // be thrown away.
  std::optional<Conversion> conversion = convert_file_guarded(command.input, command.options, error);
  if (!conversion) return fail(err, command.input, error);
  // A warning is printed but leaves the exit status at 0.
  if (!conversion->warning.empty()) err << kName << ": " << command.input << ": " << conversion->warning << "\n";
  if (auto problem = write_output(command.output, conversion->text, command.force))
    return fail(err, command.output, *problem);
  // The summary names the input by its file name alone, without its directory.
  err << summary_line(std::filesystem::path(command.input).filename().string(), *conversion) << "\n";
  return 0;
}

}  // namespace convert
