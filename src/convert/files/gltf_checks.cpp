#include "convert/files/gltf_checks.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <vector>

namespace convert {

namespace {

using Json = nlohmann::json;

std::string damaged(const std::string& what) { return what + "; the file is damaged"; }

// Sums and products that stop at the largest value rather than wrap: a
// header's numbers are whatever the file says.
uint64_t add(uint64_t a, uint64_t b) {
  uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}
uint64_t times(uint64_t a, uint64_t b) {
  uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// A data URI longer than this is taken out of the text before it is parsed,
// which would read it a character at a time (most of a large glTF).
constexpr size_t kLongUri = 4096;

// The JSON text to parse, and the long data URIs taken out of it: each is
// left as a NUL and its number here.  Only the characters between a quote
// and the next quote or backslash are replaced, so the text's tokens stay
// what they were.
struct Source {
  std::string json;
  std::vector<std::string_view> uris;  // from "data:", views of the file
};

Source source_of(std::string_view text) {
  Source source;
  size_t copied = 0;
  for (size_t from = text.find("\"data:"); from != std::string_view::npos; from = text.find("\"data:", from + 1)) {
    const size_t end = text.find_first_of("\"\\", from + 1);
    if (end == std::string_view::npos) break;
    if (text[end] != '"' || end - from <= kLongUri) continue;
    source.json.append(text.substr(copied, from + 1 - copied));
    source.json += "\\u0000" + std::to_string(source.uris.size());
    source.uris.push_back(text.substr(from + 1, end - from - 1));
    copied = from = end;
  }
  source.json.append(text.substr(copied));
  return source;
}

// The JSON as Assimp's parser reads it: to the first NUL, bytes past ASCII
// taken as they are (it does not check UTF-8), and of a name given twice in
// one object the first.
Json parse(std::string& text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  }
  std::vector<std::set<std::string>> names;  // by depth, those of the object open there
  auto first_names_only = [&names](int depth, Json::parse_event_t event, Json& parsed) {
    const auto at = static_cast<size_t>(depth);
    if (names.size() <= at + 1) names.resize(at + 2);
    if (event == Json::parse_event_t::object_start) names[at + 1].clear();
    if (event != Json::parse_event_t::key) return true;
    const auto* name = parsed.get_ptr<const std::string*>();
    return name == nullptr || names[at].insert(*name).second;
  };
  return Json::parse(text, first_names_only, false);
}

const Json* member(const Json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// A whole number the reader takes; absent (the reader's default) otherwise.
std::optional<uint64_t> number(const Json& object, const char* name) {
  const Json* value = member(object, name);
  if (value == nullptr || !value->is_number_unsigned()) return std::nullopt;
  return value->get<uint64_t>();
}

const Json* item(const Json& root, const char* list, std::optional<uint64_t> index) {
  const Json* items = member(root, list);
  if (!index || items == nullptr || !items->is_array() || *index >= items->size()) return nullptr;
  return &(*items)[static_cast<size_t>(*index)];
}

}  // namespace

namespace gltf_nodes {

// Nodes by their index (glTF 2) or their name (glTF 1, where "nodes" is an
// object), each with the nodes it names as children.
struct Graph {
  std::vector<std::vector<size_t>> children;
  std::vector<std::string> names;
};

std::optional<size_t> node_index(const Json& child, const std::map<std::string, size_t>& by_name, size_t count) {
  if (child.is_number_unsigned() && child.get<uint64_t>() < count) return static_cast<size_t>(child.get<uint64_t>());
  if (!child.is_string()) return std::nullopt;
  const auto it = by_name.find(child.get<std::string>());
  return it == by_name.end() ? std::nullopt : std::optional<size_t>(it->second);
}

Graph graph_of(const Json& nodes) {
  Graph graph;
  std::vector<const Json*> each;
  std::map<std::string, size_t> by_name;
  for (auto it = nodes.begin(); it != nodes.end(); ++it) {
    graph.names.push_back(nodes.is_object() ? "'" + it.key() + "'" : std::to_string(each.size()));
    if (nodes.is_object()) by_name[it.key()] = each.size();
    each.push_back(&*it);
  }
  graph.children.resize(each.size());
  for (size_t n = 0; n < each.size(); ++n) {
    const Json* children = member(*each[n], "children");
    if (children == nullptr || !children->is_array()) continue;
    for (const Json& child : *children) {
      if (auto index = node_index(child, by_name, each.size())) graph.children[n].push_back(*index);
    }
  }
  return graph;
}

// How many nodes are reached from those that have no parent, each once.
size_t reached_from_roots(const Graph& graph, const std::vector<uint32_t>& parents) {
  std::vector<size_t> pending;
  for (size_t n = 0; n < parents.size(); ++n) {
    if (parents[n] == 0) pending.push_back(n);
  }
  size_t reached = 0;
  while (!pending.empty()) {
    const size_t n = pending.back();
    pending.pop_back();
    ++reached;
    for (size_t child : graph.children[n]) pending.push_back(child);
  }
  return reached;
}

// Each node has one parent at most, so every path to it is one path and
// the scene is a tree of the file's own nodes; and none is its own
// ancestor, which a reader would follow for ever.
std::optional<std::string> check(const Json& root) {
  const Json* nodes = member(root, "nodes");
  if (nodes == nullptr || !(nodes->is_array() || nodes->is_object())) return std::nullopt;
  const Graph graph = graph_of(*nodes);
  std::vector<uint32_t> parents(graph.children.size(), 0);
  for (const auto& children : graph.children) {
    for (size_t child : children) {
      if (++parents[child] > 1) return damaged("node " + graph.names[child] + " has more than one parent (glTF allows one)");
    }
  }
  if (reached_from_roots(graph, parents) < graph.children.size()) return damaged("its nodes make a loop");
  return std::nullopt;
}

}  // namespace gltf_nodes

namespace gltf_data {

uint64_t component_bytes(uint64_t type) {
  switch (type) {
    case 5120: case 5121: return 1;
    case 5122: case 5123: return 2;
    case 5125: case 5126: return 4;
    default: return 0;
  }
}

uint64_t components(const Json& accessor) {
  const Json* type = member(accessor, "type");
  if (type == nullptr || !type->is_string()) return 1;  // the reader's default, a scalar
  constexpr std::pair<std::string_view, uint64_t> kTypes[] = {{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4},
                                                             {"MAT2", 4},   {"MAT3", 9}, {"MAT4", 16}};
  for (const auto& [name, count] : kTypes) {
    if (*type == name) return count;
  }
  return 1;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  return c == '+' ? 62 : c == '/' ? 63 : 0;
}

// A buffer's bytes that the file holds itself: a GLB's binary chunk, or a
// data URI, decoded (as the reader decodes it: four characters to three
// bytes, less the padding) only when a sparse index is to be read from it.
class Held {
 public:
  Held(std::string_view text, bool base64) : text_(text), base64_(base64) {}
  uint64_t size() const {
    if (!base64_) return text_.size();
    const size_t padding = text_.size() >= 2 && text_.substr(text_.size() - 2) == "==" ? 2 : text_.ends_with('=') ? 1 : 0;
    return std::max<uint64_t>(text_.size() / 4 * 3, padding) - padding;
  }
  std::string_view bytes() const {
    if (!base64_) return text_;
    if (!decoded_) decoded_ = decode();
    return *decoded_;
  }

 private:
  std::string decode() const {
    std::string out;
    for (size_t i = 0; i + 4 <= text_.size(); i += 4) {
      uint32_t chunk = 0;
      for (size_t k = 0; k < 4; ++k) chunk = chunk << 6 | static_cast<uint32_t>(base64_value(text_[i + k]));
      for (int k = 2; k >= 0; --k) out += static_cast<char>(chunk >> (8 * k) & 0xff);
    }
    out.resize(size());
    return out;
  }

  std::string_view text_;
  bool base64_ = false;
  mutable std::optional<std::string> decoded_;
};

// A buffer's URI, one taken out before parsing put back.
std::string_view uri_text(const Json& uri, const std::vector<std::string_view>& uris) {
  const std::string* text = uri.get_ptr<const std::string*>();
  if (text == nullptr) return {};
  if (text->empty() || (*text)[0] != '\0') return *text;
  const size_t number = std::strtoul(text->c_str() + 1, nullptr, 10);
  return number < uris.size() ? uris[number] : std::string_view();
}

// Each buffer's bytes held in the file; nothing for one kept in a file of
// its own.  Views of `root` and the file, which must outlive them.
std::vector<std::optional<Held>> held_buffers(const Json& root, std::optional<std::string_view> binary,
                                              const std::vector<std::string_view>& uris) {
  std::vector<std::optional<Held>> held;
  const Json* buffers = member(root, "buffers");
  if (buffers == nullptr || !buffers->is_array()) return held;
  for (const Json& buffer : *buffers) {
    const Json* uri = member(buffer, "uri");
    if (uri == nullptr) {
      held.push_back(binary && held.empty() ? std::optional<Held>(Held(*binary, false)) : std::nullopt);
      continue;
    }
    const std::string_view text = uri_text(*uri, uris);
    const size_t comma = text.starts_with("data:") ? text.find(',') : std::string_view::npos;
    if (comma == std::string_view::npos) {
      held.emplace_back();
      continue;
    }
    held.emplace_back(Held(text.substr(comma + 1), text.substr(0, comma).ends_with(";base64")));
  }
  return held;
}

// An accessor without a view is zeros (but for its sparse values), made
// whole by the reader however many it declares: it may be as long as the
// longest accessor whose data the file holds, or this long.
constexpr uint64_t kMostElementsWithoutData = 65536;

// The stretch of a buffer that a view covers.
struct View {
  uint64_t buffer = 0;
  uint64_t offset = 0;  // in the buffer
  uint64_t length = 0;
  uint64_t stride = 0;
};

class Data {
 public:
  Data(const Json& root, std::optional<std::string_view> binary, const std::vector<std::string_view>& uris)
      : root_(root), held_(held_buffers(root, binary, uris)) {}
  std::optional<std::string> check();

 private:
  std::optional<std::string> check_buffers() const;
  std::optional<std::string> check_views() const;
  std::optional<std::string> check_accessor(const Json& accessor, const std::string& name) const;
  std::optional<std::string> check_sparse(const Json& sparse, uint64_t count, uint64_t element_bytes,
                                          const std::string& name) const;
  std::optional<View> view(std::optional<uint64_t> index) const;
  std::optional<std::string> check_indices(const View& view, uint64_t offset, uint64_t index_bytes, uint64_t sparse_count,
                                           uint64_t count, const std::string& name) const;

  const Json& root_;
  std::vector<std::optional<Held>> held_;
  uint64_t longest_held_ = 0;  // the most elements of an accessor whose data the file has
};

std::optional<View> Data::view(std::optional<uint64_t> index) const {
  const Json* found = item(root_, "bufferViews", index);
  if (found == nullptr) return std::nullopt;
  return View{number(*found, "buffer").value_or(0), number(*found, "byteOffset").value_or(0),
              number(*found, "byteLength").value_or(0), number(*found, "byteStride").value_or(0)};
}

std::optional<std::string> Data::check_buffers() const {
  for (size_t b = 0; b < held_.size(); ++b) {
    const uint64_t declared = number(*item(root_, "buffers", b), "byteLength").value_or(0);
    if (held_[b] && declared > held_[b]->size())
      return damaged("buffer " + std::to_string(b) + " declares " + std::to_string(declared) + " bytes and holds " +
                     std::to_string(held_[b]->size()));
  }
  return std::nullopt;
}

std::optional<std::string> Data::check_views() const {
  const Json* views = member(root_, "bufferViews");
  if (views == nullptr || !views->is_array()) return std::nullopt;
  for (size_t v = 0; v < views->size(); ++v) {
    const View found = *view(v);
    const Json* buffer = item(root_, "buffers", found.buffer);
    if (buffer == nullptr) return damaged("buffer view " + std::to_string(v) + " names a buffer that is not there");
    if (add(found.offset, found.length) > number(*buffer, "byteLength").value_or(0))
      return damaged("buffer view " + std::to_string(v) + " reaches past its buffer");
  }
  return std::nullopt;
}

std::optional<std::string> Data::check() {
  if (auto problem = check_buffers()) return problem;
  if (auto problem = check_views()) return problem;
  const Json* accessors = member(root_, "accessors");
  if (accessors == nullptr || !accessors->is_array()) return std::nullopt;
  for (const Json& accessor : *accessors) {
    if (number(accessor, "bufferView")) longest_held_ = std::max(longest_held_, number(accessor, "count").value_or(0));
  }
  for (size_t a = 0; a < accessors->size(); ++a) {
    if (auto problem = check_accessor((*accessors)[a], "accessor " + std::to_string(a))) return problem;
  }
  return std::nullopt;
}

// The elements, each `stride` from the last, lie within the view.
std::optional<std::string> Data::check_accessor(const Json& accessor, const std::string& name) const {
  const uint64_t element_bytes = times(component_bytes(number(accessor, "componentType").value_or(5120)), components(accessor));
  const std::optional<uint64_t> count = number(accessor, "count");
  if (element_bytes == 0 || !count) return std::nullopt;  // the reader refuses it itself
  if (const auto index = number(accessor, "bufferView")) {
    const std::optional<View> found = view(index);
    if (!found) return damaged(name + " names a buffer view that is not there");
    const uint64_t stride = std::max(found->stride, element_bytes);
    const uint64_t end = *count == 0 ? 0 : add(times(*count - 1, stride), element_bytes);
    if (add(number(accessor, "byteOffset").value_or(0), end) > found->length)
      return damaged(name + " reaches past its buffer view");
  } else if (*count > std::max(longest_held_, kMostElementsWithoutData)) {
    return damaged(name + " declares " + std::to_string(*count) +
                   " elements without data, more than any accessor with data holds");
  }
  const Json* sparse = member(accessor, "sparse");
  return sparse != nullptr && sparse->is_object() ? check_sparse(*sparse, *count, element_bytes, name) : std::nullopt;
}

// A sparse accessor's indices and values lie within their views, and every
// index names one of the accessor's elements.
std::optional<std::string> Data::check_sparse(const Json& sparse, uint64_t count, uint64_t element_bytes,
                                              const std::string& name) const {
  const uint64_t sparse_count = number(sparse, "count").value_or(0);
  if (sparse_count > count) return damaged(name + " replaces more elements than it has");
  const Json* indices = member(sparse, "indices");
  const Json* values = member(sparse, "values");
  const std::optional<View> index_view = indices ? view(number(*indices, "bufferView")) : std::nullopt;
  const std::optional<View> value_view = values ? view(number(*values, "bufferView")) : std::nullopt;
  if (!index_view || !value_view) return damaged(name + " is sparse without a buffer view for its indices and values");
  const std::optional<uint64_t> index_type = number(*indices, "componentType");
  if (index_type != 5121 && index_type != 5123 && index_type != 5125)
    return damaged(name + "'s sparse indices are not of an unsigned integer type");
  const uint64_t index_bytes = component_bytes(*index_type);
  const uint64_t index_offset = number(*indices, "byteOffset").value_or(0);
  if (add(index_offset, times(sparse_count, index_bytes)) > index_view->length)
    return damaged(name + "'s sparse indices reach past their buffer view");
  if (add(number(*values, "byteOffset").value_or(0), times(sparse_count, element_bytes)) > value_view->length)
    return damaged(name + "'s sparse values reach past their buffer view");
  return check_indices(*index_view, index_offset, index_bytes, sparse_count, count, name);
}

std::optional<std::string> Data::check_indices(const View& view, uint64_t offset, uint64_t index_bytes,
                                               uint64_t sparse_count, uint64_t count, const std::string& name) const {
  if (view.buffer >= held_.size() || !held_[view.buffer]) return std::nullopt;  // not held here (views are in range)
  const char* at = held_[view.buffer]->bytes().data() + view.offset + offset;
  for (uint64_t i = 0; i < sparse_count; ++i, at += index_bytes) {
    uint64_t index = 0;
    for (uint64_t k = index_bytes; k-- > 0;) index = index << 8 | static_cast<uint8_t>(at[k]);  // little-endian
    if (index >= count)
      return damaged(name + " replaces element " + std::to_string(index) + " of its " + std::to_string(count));
  }
  return std::nullopt;
}

}  // namespace gltf_data

std::optional<std::string> check_gltf(std::string_view json, std::optional<std::string_view> binary) {
  try {
    Source source = source_of(json.substr(0, json.find('\0')));
    const Json root = parse(source.json);
    if (root.is_discarded() || !root.is_object()) return damaged("its glTF JSON cannot be read");
    if (auto problem = gltf_nodes::check(root)) return problem;
    const Json* accessors = member(root, "accessors");
    if (accessors == nullptr || !accessors->is_array()) return std::nullopt;  // glTF 1 keeps them by name
    return gltf_data::Data(root, binary, source.uris).check();
  } catch (const std::bad_alloc&) {
    return std::string("needs more memory than there is; the file may be damaged");
  } catch (const std::exception&) {
    return damaged("its glTF JSON cannot be read");
  }
}

namespace {

uint32_t word_at(std::string_view bytes, size_t at) {
  uint32_t word = 0;
  if (at + 4 <= bytes.size()) std::memcpy(&word, bytes.data() + at, 4);  // little-endian, as the format is
  return word;
}

// A GLB: a 12-byte header, then chunks of a length, a type and the data,
// each padded to four bytes; version 1 has one 20-byte header and its body.
std::optional<std::string> check_glb(std::string_view bytes) {
  constexpr size_t kHeaderBytes = 20;
  if (bytes.size() < kHeaderBytes) return std::nullopt;  // the reader refuses it
  const uint64_t json_bytes = word_at(bytes, 12);
  if (json_bytes > bytes.size() - kHeaderBytes) return std::nullopt;  // refused by the chunk check
  const std::string_view json = bytes.substr(kHeaderBytes, json_bytes);
  if (word_at(bytes, 4) != 2) return check_gltf(json, std::nullopt);
  const size_t binary_at = kHeaderBytes + ((json_bytes + 3) & ~uint64_t{3});
  std::optional<std::string_view> binary;
  if (binary_at + 8 <= bytes.size() && bytes.substr(binary_at + 4, 4) == std::string_view("BIN\0", 4))
    binary = bytes.substr(binary_at + 8, std::min<uint64_t>(word_at(bytes, binary_at), bytes.size() - binary_at - 8));
  return check_gltf(json, binary);
}

}  // namespace

std::optional<std::string> check_gltf_file(std::string_view bytes) {
  if (bytes.substr(0, 4) == "glTF") return check_glb(bytes);
  if (bytes.starts_with("\xef\xbb\xbf")) bytes.remove_prefix(3);  // a byte order mark
  const size_t start = bytes.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || bytes[start] != '{' || bytes.find("\"asset\"") == std::string_view::npos)
    return std::nullopt;
  return check_gltf(bytes, std::nullopt);
}

}  // namespace convert
