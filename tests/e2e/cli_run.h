// Running the real program in a scratch directory with a script from
// tests/e2e/scripts, and reading what it wrote there; suites of such runs
// as tables of {script, arguments, exit status, dumps}.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/pictures/png.h"
#include "support/test_support.h"

namespace e2e {

// A fresh directory per test, removed afterwards.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterised tests have a '/' in their names; the directory is one.
    std::string name = "korv-e2e-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name();
    std::replace(name.begin(), name.end(), '/', '-');
    path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~ScratchDir() { std::filesystem::remove_all(path); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string file(const std::string& name) const { return (path / name).string(); }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // `name` may lie in a subdirectory, which is made first.
  void write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories((path / name).parent_path());
    std::ofstream(file(name), std::ios::binary) << text;
  }
};

inline std::string script_path(const std::string& name) {
  return testing_support::source_path("tests/e2e/scripts/" + name);
}

inline std::string golden_path(const std::string& name) {
  return testing_support::source_path("tests/e2e/golden/" + name);
}

// korvantise --headless --script SCRIPT [ARGS...], run inside `dir`.
inline testing_support::ProcessResult run_script(const ScratchDir& dir, const std::string& script,
                                                 const std::vector<std::string>& args = {}) {
  std::vector<std::string> words = {"--headless", "--script", script_path(script)};
  words.insert(words.end(), args.begin(), args.end());
  return testing_support::run_korvantise(words, dir.path.string());
}

inline constexpr char kScriptEnded[] = "script ended while the program waits for input\n";

// A file a script wrote, and what it must hold: a golden file (text or PNG,
// by the golden's name) or, with no golden, exactly `text`.
struct Dump {
  std::string file;
  std::string golden;
  std::string text;
};

// One run of the program under a script: the files in its directory before
// it starts, its command line, how it ends and what it leaves.
struct ScriptCase {
  std::string name;  // the test's name
  std::string script;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> files;  // name in the directory, contents
  int status = 3;
  std::string out;
  std::string err = kScriptEnded;
  std::vector<Dump> dumps;
};

inline void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name << " (" << c.script << ")"; }

inline testing_support::ProcessResult run_case(const ScratchDir& dir, const ScriptCase& c) {
  for (const auto& [name, text] : c.files) dir.write(name, text);
  return run_script(dir, c.script, c.args);
}

inline ::testing::AssertionResult dump_matches(const ScratchDir& dir, const Dump& dump) {
  if (dump.golden.empty()) {
    const std::string actual = dir.read(dump.file);
    if (actual == dump.text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << dump.file << " holds\n" << actual;
  }
  if (dump.golden.ends_with(".png")) {
    platform::Image picture;
    std::string error;
    if (!host::read_png(dir.file(dump.file), picture, error)) return ::testing::AssertionFailure() << error;
    return testing_support::matches_golden_png(golden_path(dump.golden), picture);
  }
  return testing_support::matches_golden_text(golden_path(dump.golden), dir.read(dump.file));
}

// The exit status, both streams and every dump.
inline void expect_run(const ScratchDir& dir, const ScriptCase& c, const testing_support::ProcessResult& run) {
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  for (const Dump& dump : c.dumps) EXPECT_TRUE(dump_matches(dir, dump)) << dump.file;
}

inline std::string test_name(const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.name; }

}  // namespace e2e
