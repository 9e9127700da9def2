// How many nodes a Collada scene becomes, counted before Assimp makes them.
// Each <instance_node> is a copy of the node it names, made again every
// time a path reaches it, so nodes that instance one another a few at a time
// grow as a power of their depth: 3 KB of XML can be tens of millions of
// Assimp's nodes (each over a kilobyte) and many gigabytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace convert {

// More nodes than a scene the viewer can show has (at most 32767 vertices),
// and about a gigabyte of Assimp's nodes: further copies are refused.
inline constexpr size_t kMostExpandedNodes = size_t{1} << 20;

// Why the Collada document `xml` cannot be read safely (its nodes expand
// beyond kMostExpandedNodes, or instance themselves); nothing when it may be.
// A document that is not Collada passes.
std::optional<std::string> check_collada_nodes(std::string_view xml);

}  // namespace convert
