// Conversions that cannot hang their caller nor be turned against it.  The
// mesh readers come from a library we do not control, and some loop for ever
// on a damaged file (Assimp 5.2's PLY reader does on a few bytes out of
// place), so the viewer and the command convert in a child process that is
// stopped once it has used its time on the processor: the user gets a
// message instead of a program that never answers.  The child reads in a
// sandbox (reader_sandbox.h) that lets it read the model's directory and
// nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "convert/core/convert_mesh.h"

namespace convert {

// Long enough for a mesh of tens of millions of triangles on a slow machine.
// It counts the child's own time on the processor, so a machine busy with
// other work, or a conversion stopped (Ctrl+Z, a suspended laptop) and
// resumed, does not run it out.
inline constexpr int kReadLimitSeconds = 60;
// A child that uses no processor time at all (a reader waiting on a file
// that never ends) is stopped after this many times the limit has passed
// while neither it nor its caller was stopped.
inline constexpr int kReadWaitPerLimit = 5;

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

// convert_file run in a sandboxed child process, which dies with its
// caller; after `limit_seconds` of the child's processor time the child is
// stopped and `error` says so, and past `memory_bytes` of address space its
// allocations fail (see read_memory_limit).  A reader that crashes is
// reported, too.  A process that has capped its own address space or
// processor time (a thumbnail's budget) keeps the child within those caps.
std::optional<Conversion> convert_file_guarded(const std::string& path, const ConvertOptions& options,
                                               std::string& error, int limit_seconds = kReadLimitSeconds,
                                               uint64_t memory_bytes = read_memory_limit());

// The reading child itself, for any work on the file at `model_path`: the
// child ties itself to this process, closes every inherited file but its
// standard ones, takes its limits, enters the sandbox that lets it read only
// the directory of `model_path` (and of the file a link there names), and
// then runs `work`, whose result comes back as the answer.  Nothing and
// `error` as convert_file_guarded says when the child fails or runs out of
// time.  convert_file_guarded is this with the conversion as its work; tests
// give it work that tries what a hostile reader would.
std::optional<std::string> answer_from_reading_child(const std::string& model_path,
                                                     const std::function<std::string()>& work, std::string& error,
                                                     int limit_seconds = kReadLimitSeconds,
                                                     uint64_t memory_bytes = read_memory_limit());

}  // namespace convert
