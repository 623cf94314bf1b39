#include "xml/row_names.h"

namespace ledgerix {

namespace {

constexpr std::string_view kXmlPrefix = "xml";
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where a name that begins at `at` ends in a tag whose ">" is at `end`.
std::size_t NameEnd(std::string_view tag, std::size_t at, std::size_t end) {
  while (at < end && !IsSpace(tag[at]) && tag[at] != '/' && tag[at] != '=') ++at;
  return at;
}

// The element's name in a start tag "<name ...>".
std::string_view TagName(std::string_view tag) {
  if (tag.size() < 3 || tag.front() != '<' || tag.back() != '>') return {};
  return tag.substr(1, NameEnd(tag, 1, tag.size() - 1) - 1);
}

// The namespaces a start tag binds, each by its prefix ("" for the default namespace), the
// name as the parser gives it (white space in an attribute value read as one space each). False
// when the bytes do not tell: a reference in a namespace name, a tag that is not well-formed.
bool Bindings(std::string_view tag, std::vector<std::pair<std::string_view, std::string>>& out) {
  out.clear();
  const std::string_view name = TagName(tag);
  if (name.empty()) return false;
  const std::size_t end = tag.size() - 1;  // the ">"
  std::size_t i = 1 + name.size();
  for (;;) {
    const std::size_t before = i;
    while (i < end && IsSpace(tag[i])) ++i;
    if (i == end || (tag[i] == '/' && i + 1 == end)) return true;
    if (i == before) return false;  // attributes are parted by white space
    const std::size_t nameEnd = NameEnd(tag, i, end);
    const std::string_view attribute = tag.substr(i, nameEnd - i);
    i = nameEnd;
    while (i < end && IsSpace(tag[i])) ++i;
    if (attribute.empty() || i == end || tag[i] != '=') return false;
    ++i;
    while (i < end && IsSpace(tag[i])) ++i;
    if (i == end || (tag[i] != '"' && tag[i] != '\'')) return false;
    const std::size_t close = tag.find(tag[i], i + 1);
    if (close == std::string_view::npos || close >= end) return false;
    const std::string_view raw = tag.substr(i + 1, close - i - 1);
    i = close + 1;
    std::string_view prefix;
    if (attribute.starts_with("xmlns:")) {
      prefix = attribute.substr(6);
      if (prefix.empty() || raw.empty()) return false;
    } else if (attribute != "xmlns") {
      continue;
    }
    if (raw.find_first_of("&<") != std::string_view::npos) return false;
    std::string value;
    value.reserve(raw.size());
    for (std::size_t k = 0; k < raw.size(); ++k) {
      if (raw[k] == '\r' && k + 1 < raw.size() && raw[k + 1] == '\n') continue;  // one line end
      value += IsSpace(raw[k]) ? ' ' : raw[k];
    }
    out.emplace_back(prefix, std::move(value));
  }
}

// The prefix and the local name of a qualified name; false for more than one colon or an
// empty part.
bool SplitName(std::string_view name, std::string_view& prefix, std::string_view& local) {
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) {
    prefix = {};
    local = name;
    return !name.empty();
  }
  prefix = name.substr(0, colon);
  local = name.substr(colon + 1);
  return !prefix.empty() && !local.empty() && local.find(':') == std::string_view::npos;
}

// The namespace `prefix` names: bound in `inner` (the latest binding first), else in `outer`;
// false when none binds it. The default namespace is none until bound.
template <class Inner, class Outer>
bool Resolve(std::string_view prefix, const Inner& inner, const Outer& outer,
             std::string_view& nameSpace) {
  if (prefix == kXmlPrefix) {
    nameSpace = kXmlNamespace;
    return true;
  }
  for (auto it = inner.rbegin(); it != inner.rend(); ++it) {
    if (it->first == prefix) {
      nameSpace = it->second;
      return true;
    }
  }
  for (auto it = outer.rbegin(); it != outer.rend(); ++it) {
    if (it->first == prefix) {
      nameSpace = it->second;
      return true;
    }
  }
  nameSpace = {};
  return prefix.empty();
}

}  // namespace

bool RowTags::Root(std::string_view tag) {
  bindings_.clear();
  rootNamespace_.clear();
  std::string_view prefix, local;
  if (!SplitName(TagName(tag), prefix, local) || !Bindings(tag, scratch_)) return false;
  for (auto& [bound, name] : scratch_) bindings_.emplace_back(std::string(bound), std::move(name));
  scratch_.clear();
  std::string_view nameSpace;
  const std::vector<std::pair<std::string, std::string>> none;
  if (!Resolve(prefix, bindings_, none, nameSpace)) return false;
  rootNamespace_.assign(nameSpace);
  return true;
}

RowTags::Kind RowTags::Child(std::string_view tag) {
  std::string_view prefix, local;
  if (!SplitName(TagName(tag), prefix, local)) return Kind::kUnknown;
  // Only a row's name needs its namespace told.
  if (local != RowElementOf(rootNamespace_)) return Kind::kOther;
  if (!Bindings(tag, scratch_)) return Kind::kUnknown;
  std::string_view nameSpace;
  const bool bound = Resolve(prefix, scratch_, bindings_, nameSpace);
  const bool row = bound && IsRow(local, nameSpace, rootNamespace_);
  scratch_.clear();
  if (!bound) return Kind::kUnknown;
  return row ? Kind::kRow : Kind::kOther;
}

}  // namespace ledgerix
