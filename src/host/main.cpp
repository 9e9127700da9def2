// The korvantise process: reads the host's options, builds the emulated PC
// (its drive showing mesh files as model files), and runs the program on it
// in a window, headless, or to render pictures.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/main_cycle.h"
#include "host/command_line.h"
#include "host/machine_setup/mesh_translator.h"
#include "host/pictures/output_file.h"
#include "host/scripted/headless.h"
#include "host/scripted/render.h"
#include "host/scripted/thumbnail.h"
#ifdef KORV_HAVE_WINDOW
#include "host/window/window_host.h"
#endif

int main(int argc, char** argv) {
  const host::ParseResult parsed = host::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  std::cout << parsed.out;
  std::cerr << parsed.err;
  if (!parsed.options) return parsed.exit_status;

  host::HostOptions options = *parsed.options;
  if (!options.program_args.empty()) {
    const std::string& drive = options.machine.drive_dir;
    host::keep_from_outputs(drive.empty() ? options.program_args.front() : drive + "/" + options.program_args.front());
  }
  // Mesh files open, and are listed, as the model files the converter makes.
  options.machine.translator = host::make_mesh_translator(options.machine.dos_free_bytes, options.mesh);
  // A script may name a model it writes later; a window or a render wants
  // the model now.
  if (!options.headless) {
    if (auto note = host::missing_model_note(options)) std::cerr << *note;
  }
  const std::vector<std::string> program_args = options.program_args;
  auto program = [&program_args] { korvantise::program_main(program_args); };
  // The window handles Ctrl+C and closing itself.
  if (!options.render.out.empty() || options.headless || options.thumbnail_px > 0) host::remove_temporaries_on_signals();
  if (options.thumbnail_px > 0) {
    return host::run_thumbnail(
        options, [](const std::vector<std::string>& args) { korvantise::program_main(args); }, std::cerr);
  }
  if (!options.render.out.empty()) {
    return host::run_render(options, program, std::cout, std::cerr, ::isatty(STDERR_FILENO) ? &std::cerr : nullptr);
  }
  if (options.headless) return host::run_headless(options, program);
#ifdef KORV_HAVE_WINDOW
  return host::run_window_host(options, program);
#else
  std::cerr << "korvantise: this build has no window; run it with --headless\n";
  return 2;
#endif
}
