// What --help prints: the usage line, the option list made from the rows,
// the window's keys and mouse, the script verbs from their table, examples
// and the exit statuses.
#include <algorithm>
#include <string>

#include "host/command_line.h"
#include "host/script_verbs.h"

namespace host {

namespace {

// Printed first, above the option rows; it ends with a blank line, so the rows start after one.
constexpr char kUsageHead[] =
    "Usage: korvantise [OPTION]... [--] [MODEL [ARG]...]\n"
    "A wireframe model viewer on an emulated MS-DOS PC.  MODEL is a model (.3d) or\n"
    "mesh file; a name longer than the program's 37 characters opens by its DOS\n"
    "name.  Further arguments are ignored; with --render each is another MODEL.\n"
    "An option's value follows '=' or comes as the next word (--up -z).\n"
    "\n";

// The column where help text starts, shared by the option rows and the script verb lines so that
// both lists line up.
constexpr size_t kHelpColumn = 25;

// Ends with the script verbs heading, so the verb lines must come straight after this text in
// usage_text.
constexpr char kUsageTail[] =
    "\n"
    // Keys, mouse, the script verbs (from their table) and examples: kept together.
    "Keys in the window:\n"
    "  F11, Alt+Enter         fullscreen on and off\n"
    "  F12                    save the picture at 4:3 as a PNG (the title names it)\n"
    "  Shift+F12              start or stop a recording: a GIF and a script that\n"
    "                         replays it (--render=OUT.gif --script=NAME.txt MODEL)\n"
    "  Ctrl+F10               release the captured mouse, or capture it again\n"
    "  any other key          goes to the emulated keyboard\n"
    "\n"
    "The mouse: on the options screen the window's pointer is the program's\n"
    "pointer; a click while the program asks for a key answers it.  During a\n"
    "viewing run the mouse is captured: motion turns the model (moving right\n"
    "brings its right side toward you, moving up tips its top toward you) and\n"
    "any button returns to the options screen.  Ctrl+F10 or leaving the window\n"
    "releases it; a click in the window captures it again, without reaching the\n"
    "program.\n"
    "\n"
    "Script verbs (--headless --script FILE; one a line, '#' starts a comment):\n";

// Comes after the verb lines, whose trailing blank line separates them from this text; it closes
// with the exit statuses, the last part of --help.
constexpr char kUsageExamples[] =
    "Examples:\n"
    "  korvantise models/cube.3d                   a window, cube.3d in the FILE box\n"
    "  korvantise --fullscreen --card=hercules     fullscreen, on a Hercules card\n"
    "  korvantise --headless --script=run.txt cube.3d\n"
    "                                              no window: replay run.txt\n"
    "  korvantise --render=/tmp/cube.gif --turntable=36 models/cube.3d\n"
    "                                              a turntable GIF, no window\n"
    "  korvantise --thumbnail=128 models/cube.3d /tmp/cube.png\n"
    "                                              a file manager's thumbnail\n"
    "  korvantise --render pics/ *.stl             NAME.png in pics/ for each mesh\n"
    "  korvantise --render=again.gif --script=korvantise-0001.txt cube.3d\n"
    "                                              a recording's frames again\n"
    "  korvantise --render=again.mp4 --script=korvantise-0001.txt cube.3d\n"
    "                                              the same as a video, at --fps\n"
    "\n"
    "Exit status: 0 after EXIT or a finished render, 1 after a fatal message or a\n"
    "model that does not load (of several rendered, any one), 2 for a bad command\n"
    "line or script or an output that cannot be written, 3 when a script ends while\n"
    "the program waits for input.\n";


// "  NAME ARGUMENTS" padded to the help column, then the verb's help.
std::string script_verb_lines() {
  std::string lines;
  // Verbs are listed in the order of their table.
  for (const ScriptVerbRow& row : kScriptVerbs) {
    std::string usage = "  ";
    usage.append(row.name);
    // A verb without arguments gets no space after its name, so its padding starts right after the
    // name.
    if (!row.arguments.empty()) usage.append(" ").append(row.arguments);
    // Pads to the help column, or two spaces past a longer usage: "  EXIT" (6 characters) becomes
    // 25 wide, and a 30-character usage becomes 32, so there is always a gap before the help.
    usage.resize(std::max(usage.size() + 2, kHelpColumn), ' ');
    lines.append(usage).append(row.help).append("\n");
  }
  // The blank line ends the verb list before the examples.
  return lines + "\n";
}

}  // namespace

// Joins the parts in the order they are printed: the head, the option rows at the shared column,
// the keys and mouse text, the verb lines, then the examples.
std::string usage_text() {
  return kUsageHead + cli::format_option_rows(option_rows(), kHelpColumn) + kUsageTail + script_verb_lines() +
         kUsageExamples;
}

}  // namespace host
