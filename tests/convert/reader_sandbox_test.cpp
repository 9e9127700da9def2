// The reading child's sandbox, tried from inside it: work that does what a
// hostile reader would (open a file elsewhere, write, connect, run a
// program, use a file it inherited) reports what the kernel answered.
#include "convert/files/reader_sandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "convert/files/guarded.h"
#include "convert/run_support.h"

namespace {

using e2e::ScratchDir;

bool has_landlock() {
  const convert::ReaderSandbox s = convert::reader_sandbox_available();
  return s == convert::ReaderSandbox::landlock_and_seccomp || s == convert::ReaderSandbox::landlock_only;
}

bool has_seccomp() {
  const convert::ReaderSandbox s = convert::reader_sandbox_available();
  return s == convert::ReaderSandbox::landlock_and_seccomp || s == convert::ReaderSandbox::seccomp_only;
}

// 0 when the call worked, else its errno.
int result_of(bool worked) { return worked ? 0 : errno; }

int open_for_reading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
  return result_of(fd >= 0);
}

int create_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
  return result_of(fd >= 0);
}

// A local socket by a name of its own, in the abstract namespace: a path
// under a long TMPDIR could pass the 108 bytes a socket's path may have.
struct LocalAddress {
  sockaddr_un address{};
  socklen_t size = 0;
};
LocalAddress local_address(const std::string& name) {
  LocalAddress local;
  local.address.sun_family = AF_UNIX;
  std::strncpy(local.address.sun_path + 1, name.c_str(), sizeof local.address.sun_path - 2);
  local.size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + std::strlen(local.address.sun_path + 1));
  return local;
}

// Connects to `name`, where the test listens: the reader would reach a
// local service (a desktop session's bus, say) were it not stopped.
int connect_to(const std::string& name) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  const LocalAddress local = local_address(name);
  const int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&local.address), local.size);
  const int result = result_of(connected == 0);
  ::close(fd);
  return result;
}

int run_program() {
  char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
  ::execv("/bin/true", argv);
  return errno;  // only reached when refused
}

// What `attempt` gave inside a reading child for a model in `model_dir`.
int in_reading_child(const ScratchDir& model_dir, const std::function<int()>& attempt) {
  std::string error;
  const auto answer = convert::answer_from_reading_child(
      model_dir.file("model.obj"), [&] { return std::to_string(attempt()); }, error, 10);
  EXPECT_TRUE(answer.has_value()) << error;
  return answer && !answer->empty() ? std::stoi(*answer) : -1;
}

TEST(reader_sandbox, the_child_reads_the_models_directory_and_below) {
  ScratchDir model;
  model.write("model.obj", "v 0 0 0\n");
  model.write("textures/skin.png", "png");
  EXPECT_EQ(in_reading_child(model, [&] { return open_for_reading(model.file("model.obj")); }), 0);
  EXPECT_EQ(in_reading_child(model, [&] { return open_for_reading(model.file("textures/skin.png")); }), 0);
}

TEST(reader_sandbox, the_child_cannot_read_a_file_outside_the_models_directory) {
  if (!has_landlock()) GTEST_SKIP() << "this kernel has no Landlock: the reader may read any file the user may";
  ScratchDir model;
  model.write("model.obj", "v 0 0 0\n");
  const std::string elsewhere = model.path.string() + "-elsewhere";
  std::filesystem::create_directories(elsewhere);
  { std::ofstream(elsewhere + "/secret.txt") << "secret"; }
  EXPECT_EQ(open_for_reading(elsewhere + "/secret.txt"), 0);  // the test itself may
  EXPECT_EQ(in_reading_child(model, [&] { return open_for_reading(elsewhere + "/secret.txt"); }), EACCES);
  EXPECT_EQ(in_reading_child(model, [] { return open_for_reading("/etc/passwd"); }), EACCES);
  std::filesystem::remove_all(elsewhere);
}

TEST(reader_sandbox, the_child_cannot_write_connect_or_run_a_program) {
  if (!has_seccomp()) GTEST_SKIP() << "this kernel filters no system calls";
  ScratchDir model;
  model.write("model.obj", "v 0 0 0\n");
  const std::string socket_name = "korvantise-test-" + std::to_string(::getpid());
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const LocalAddress local = local_address(socket_name);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&local.address), local.size), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  EXPECT_EQ(connect_to(socket_name), 0);  // the test itself may
  EXPECT_EQ(in_reading_child(model, [&] { return connect_to(socket_name); }), EACCES);
  EXPECT_EQ(in_reading_child(model, [&] { return create_file(model.file("dropped.txt")); }), EACCES);
  EXPECT_EQ(in_reading_child(model, [&] { return result_of(::mkdir(model.file("made").c_str(), 0755) == 0); }),
            EACCES);
  EXPECT_EQ(in_reading_child(model, [&] { return result_of(::unlink(model.file("model.obj").c_str()) == 0); }),
            EACCES);
  EXPECT_EQ(in_reading_child(model, run_program), EACCES);
  ::close(listener);
  EXPECT_EQ(convert_test::files_in(model), std::vector<std::string>{"model.obj"});
}

// A file this process holds open for writing (the window's display
// connection, a picture being written) is not the child's to use.
TEST(reader_sandbox, the_child_holds_none_of_its_callers_files) {
  ScratchDir model;
  model.write("model.obj", "v 0 0 0\n");
  const int held = ::open(model.file("held.txt").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(held, 0);
  EXPECT_EQ(in_reading_child(model, [held] { return result_of(::write(held, "x", 1) == 1); }), EBADF);
  ::close(held);
  EXPECT_EQ(model.read("held.txt"), "");
}

}  // namespace
