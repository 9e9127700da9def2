// Conversions that cannot hang their caller.  The mesh readers come from a
// library we do not control, and some loop for ever on a damaged file
// (Assimp 5.2's PLY reader does on a few bytes out of place), so the viewer
// and the command convert in a child process that is stopped after a time
// limit: the user gets a message instead of a program that never answers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "convert/convert_mesh.h"

namespace convert {

// Long enough for a mesh of tens of millions of triangles on a slow machine.
inline constexpr int kReadLimitSeconds = 60;

// Some readers allocate whatever a header declares before reading a line, so
// a few damaged bytes can ask for tens of gigabytes and fill the machine's
// memory page by page.  The child may map at most half the machine's memory
// beyond what it inherits: such a file fails at once with a message, and a
// real mesh of tens of millions of triangles still fits.
uint64_t read_memory_limit();

// AddressSanitizer reserves terabytes of address space when the process
// starts, so under it the cap cannot be set and is left off.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kReadMemoryCapped = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kReadMemoryCapped = false;
#else
inline constexpr bool kReadMemoryCapped = true;
#endif
#else
inline constexpr bool kReadMemoryCapped = true;
#endif

// Asked several times a second while a conversion waits for its child (and
// at once after a signal): when it answers true the child is stopped and the
// conversion fails with "interrupted".  The window sets one, so that Ctrl+C
// or closing the window ends a conversion at once.  An empty one: none.
void set_conversion_stop(std::function<bool()> stop);

// convert_file run in a child process, which dies with its caller; after `limit_seconds` the child is
// stopped and `error` says so, and past `memory_bytes` of address space its
// allocations fail (see read_memory_limit).  A reader that crashes is
// reported, too.
std::optional<Conversion> convert_file_guarded(const std::string& path, const ConvertOptions& options,
                                               std::string& error, int limit_seconds = kReadLimitSeconds,
                                               uint64_t memory_bytes = read_memory_limit());

}  // namespace convert
