// What the reading child gives up before a mesh reader touches a file from
// anywhere (a Downloads folder, a mail attachment): the reader is a library
// we do not control, so the child that runs it may read only the model's
// directory, write no file, make no directory, start no program and open no
// network connection.  The kernel enforces it: Landlock for the files where
// the kernel has it, a seccomp filter (libseccomp) for the rest.  Denied
// calls fail with an error, as a missing file would, rather than killing the
// reader, since a library may probe before it gives up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace convert {

enum class ReaderSandbox { landlock_and_seccomp, landlock_only, seccomp_only, none };

// What this kernel offers a reading child; asked once, for --version.
ReaderSandbox reader_sandbox_available();

// "landlock+seccomp", "landlock only", "seccomp only" or "none".
std::string_view reader_sandbox_name(ReaderSandbox sandbox);

// In the reading child, before it reads: from now on the process reads files
// only beneath `readable_dirs` (a directory that does not exist is left
// out), and cannot create, change or remove files anywhere, run a program or
// make a socket.  Irreversible, for this process and any it starts.  Gives
// what could be put in place: a kernel without Landlock or seccomp filters
// runs the reader as it is.
ReaderSandbox enter_reader_sandbox(const std::vector<std::string>& readable_dirs);

}  // namespace convert
