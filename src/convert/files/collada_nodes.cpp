#include "convert/files/collada_nodes.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <vector>

namespace convert {

namespace {

// One <node>: the nodes written inside it and those it instances by name.
struct Node {
  std::vector<size_t> children;
  std::vector<std::string> instances;  // the names after '#'
  bool in_library = false;             // in <library_nodes>: made only where instanced
  bool top = true;                     // inside no other node
};

// A tag's name and attributes, up to its closing '>' (quotes respected).
struct Tag {
  std::string_view name;
  std::string_view body;  // the attributes
  bool closing = false;   // </name>
  bool empty = false;     // <name ... />
};

// Comments, CDATA sections, declarations and processing instructions end
// with their own marks; a tag with a '>' outside quotes.
size_t skip_markup(std::string_view xml, size_t at) {
  for (const auto& [open, close] : {std::pair<std::string_view, std::string_view>{"<!--", "-->"},
                                    {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}}) {
    if (xml.substr(at, open.size()) != open) continue;
    const size_t end = xml.find(close, at + open.size());
    return end == std::string_view::npos ? xml.size() : end + close.size();
  }
  return at;
}

// The tag at `at` (a '<' that opens no other markup); `at` moves past it.
Tag read_tag(std::string_view xml, size_t& at) {
  Tag tag;
  size_t i = at + 1;
  tag.closing = i < xml.size() && xml[i] == '/';
  if (tag.closing) ++i;
  const size_t name_at = i;
  while (i < xml.size() && !std::isspace(static_cast<unsigned char>(xml[i])) && xml[i] != '>' && xml[i] != '/') ++i;
  tag.name = xml.substr(name_at, i - name_at);
  const size_t body_at = i;
  char quote = 0;
  for (; i < xml.size() && (quote != 0 || xml[i] != '>'); ++i) {
    if (quote == 0 && (xml[i] == '"' || xml[i] == '\'')) quote = xml[i];
    else if (quote == xml[i]) quote = 0;
  }
  tag.body = xml.substr(body_at, i - body_at);
  tag.empty = !tag.body.empty() && tag.body.back() == '/';
  at = std::min(i + 1, xml.size());
  return tag;
}

// The value of attribute `name` in a tag's body, empty when it has none.
std::string_view attribute(std::string_view body, std::string_view name) {
  for (size_t at = body.find(name); at != std::string_view::npos; at = body.find(name, at + 1)) {
    const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(body[at - 1]));
    size_t i = at + name.size();
    while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
    if (!starts || i >= body.size() || body[i] != '=') continue;
    ++i;
    while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
    if (i >= body.size() || (body[i] != '"' && body[i] != '\'')) continue;
    const size_t end = body.find(body[i], i + 1);
    return end == std::string_view::npos ? std::string_view() : body.substr(i + 1, end - i - 1);
  }
  return {};
}

// Every node of the document, and the node each id or name stands for (an
// id as the reader's library keeps it, the last of that id; a name where no
// id matches, the first).
class Scan {
 public:
  explicit Scan(std::string_view xml);
  std::vector<Node> nodes;
  std::map<std::string, size_t, std::less<>> by_id, by_name;

 private:
  void open_node(const Tag& tag);
  std::vector<size_t> open_;  // the nodes the scan is inside
  int libraries_ = 0;         // <library_nodes> open
};

Scan::Scan(std::string_view xml) {
  for (size_t at = xml.find('<'); at < xml.size(); at = xml.find('<', at)) {
    const size_t past = skip_markup(xml, at);
    if (past != at) {
      at = past;
      continue;
    }
    const Tag tag = read_tag(xml, at);
    if (tag.name == "library_nodes" && !tag.empty) libraries_ += tag.closing ? -1 : 1;
    else if (tag.name == "node" && tag.closing && !open_.empty()) open_.pop_back();
    else if (tag.name == "node" && !tag.closing) open_node(tag);
    else if (tag.name == "instance_node" && !tag.closing && !open_.empty()) {
      const std::string_view url = attribute(tag.body, "url");
      nodes[open_.back()].instances.emplace_back(url.substr(url.empty() || url[0] != '#' ? 0 : 1));
    }
  }
}

void Scan::open_node(const Tag& tag) {
  const size_t index = nodes.size();
  nodes.push_back({{}, {}, libraries_ > 0, open_.empty()});
  if (!open_.empty()) nodes[open_.back()].children.push_back(index);
  if (const std::string_view id = attribute(tag.body, "id"); !id.empty()) by_id[std::string(id)] = index;
  by_name.emplace(std::string(attribute(tag.body, "name")), index);
  if (!tag.empty) open_.push_back(index);
}

// The nodes each node becomes, itself and every copy under it, counted
// once a node (memoised) and no further than just past the limit.
class Expansion {
 public:
  explicit Expansion(const Scan& scan) : scan_(scan), counts_(scan.nodes.size(), kUncounted) {}
  // Nothing when a node instances itself, through any chain of others.
  std::optional<uint64_t> of(size_t root);

 private:
  static constexpr uint64_t kUncounted = UINT64_MAX, kCounting = UINT64_MAX - 1;
  std::vector<size_t> parts(size_t node) const;

  const Scan& scan_;
  std::vector<uint64_t> counts_;
};

std::vector<size_t> Expansion::parts(size_t node) const {
  std::vector<size_t> out = scan_.nodes[node].children;
  for (const std::string& name : scan_.nodes[node].instances) {
    if (name.empty()) continue;
    if (auto it = scan_.by_id.find(name); it != scan_.by_id.end()) out.push_back(it->second);
    else if (auto named = scan_.by_name.find(name); named != scan_.by_name.end()) out.push_back(named->second);
  }  // a name found nowhere is left out, as the reader leaves it
  return out;
}

// Depth first without recursion: the nesting is the file's to choose.
std::optional<uint64_t> Expansion::of(size_t root) {
  std::vector<std::pair<size_t, bool>> pending{{root, false}};  // a node, and whether its parts are counted
  while (!pending.empty()) {
    auto [node, counted] = pending.back();
    pending.pop_back();
    if (counted) {
      uint64_t sum = 1;
      for (size_t part : parts(node)) sum = std::min<uint64_t>(sum + counts_[part], kMostExpandedNodes + 1);
      counts_[node] = sum;
      continue;
    }
    if (counts_[node] == kCounting) return std::nullopt;
    if (counts_[node] != kUncounted) continue;
    counts_[node] = kCounting;
    pending.push_back({node, true});
    for (size_t part : parts(node)) {
      if (counts_[part] == kCounting) return std::nullopt;
      if (counts_[part] == kUncounted) pending.push_back({part, false});
    }
  }
  return counts_[root];
}

// Its root element, after the XML declaration and whatever comments precede it.
bool is_collada(std::string_view xml) {
  std::string head(xml.substr(0, 65536));
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head.find("<collada") != std::string::npos;
}

}  // namespace

std::optional<std::string> check_collada_nodes(std::string_view xml) {
  if (!is_collada(xml)) return std::nullopt;
  const Scan scan(xml);
  Expansion expansion(scan);
  uint64_t total = 0;
  for (size_t n = 0; n < scan.nodes.size(); ++n) {
    if (!scan.nodes[n].top || scan.nodes[n].in_library) continue;
    const std::optional<uint64_t> count = expansion.of(n);
    if (!count) return std::string("its nodes instance themselves in a loop; the file is damaged");
    total = std::min<uint64_t>(total + *count, kMostExpandedNodes + 1);
  }
  if (total <= kMostExpandedNodes) return std::nullopt;
  return "its instanced nodes make more than " + std::to_string(kMostExpandedNodes) +
         " nodes; the file may be damaged";
}

}  // namespace convert
