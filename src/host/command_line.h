// The host's command line: words that begin with "--" before the model name
// are the host's, "--" ends them, and the rest is the program's own command
// line.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "host/host_options.h"

namespace host {

struct ParseResult {
  std::optional<HostOptions> options;  // set when the program should run
  int exit_status = 0;                 // otherwise: exit with this status
  std::string out;                     // text for standard output (--help, --version)
  std::string err;                     // text for standard error
};

ParseResult parse_command_line(const std::vector<std::string>& words);

// The options as --help lists them (the man page and the shell completions
// are made from the same rows).
std::span<const cli::OptionRow> option_rows();

// The whole of --help: the rows, the window's keys, the script verbs and
// examples (command_line_help.cpp).
std::string usage_text();

// Whether --render=OUT names a directory to picture models in: one that is
// there, or a name ending in '/'.
bool names_a_directory(const std::string& out);
// The picture of `model` in that directory: its name's stem, .png (.gif
// for a turntable).
std::string picture_in_directory(const RenderOptions& render, const std::string& model);

// Whether an error that ends the start should be shown in a message box as
// well as on standard error: a window was asked for (none of --headless,
// --render, --thumbnail, --help, --version) and standard error reaches no
// terminal, as when a file manager or a menu starts the program.
bool wants_error_box(const std::vector<std::string>& words, bool stderr_is_terminal);
// The box's text: the message without the pointer to --help, which a
// person at a menu cannot follow.
std::string error_box_text(const std::string& err);

// A line for standard error when the model named is not on the drive (the
// program says only "No such file or directory" when it opens it): the path
// looked for and the drive.  Needs the machine's translator set, for mesh
// names.
std::optional<std::string> missing_model_note(const HostOptions& options);

}  // namespace host
