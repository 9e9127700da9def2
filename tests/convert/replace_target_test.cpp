// The one output writer: nameless while written, named only when committed,
// over a regular file only, and never through or over a symbolic link.
#include "convert/files/replace_target.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert/run_support.h"

namespace {

using convert::Existing;
using convert::OutputFile;
using e2e::ScratchDir;
namespace fs = std::filesystem;

// Nothing, or what went wrong as the failure's message.
::testing::AssertionResult succeeded(const std::optional<convert::OutputError>& problem) {
  if (!problem) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << problem->reason;
}

bool write_text(const OutputFile& file, const std::string& text) {
  return ::write(file.fd(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// A kill at any moment before the commit leaves the directory as it was:
// the file being written has no name in it.
TEST(output_file, has_no_name_until_committed) {
  ScratchDir dir;
  OutputFile file;
  ASSERT_TRUE(succeeded(file.open(dir.file("out.3d"))));
  if (!file.temporary().empty()) GTEST_SKIP() << "no unnamed files on this file system";
  ASSERT_TRUE(write_text(file, "model\n"));
  EXPECT_TRUE(convert_test::files_in(dir).empty());
  ASSERT_TRUE(succeeded(file.commit(Existing::keep)));
  EXPECT_EQ(convert_test::files_in(dir), std::vector<std::string>{"out.3d"});
  EXPECT_EQ(dir.read("out.3d"), "model\n");
}

TEST(output_file, an_existing_target_is_kept_or_replaced_with_its_permissions) {
  struct Case {
    Existing existing;
    bool exists_error;
    const char* holds;
  };
  for (const Case& c : {Case{Existing::keep, true, "old"}, Case{Existing::replace, false, "new"}}) {
    ScratchDir dir;
    dir.write("out.3d", "old");
    fs::permissions(dir.path / "out.3d", fs::perms::owner_read | fs::perms::owner_write);
    OutputFile file;
    ASSERT_TRUE(succeeded(file.open(dir.file("out.3d"))));
    ASSERT_TRUE(write_text(file, "new"));
    const auto problem = file.commit(c.existing);
    EXPECT_EQ(problem.has_value() && problem->target_exists, c.exists_error);
    file.discard();
    EXPECT_EQ(dir.read("out.3d"), c.holds);
    EXPECT_EQ(fs::status(dir.path / "out.3d").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(convert_test::files_in(dir), std::vector<std::string>{"out.3d"});
  }
}

TEST(output_file, a_discarded_file_leaves_nothing) {
  ScratchDir dir;
  {
    OutputFile file;
    ASSERT_TRUE(succeeded(file.open(dir.file("out.3d"))));
    ASSERT_TRUE(write_text(file, "half"));
  }
  EXPECT_TRUE(convert_test::files_in(dir).empty());
}

// A file set aside waits under a hidden name, closed, and takes the
// target's name at its commit like any other.
TEST(output_file, a_file_set_aside_waits_under_a_hidden_name) {
  ScratchDir dir;
  OutputFile file;
  ASSERT_TRUE(succeeded(file.open(dir.file("out.3d"))));
  ASSERT_TRUE(write_text(file, "model\n"));
  ASSERT_TRUE(succeeded(file.set_aside()));
  EXPECT_EQ(file.fd(), -1);
  const std::vector<std::string> waiting = convert_test::files_in(dir);
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_TRUE(waiting[0].starts_with(".korv-")) << waiting[0];
  ASSERT_TRUE(succeeded(file.commit(Existing::replace)));
  EXPECT_EQ(convert_test::files_in(dir), std::vector<std::string>{"out.3d"});
  EXPECT_EQ(dir.read("out.3d"), "model\n");
}

// Whether the target is refused when opened or only when committed (it
// changed in between), what stands there is left as it was.
TEST(output_file, refuses_a_link_a_directory_or_a_fifo_as_target) {
  struct Case {
    const char* name;
    void (*make)(const ScratchDir&);
    const char* reason;
  };
  const Case cases[] = {
      {"link_to_file", [](const ScratchDir& d) {
         d.write("real", "kept");
         fs::create_symlink("real", d.path / "out");
       },
       "is a symbolic link"},
      {"link_to_stdout", [](const ScratchDir& d) { fs::create_symlink("/proc/self/fd/1", d.path / "out"); },
       "is a symbolic link"},
      {"dangling_link", [](const ScratchDir& d) { fs::create_symlink("nowhere", d.path / "out"); }, "is a symbolic link"},
      {"directory", [](const ScratchDir& d) { fs::create_directory(d.path / "out"); }, "is a directory"},
      {"fifo", [](const ScratchDir& d) { ASSERT_EQ(::mkfifo(d.file("out").c_str(), 0600), 0); }, "is not a regular file"},
  };
  for (const Case& c : cases) {
    for (bool at_commit : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (at_commit ? " at commit" : " at open"));
      ScratchDir dir;
      OutputFile file;
      if (!at_commit) c.make(dir);
      auto problem = file.open(dir.file("out"));
      if (at_commit) {
        ASSERT_TRUE(succeeded(problem));
        c.make(dir);
        problem = file.commit(Existing::replace);
      }
      ASSERT_TRUE(problem.has_value());
      EXPECT_EQ(problem->reason, c.reason);
      file.discard();
      const fs::file_status out = fs::symlink_status(dir.path / "out");
      EXPECT_FALSE(fs::is_regular_file(out));
      if (fs::exists(dir.path / "real")) {
        EXPECT_EQ(dir.read("real"), "kept");
      }
    }
  }
}

}  // namespace
