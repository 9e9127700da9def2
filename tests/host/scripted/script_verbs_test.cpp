/*
 * Keeps the verb table host::kScriptVerbs matched with three other places: the user guide's table
 * of verbs, the --help text built by parse_command_line, and parse_script. Each test walks the
 * table's rows and checks one of them.
 */
#include "host/script_verbs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "host/command_line.h"
#include "host/scripted/headless.h"

namespace {

// The verbs named in the first column of the user guide's table under
// "## Script verbs": rows of the form "| `VERB ...` | ... |".
std::set<std::string> documented_verbs() {
  // If the guide cannot be opened, the set stays empty and the comparison below fails.
  std::ifstream in(std::string(KORV_SOURCE_DIR) + "/docs/user/headless.md");
  std::set<std::string> verbs;
  bool in_section = false;
  for (std::string line; std::getline(in, line);) {
    // Each "## " heading switches the section, so rows of any later table are ignored.
    if (line.starts_with("## ")) in_section = line == "## Script verbs";
    if (!in_section || !line.starts_with("| `")) continue;
    // The verb runs from after "| `" to the first space or backtick, so "| `snap FILE` |" gives
    // "snap".
    const size_t end = line.find_first_of(" `", 3);
    verbs.insert(line.substr(3, end - 3));
  }
  return verbs;
}

TEST(script_verbs, guide_table_lists_exactly_the_verbs) {
  std::set<std::string> table;
  for (const host::ScriptVerbRow& row : host::kScriptVerbs) table.insert(std::string(row.name));
  EXPECT_EQ(documented_verbs(), table);
}

TEST(script_verbs, help_shows_each_verb_with_its_arguments_and_help) {
  const std::string help = host::parse_command_line({"--help"}).out;
  for (const host::ScriptVerbRow& row : host::kScriptVerbs) {
    // Help lists each verb as two spaces, the name, then its arguments when it has any.
    std::string usage = "  " + std::string(row.name);
    if (!row.arguments.empty()) usage += " " + std::string(row.arguments);
    EXPECT_NE(help.find(usage), std::string::npos) << row.name;
    EXPECT_NE(help.find(std::string(row.help) + "\n"), std::string::npos) << row.name;
  }
}

// Every row reaches a parser: a verb alone is never "unknown".
TEST(script_verbs, parser_knows_every_verb_of_the_table) {
  for (const host::ScriptVerbRow& row : host::kScriptVerbs) {
    std::string error;
    // The parse may still fail for missing arguments; only an "unknown verb" error counts.
    host::parse_script(std::string(row.name) + "\n", "s", error);
    EXPECT_EQ(error.find("unknown verb"), std::string::npos) << row.name << ": " << error;
  }
}

}  // namespace
