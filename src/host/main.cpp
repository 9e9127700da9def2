// The korvantise process: reads the host's options, builds the emulated PC
// (its drive showing mesh files as model files), and runs the program on it
// in a window, headless, or to render pictures.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/main_cycle.h"
#include "host/command_line.h"
#include "host/drive/mesh_translator.h"
#include "host/pictures/output_file.h"
#include "host/scripted/headless.h"
#include "host/scripted/render.h"
#include "host/scripted/thumbnail.h"
#ifdef KORV_HAVE_WINDOW
#include "host/window/window_host.h"
#endif

namespace {

// A start from a file manager or a menu has no terminal to show a refusal:
// it gets a box as well.
void tell_person(const std::vector<std::string>& words, const std::string& err) {
#ifdef KORV_HAVE_WINDOW
  if (!err.empty() && host::wants_error_box(words, ::isatty(STDERR_FILENO) != 0)) {
    host::show_error_box(host::error_box_text(err));
  }
#else
  (void)words;
  (void)err;
#endif
}

// No output may be written over a model it pictures.
void keep_models_from_outputs(const host::HostOptions& options) {
  if (!options.model_file.empty()) {
    host::keep_from_outputs(options.model_file);
  } else if (!options.program_args.empty()) {
    const std::string& drive = options.machine.drive_dir;
    host::keep_from_outputs(drive.empty() ? options.program_args.front() : drive + "/" + options.program_args.front());
  }
  for (const std::string& model : options.render.models) {
    host::keep_from_outputs(options.drive_given ? options.machine.drive_dir + "/" + model : model);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  const host::ParseResult parsed = host::parse_command_line(words);
  std::cout << parsed.out;
  std::cerr << parsed.err;
  if (!parsed.options) {
    tell_person(words, parsed.err);
    return parsed.exit_status;
  }

  host::HostOptions options = *parsed.options;
  keep_models_from_outputs(options);
  // Mesh files open, and are listed, as the model files the converter makes;
  // a render says what the converter made of them, as korvantise-convert does.
  options.machine.translator = host::make_mesh_translator(options.machine.dos_free_bytes, options.mesh,
                                                          options.render.out.empty() ? nullptr : &std::cerr);
  // A script may name a model it writes later; a window or a render wants
  // the model now.
  if (!options.headless && options.render.models.empty()) {
    if (auto note = host::missing_model_note(options)) std::cerr << *note;
  }
  const std::vector<std::string> program_args = options.program_args;
  auto program = [&program_args] { korvantise::program_main(program_args); };
  auto program_main = [](const std::vector<std::string>& args) { korvantise::program_main(args); };
  // The window handles Ctrl+C and closing itself.
  if (!options.render.out.empty() || options.headless || options.thumbnail_px > 0) host::remove_temporaries_on_signals();
  if (options.thumbnail_px > 0) return host::run_thumbnail(options, program_main, std::cerr);
  if (!options.render.out.empty()) {
    return host::run_render(options, program_main, std::cout, std::cerr,
                            ::isatty(STDERR_FILENO) ? &std::cerr : nullptr);
  }
  if (options.headless) return host::run_headless(options, program);
#ifdef KORV_HAVE_WINDOW
  return host::run_window_host(options, program);
#else
  std::cerr << "korvantise: this build has no window; run it with --headless\n";
  return 2;
#endif
}
