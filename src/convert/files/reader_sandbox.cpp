#include "convert/files/reader_sandbox.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>

namespace convert {

namespace {

// Landlock's file rights by the ABI version that brought them: the first
// thirteen came with version 1, then linking or renaming across directories
// (2), truncating (3) and device ioctls (5).  Older kernel headers lack the
// later names, hence the bits.
constexpr uint64_t kFsRightsAbi1 = (uint64_t{1} << 13) - 1;
constexpr uint64_t kFsRefer = uint64_t{1} << 13;
constexpr uint64_t kFsTruncate = uint64_t{1} << 14;
constexpr uint64_t kFsIoctlDev = uint64_t{1} << 15;
constexpr uint64_t kFsReadFile = uint64_t{1} << 2;
constexpr uint64_t kFsReadDir = uint64_t{1} << 3;

// The Landlock ABI version the kernel speaks, 0 when it has none (ENOSYS:
// not built in; EOPNOTSUPP: built in but not enabled at boot).
int landlock_abi() {
#ifdef SYS_landlock_create_ruleset
  const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return version > 0 ? static_cast<int>(version) : 0;
#else
  return 0;
#endif
}

uint64_t handled_fs_rights(int abi) {
  uint64_t rights = kFsRightsAbi1;
  if (abi >= 2) rights |= kFsRefer;
  if (abi >= 3) rights |= kFsTruncate;
  if (abi >= 5) rights |= kFsIoctlDev;
  return rights;
}

// Whether the kernel filters system calls and can make a filtered call fail
// with an error.
bool seccomp_filters() {
  uint32_t action = SECCOMP_RET_ERRNO;
  return ::syscall(SYS_seccomp, SECCOMP_GET_ACTION_AVAIL, 0, &action) == 0;
}

#ifdef SYS_landlock_create_ruleset
bool allow_reading_beneath(int ruleset, const std::string& dir) {
  const int at = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) return false;
  landlock_path_beneath_attr beneath{};
  beneath.allowed_access = kFsReadFile | kFsReadDir;
  beneath.parent_fd = at;
  const bool added = ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0;
  ::close(at);
  return added;
}

// Every file right the kernel knows is handled, and only reading beneath
// the given directories is granted.
bool restrict_files(const std::vector<std::string>& readable_dirs, int abi) {
  landlock_ruleset_attr attr{};
  attr.handled_access_fs = handled_fs_rights(abi);
  const long made = ::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0);
  if (made < 0) return false;
  const int ruleset = static_cast<int>(made);
  for (const std::string& dir : readable_dirs) allow_reading_beneath(ruleset, dir);
  const bool restricted = ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  ::close(ruleset);
  return restricted;
}
#else
bool restrict_files(const std::vector<std::string>&, int) { return false; }
#endif

// A call that fails outright: EACCES, as a file the user may not write.
bool deny(scmp_filter_ctx filter, int call, int error = EACCES) {
  const int added = ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(static_cast<uint32_t>(error)), call, 0);
  return added == 0 || added == -EDOM;  // -EDOM: no such call on this architecture
}

// open or openat asked to create, truncate or write: `flags_arg` is where
// the call keeps its flags.
bool deny_writing_opens(scmp_filter_ctx filter, int call, unsigned flags_arg) {
  bool ok = true;
  for (const scmp_datum_t bit : {scmp_datum_t{O_CREAT}, scmp_datum_t{O_TRUNC}, scmp_datum_t{O_WRONLY},
                                 scmp_datum_t{O_RDWR}}) {
    const scmp_arg_cmp flag_set{flags_arg, SCMP_CMP_MASKED_EQ, bit, bit};
    const int added = ::seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(EACCES), call, 1, &flag_set);
    ok = ok && (added == 0 || added == -EDOM);
  }
  return ok;
}

bool add_denials(scmp_filter_ctx filter) {
  bool ok = deny_writing_opens(filter, SCMP_SYS(open), 1) && deny_writing_opens(filter, SCMP_SYS(openat), 2);
  // openat2 keeps its flags where a filter cannot look; without it, callers
  // fall back to openat.  io_uring would open files past the filter.
  for (const int call : {SCMP_SYS(openat2), SCMP_SYS(io_uring_setup)}) ok = ok && deny(filter, call, ENOSYS);
  for (const int call :
       {SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(socket), SCMP_SYS(connect), SCMP_SYS(creat),
        SCMP_SYS(mkdir), SCMP_SYS(mkdirat), SCMP_SYS(mknod), SCMP_SYS(mknodat), SCMP_SYS(link), SCMP_SYS(linkat),
        SCMP_SYS(symlink), SCMP_SYS(symlinkat), SCMP_SYS(rename), SCMP_SYS(renameat), SCMP_SYS(renameat2),
        SCMP_SYS(unlink), SCMP_SYS(unlinkat), SCMP_SYS(rmdir), SCMP_SYS(truncate), SCMP_SYS(chmod),
        SCMP_SYS(fchmodat), SCMP_SYS(chown), SCMP_SYS(lchown), SCMP_SYS(fchownat)})
    ok = ok && deny(filter, call);
  return ok;
}

// Everything else stays allowed: the allocator's madvise, the pipe the
// answer goes back on, and what AddressSanitizer does (it reads
// /proc/self/maps) are not the reader's danger.
bool filter_calls() {
  const scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ALLOW);
  if (filter == nullptr) return false;
  const bool loaded = add_denials(filter) && ::seccomp_load(filter) == 0;
  ::seccomp_release(filter);
  return loaded;
}

ReaderSandbox sandbox_of(bool landlock, bool seccomp) {
  if (landlock) return seccomp ? ReaderSandbox::landlock_and_seccomp : ReaderSandbox::landlock_only;
  return seccomp ? ReaderSandbox::seccomp_only : ReaderSandbox::none;
}

}  // namespace

ReaderSandbox reader_sandbox_available() { return sandbox_of(landlock_abi() > 0, seccomp_filters()); }

std::string_view reader_sandbox_name(ReaderSandbox sandbox) {
  switch (sandbox) {
    case ReaderSandbox::landlock_and_seccomp: return "landlock+seccomp";
    case ReaderSandbox::landlock_only: return "landlock only";
    case ReaderSandbox::seccomp_only: return "seccomp only";
    case ReaderSandbox::none: break;
  }
  return "none";
}

ReaderSandbox enter_reader_sandbox(const std::vector<std::string>& readable_dirs) {
  // Both need it from an unprivileged process; nothing the child runs needs
  // to gain privileges.
  ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  const int abi = landlock_abi();
  const bool landlock = abi > 0 && restrict_files(readable_dirs, abi);
  return sandbox_of(landlock, filter_calls());
}

}  // namespace convert
