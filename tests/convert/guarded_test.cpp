#include "convert/files/guarded.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "convert/files/converter.h"
#include "convert/fixtures.h"
#include "convert/run_support.h"
#include "support/test_support.h"

namespace {

using e2e::ScratchDir;

const std::string kLoopingPly = testing_support::looping_ply();

TEST(guarded, a_reader_that_never_returns_is_stopped_with_a_message) {
  ScratchDir dir;
  dir.write("slow.ply", kLoopingPly);
  std::string error;
  const auto conversion = convert::convert_file_guarded((dir.path / "slow.ply").string(), {}, error, 1);
  EXPECT_FALSE(conversion.has_value());
  EXPECT_EQ(error, "still reading after 1 s; the file may be damaged");
}

// Past its cap the reader's allocations fail: a message, not a machine
// whose memory fills page by page.
TEST(guarded, a_reader_past_its_memory_cap_fails_at_once_with_a_message) {
  if (!convert::kReadMemoryCapped) GTEST_SKIP() << "no address-space cap under AddressSanitizer";
  ScratchDir dir;
  dir.write("grid.obj", fixtures::obj(fixtures::bumpy_grid(400, 400)));
  std::string error;
  const auto conversion =
      convert::convert_file_guarded((dir.path / "grid.obj").string(), {}, error, convert::kReadLimitSeconds, 4u << 20);
  EXPECT_FALSE(conversion.has_value());
  EXPECT_EQ(error, "needs more memory than there is; the file may be damaged");
  EXPECT_GT(convert::read_memory_limit(), 0u);
}

TEST(guarded, a_conversion_in_the_child_equals_one_in_the_process) {
  ScratchDir dir;
  dir.write("grid.obj", fixtures::obj(fixtures::bumpy_grid(12, 9)));
  std::string error;
  // And a surface too rough for careful simplifying alone: every figure of
  // the summary crosses the pipe, how far the coarse pass went included.
  dir.write("rough.ply", fixtures::ply_binary(fixtures::noisy_height_field(388, 0.015f)));
  for (const std::string name : {"grid.obj", "rough.ply"}) {
    SCOPED_TRACE(name);
    const convert::ConvertOptions options;
    const std::string path = dir.file(name);
    const auto direct = convert::convert_file(path, options, error);
    ASSERT_TRUE(direct.has_value()) << error;
    const auto guarded = convert::convert_file_guarded(path, options, error);
    ASSERT_TRUE(guarded.has_value()) << error;
    EXPECT_EQ(guarded->text, direct->text);
    EXPECT_EQ(guarded->careful_triangles, direct->careful_triangles);
    if (name == "rough.ply") {
      EXPECT_GT(direct->careful_triangles, 0u);
    }
    EXPECT_EQ(convert::summary_line(name, *guarded), convert::summary_line(name, *direct));
  }
  EXPECT_FALSE(convert::convert_file_guarded((dir.path / "none.obj").string(), {}, error).has_value());
  std::string direct_error;
  EXPECT_FALSE(convert::convert_file((dir.path / "none.obj").string(), {}, direct_error).has_value());
  EXPECT_EQ(error, direct_error);
}

TEST(guarded, a_stop_check_ends_the_wait_and_the_child_at_once) {
  ScratchDir dir;
  dir.write("slow.ply", kLoopingPly);
  int asked = 0;
  convert::set_conversion_stop([&asked] { return ++asked > 3; });
  std::string error;
  const auto conversion = convert::convert_file_guarded((dir.path / "slow.ply").string(), {}, error);
  convert::set_conversion_stop({});
  EXPECT_FALSE(conversion.has_value());
  EXPECT_EQ(error, "interrupted");
  EXPECT_TRUE(testing_support::children_of(::getpid()).empty());
}

// A conversion stopped (Ctrl+Z, a debugger, a suspended laptop) for longer
// than its limit and then continued still succeeds: the limit counts the
// reader's work, and an answer that waited in the pipe while the caller was
// stopped is read.  The caller runs in a process of its own, in a process
// group of its own, as a shell's job; its child works one second without
// the processor, against a limit of one second of it.
TEST(guarded, a_conversion_stopped_past_its_limit_and_continued_still_succeeds) {
  enum class Stopped { reader, caller, both };
  for (const Stopped stopped : {Stopped::reader, Stopped::caller, Stopped::both}) {
    SCOPED_TRACE(static_cast<int>(stopped));
    ScratchDir dir;
    dir.write("model.obj", "v 0 0 0\n");
    const pid_t caller = ::fork();
    if (caller == 0) {
      ::setpgid(0, 0);
      std::string error;
      const auto answer = convert::answer_from_reading_child(
          dir.file("model.obj"), [] { ::usleep(1000 * 1000); return std::string("done"); }, error, 1);
      ::_exit(answer == std::string("done") ? 0 : 1);
    }
    std::vector<pid_t> readers;
    ASSERT_TRUE(testing_support::within_seconds(10, [&] { return !(readers = testing_support::children_of(caller)).empty(); }));
    const pid_t target = stopped == Stopped::reader ? readers.front() : stopped == Stopped::caller ? caller : -caller;
    ::kill(target, SIGSTOP);
    ::sleep(3);
    ::kill(target, SIGCONT);
    int status = 0;
    ::waitpid(caller, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

// The converter or the viewer killed while its reader loops: the reading
// child goes with it, and nothing is left in the directory.
TEST(guarded, the_reading_child_dies_with_a_killed_parent) {
  struct Case {
    const char* binary;
    std::vector<std::string> words;
    int signal;
  };
  const std::string kShow = testing_support::source_path("tests/convert/scripts/show.txt");
  const Case cases[] = {
      {KORV_CONVERT_BINARY, {"slow.ply", "out.3d"}, SIGTERM},
      {KORV_CONVERT_BINARY, {"slow.ply", "out.3d"}, SIGINT},
      {KORV_BINARY, {"--headless", "--script", kShow, "slow.ply"}, SIGTERM},
      {KORV_BINARY, {"--headless", "--script", kShow, "slow.ply"}, SIGHUP},
      {KORV_BINARY, {"--render=out.png", "slow.ply"}, SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back() + " " + std::to_string(c.signal));
    ScratchDir dir;
    dir.write("slow.ply", kLoopingPly);
    const pid_t parent = testing_support::start_process(c.binary, c.words, dir.path.string());
    std::vector<pid_t> readers;
    EXPECT_TRUE(testing_support::within_seconds(10, [&] { return !(readers = testing_support::children_of(parent)).empty(); }));
    ::kill(parent, c.signal);
    int status = 0;
    ::waitpid(parent, &status, 0);
    for (pid_t reader : readers) {
      EXPECT_TRUE(testing_support::within_seconds(5, [reader] { return !testing_support::running(reader); })) << reader;
      ::kill(reader, SIGKILL);  // should it have outlived the check, it must not outlive the test
    }
    EXPECT_EQ(convert_test::files_in(dir), std::vector<std::string>{"slow.ply"});
  }
}

}  // namespace
