// The verbs of a headless script, one row each: the script parser finds a
// line's verb here, --help lists them from here, and a test holds the table
// of verbs in docs/user/headless.md to exactly these rows.  Data only, and
// beside the command line rather than with the scripted runs above it, so
// that both include it.
#pragma once

#include <string_view>

namespace host {

enum class ScriptVerb { cell, pixel, press, release, click, motion, key, wait, screen, snap };

struct ScriptVerbRow {
  ScriptVerb verb = ScriptVerb::key;
  std::string_view name;
  std::string_view arguments;  // as --help shows them after the name
  std::string_view help;       // one line of --help
};

inline constexpr ScriptVerbRow kScriptVerbs[] = {
    {ScriptVerb::cell, "cell", "C R", "pointer onto text cell column C, row R (1-based)"},
    {ScriptVerb::pixel, "pixel", "X Y", "pointer onto a pixel of the 640 x 200 virtual screen"},
    {ScriptVerb::press, "press", "[BUTTON]", "hold left (default), right or middle"},
    {ScriptVerb::release, "release", "[BUTTON]", "let go of one button, or of all"},
    {ScriptVerb::click, "click", "C R", "cell C R, press left, release left"},
    {ScriptVerb::motion, "motion", "DX DY", "add mickeys to the motion counters"},
    {ScriptVerb::key, "key", "", "one key press"},
    {ScriptVerb::wait, "wait", "MS", "the person pauses MS milliseconds (--render holds the frame)"},
    {ScriptVerb::screen, "screen", "FILE", "the 80 x 25 text screen as UTF-8 text"},
    {ScriptVerb::snap, "snap", "FILE [native|4:3]", "the picture as a PNG (default: the mode's own pixels)"},
};

}  // namespace host
