// Running the real program in a scratch directory with a script from
// tests/e2e/scripts, and reading what it wrote there.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace e2e {

// A fresh directory per test, removed afterwards.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path = std::filesystem::temp_directory_path() /
           ("korv-e2e-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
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
  void write(const std::string& name, const std::string& text) const {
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

}  // namespace e2e
