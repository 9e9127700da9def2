// What one thumbnail may cost.  A file manager asks for thumbnails of every
// file in a folder, Downloads included, often several at once: a damaged or
// hostile file must cost it a few seconds and a bounded share of memory,
// never the viewer's minute and half the machine.  The kernel enforces the
// budget (a timer, and limits the reading child inherits), so no reader,
// however it loops, can overrun it.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Wall time for the whole thumbnail, reading child included.
inline constexpr int kThumbnailSeconds = 5;
// Address space of the thumbnail process, and of its reading child.
inline constexpr uint64_t kThumbnailMemoryBytes = uint64_t{512} << 20;
// The largest file shown.  The mesh readers hold about four times a binary
// file while they read it, so a larger one could only fail after filling
// the memory budget (and would not be read in the time either): it is
// refused before anything is read.
inline constexpr uint64_t kThumbnailFileBytes = kThumbnailMemoryBytes / 4;

// Refuses `file` when it is not a plain file or is larger than
// kThumbnailFileBytes (false, with the reason in `error`); otherwise puts
// this process under the budget: its address space capped, and after
// kThumbnailSeconds (of wall time, or of its own processor time) it ends at
// once with status 1, its reading child with it.  Call it first; it cannot
// be undone.
bool enter_thumbnail_budget(const std::string& file, std::string& error);

// The picture is made: writing it is not cut short halfway (the timer is
// stopped).
void thumbnail_made();

}  // namespace host
