// The connected pieces of a graph, found by joining the ends of its edges
// (a union-find with path halving).  Each piece is named by its smallest
// vertex, so the names do not depend on the order of the joins.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace convert {

class Pieces {
 public:
  explicit Pieces(size_t vertices) : parent_(vertices) { std::iota(parent_.begin(), parent_.end(), 0u); }
  uint32_t find(uint32_t v) {
    while (parent_[v] != v) v = parent_[v] = parent_[parent_[v]];
    return v;
  }
  void join(uint32_t a, uint32_t b) {
    a = find(a);
    b = find(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<uint32_t> parent_;
};

}  // namespace convert
