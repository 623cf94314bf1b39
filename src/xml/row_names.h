#pragma once

// What a row of the ledger is, for every part that follows a document: those that follow the
// parser's events (local names and namespace names) and the schema check's scan of the bytes
// alike, so that all of them count the same rows.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ledgerix {

// The ledger's rows: the run of these children of the root, each numbered by its "K_1".
inline constexpr std::string_view kRowElement = "PKPIRWiersz";
inline constexpr std::string_view kRowNumberElement = "K_1";
// The rows of the revenue record (JPK_EWP(4)), numbered alike, in a root of this namespace (its
// path: the host is the build's).
inline constexpr std::string_view kEwpRowElement = "EWPWiersz";
inline constexpr std::string_view kEwpNamespacePath = "/wzor/2024/10/30/10301/";

// The name of the rows of a document whose root is in `rootNamespace`.
inline std::string_view RowElementOf(std::string_view rootNamespace) {
  const bool ewp =
      rootNamespace.size() >= kEwpNamespacePath.size() &&
      rootNamespace.substr(rootNamespace.size() - kEwpNamespacePath.size()) == kEwpNamespacePath;
  return ewp ? kEwpRowElement : kRowElement;
}

// A row is a child of the root named as the rows of its structure are ("PKPIRWiersz" in a
// ledger) in the root's own namespace, however the namespace is written: as the default one or
// under any prefix bound to it. An element of that name in another namespace is no row.
inline bool IsRow(std::string_view localName, std::string_view nameSpace,
                  std::string_view rootNamespace) {
  return localName == RowElementOf(rootNamespace) && nameSpace == rootNamespace;
}

// Tells rows as the parser's events come.
class RowNames {
 public:
  // An element begins; `depth` counts it among the elements open (1: the root). Whether it is
  // a row.
  bool Begins(std::size_t depth, std::string_view localName, std::string_view nameSpace) {
    if (depth == 1) rootNamespace_.assign(nameSpace);
    return depth == 2 && IsRow(localName, nameSpace, rootNamespace_);
  }

 private:
  std::string rootNamespace_;
};

// Tells rows from the bytes of start tags, for a scan of the markup that resolves no names of
// its own: the root's tag gives the namespaces bound for the whole document, a child's tag its
// own name and any namespaces it binds itself.
class RowTags {
 public:
  enum class Kind { kRow, kOther, kUnknown };

  // The root's start tag, from "<" to ">": false when its names cannot be told from its bytes
  // (a reference in a namespace name, a prefix never bound, a tag that is not well-formed).
  bool Root(std::string_view tag);
  // A child's start tag, from "<" to ">"; kUnknown when its names cannot be told from its bytes.
  Kind Child(std::string_view tag);

 private:
  std::string rootNamespace_;
  // The root's bindings: prefix ("" for the default namespace), namespace name.
  std::vector<std::pair<std::string, std::string>> bindings_;
  std::vector<std::pair<std::string_view, std::string>> scratch_;  // a child's own bindings
};

}  // namespace ledgerix
