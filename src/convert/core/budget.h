// How much room a model has: the arena that the viewer's start-up takes from
// a given amount of free DOS memory, and the bytes a model needs of it (the
// loader's two capacity tests: 12 bytes a vertex while the file is read,
// then 10 a vertex, 4 a stroke and 4 more).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace convert {

// The arena for `dos_free_bytes` of free memory, or nothing when the viewer
// cannot start with so little.
std::optional<uint32_t> arena_for_memory(uint32_t dos_free_bytes);

// The arena with the viewer's default memory.
uint32_t default_arena_bytes();

uint64_t model_bytes(uint64_t vertices, uint64_t strokes);

}  // namespace convert
