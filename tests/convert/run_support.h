// Running the converter and the viewer as programs: the converter on files
// in a scratch directory, and the viewer showing a converted model through
// the headless host, which must load it without a word.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/cli_run.h"
#include "support/test_support.h"

namespace convert_test {

// build/korvantise-convert ARGS, run inside `cwd`.
testing_support::ProcessResult run_converter(const std::vector<std::string>& args, const std::string& cwd);

// korvantise --headless shows `model` (a file in `dir`) and goes back to the
// options screen: it loaded, with no message and no fatal end.  The picture
// shown is left in dir as shown.png.
::testing::AssertionResult shows_in_viewer(const e2e::ScratchDir& dir, const std::string& model,
                                           const std::vector<std::string>& options = {});

// The file names in the directory, sorted.
std::vector<std::string> files_in(const e2e::ScratchDir& dir);

}  // namespace convert_test
