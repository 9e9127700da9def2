// Writes the bash, zsh and fish completions of korvantise and
// korvantise-convert from the option tables their --help is printed from.
//   completions DIR
// makes DIR/bash/NAME, DIR/zsh/_NAME and DIR/fish/NAME.fish for both.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert.h"
#include "host/command_line.h"

namespace {

namespace fs = std::filesystem;
using cli::OptionRow;
using cli::ValueKind;

using cli::Completion;

// A completion's choices as a shell's word list.
std::string choice_words(const Completion& c) {
  std::string words;
  // Joins the choices with single spaces, so {"a", "b"} gives "a b", the list form used by compgen
  // -W, zsh's (...) action and fish's -a.
  for (const std::string& choice : c.choices) words.append(words.empty() ? "" : " ").append(choice);
  return words;
}

bool takes_value(const Completion& c) { return c.kind != ValueKind::none; }

// Each `from` becomes the whole string `to`, so one character can grow into an escape sequence.
std::string replace_all(std::string_view text, char from, std::string_view to) {
  std::string out;
  for (char c : text) {
    if (c == from) out.append(to);
    else out += c;
  }
  return out;
}

// For example, korvantise-convert gives _korvantise_convert.
std::string function_name(const std::string& command) {
  std::string name = "_";
  name += replace_all(command, '-', "_");
  return name;
}

// The names of the options of one kind, as bash case patterns ("--a|--b").
std::string names_of(const std::vector<Completion>& options, ValueKind kind) {
  std::string names;
  for (const Completion& c : options) {
    if (c.kind != kind) continue;
    if (!names.empty()) names += '|';
    names += c.name;
  }
  return names;
}

void write_bash(std::ostream& out, const std::string& command, const std::vector<Completion>& options) {
  out << "# bash completion for " << command << ", made from its option table\n"
      << function_name(command) << "() {\n"
      << "  local cur prev words cword split\n"
      << "  _init_completion -s || return\n"
      << "  case $prev in\n";
  // Each choice option gets its own case arm with its words. Directory, file and number options
  // share one arm per kind, and a number arm completes nothing.
  for (const Completion& c : options) {
    if (c.kind == ValueKind::choice) {
      out << "    " << c.name << ") COMPREPLY=($(compgen -W '" << choice_words(c) << "' -- \"$cur\")); return ;;\n";
    }
  }
  if (auto dirs = names_of(options, ValueKind::directory); !dirs.empty()) out << "    " << dirs << ") _filedir -d; return ;;\n";
  if (auto files = names_of(options, ValueKind::file); !files.empty()) out << "    " << files << ") _filedir; return ;;\n";
  if (auto numbers = names_of(options, ValueKind::number); !numbers.empty()) out << "    " << numbers << ") return ;;\n";
  // With -s, _init_completion splits --opt=value into prev and cur. $split then ends completion
  // when such a value matched no arm above.
  out << "  esac\n  $split && return\n  if [[ $cur == -* ]]; then\n    COMPREPLY=($(compgen -W '";
  // Value-taking options are offered with a trailing =, and nospace keeps the cursor there so the
  // value follows directly. Words without a leading - fall through to _filedir.
  for (size_t i = 0; i < options.size(); ++i) out << (i ? " " : "") << options[i].name << (takes_value(options[i]) ? "=" : "");
  out << "' -- \"$cur\"))\n"
      << "    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace\n"
      << "    return\n  fi\n  _filedir\n}\n"
      << "complete -F " << function_name(command) << " " << command << "\n";
}

std::string zsh_action(const Completion& c) {
  switch (c.kind) {
    case ValueKind::none: return "";
    // A lone space as the action offers nothing for a number, while a parenthesised list offers
    // the choices.
    case ValueKind::number: return ":value: ";
    case ValueKind::file: return ":file:_files";
    case ValueKind::directory: return ":directory:_files -/";
    case ValueKind::choice: return std::string(":value:(").append(choice_words(c)).append(")");
  }
  return "";
}

void write_zsh(std::ostream& out, const std::string& command, const std::vector<Completion>& options,
               std::string_view files) {
  out << "#compdef " << command << "\n# zsh completion for " << command << ", made from its option table\n"
      << "_arguments -s \\\n";
  for (const Completion& c : options) {
    // Each spec sits in single quotes with the help between brackets, so quotes become '\'' and
    // brackets are backslash-escaped.
    std::string help = replace_all(replace_all(replace_all(c.help, '\'', "'\\''"), '[', "\\["), ']', "\\]");
    out << "  '" << c.name << (takes_value(c) ? "=" : "") << "[" << help << "]" << zsh_action(c) << "' \\\n";
  }
  // The caller's positional specs close the command with no continuation backslash.
  out << "  " << files << "\n";
}

void write_fish(std::ostream& out, const std::string& command, const std::vector<Completion>& options) {
  out << "# fish completion for " << command << ", made from its option table\n";
  for (const Completion& c : options) {
    // Drops the name's first two characters, the dashes of a long option.
    out << "complete -c " << command << " -l " << c.name.substr(2);
    switch (c.kind) {
      case ValueKind::none: break;
      // -x requires a value and offers no files, while -r -F requires one and offers files.
      case ValueKind::number: out << " -x"; break;
      case ValueKind::file: out << " -r -F"; break;
      case ValueKind::directory: out << " -x -a '(__fish_complete_directories)'"; break;
      case ValueKind::choice: out << " -x -a '" << choice_words(c) << "'"; break;
    }
    out << " -d '" << replace_all(c.help, '\'', "\\'") << "'\n";
  }
}

bool write_all(const fs::path& dir, const std::string& command, std::span<const OptionRow> rows,
               std::string_view zsh_files) {
  const std::vector<Completion> options = cli::completions(rows);
  std::error_code ec;
  // Errors here are left in ec. A folder that could not be made shows up as a stream that failed
  // to open.
  for (const char* shell : {"bash", "zsh", "fish"}) fs::create_directories(dir / shell, ec);
  std::ofstream bash(dir / "bash" / command), zsh(dir / "zsh" / std::string("_").append(command)),
      fish(dir / "fish" / std::string(command).append(".fish"));
  write_bash(bash, command, options);
  write_zsh(zsh, command, options, zsh_files);
  write_fish(fish, command, options);
  // Closing flushes each file, so a failed write shows in the stream states returned.
  bash.close(), zsh.close(), fish.close();
  return bash && zsh && fish;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: completions DIR\n";
    return 2;
  }
  const fs::path dir = argv[1];
  // Because of &&, korvantise-convert's files are written only if korvantise's all succeeded. The
  // last argument of each call is its zsh positional specs, and the second one limits model files
  // to *.3d.
  const bool written = write_all(dir, "korvantise", host::option_rows(), "'1:model file:_files' '*::argument: '") &&
                       write_all(dir, "korvantise-convert", convert::option_rows(),
                                 "'1:mesh file:_files' '2:model file:_files -g \"*.3d\"'");
  if (!written) {
    std::cerr << "completions: cannot write under " << dir << "\n";
    return 1;
  }
  return 0;
}
