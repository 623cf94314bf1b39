#pragma once

// A document loaded into memory by TXML::Odczyt, with the walk of TXML's reading calls: the open
// nodes, outermost first, the last of them the current node. The parser behind it is linked only
// into the programs that load documents.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ledgerix {

// The line end of every saved document.
inline constexpr std::string_view kLineEnd = "\r\n";

// Names are UTF-8. A node's name is the qualified name of an element, the target of a processing
// instruction, the name of the document type, and "#text", "#cdata-section" and "#comment" for
// the nodes that have no name; an empty name matches every node where the calls say so.
class LoadedDocument {
 public:
  virtual ~LoadedDocument() = default;

  // The number of open nodes.
  virtual std::size_t OpenNodes() const = 0;
  // Opens the first child node named `name` of the current node (of the document when none is
  // open). False, changing nothing, when there is none.
  virtual bool EnterChild(std::string_view name) = 0;
  // Replaces the current node with its next sibling named `name` (any when empty). False,
  // changing nothing, when there is none.
  virtual bool EnterNext(std::string_view name) = 0;
  // Closes the current node; needs one open.
  virtual void Leave() = 0;
  // The number of child nodes of the current node named `name` (any when empty); needs one open.
  virtual std::int32_t CountChildren(std::string_view name) const = 0;
  // The text of the current node, which needs to be open: its own for a text node, none for a
  // node without children, that of its only child when that is a text; nothing otherwise.
  virtual std::optional<std::string> Text() const = 0;
  // The value of the attribute `name` of the current node, which needs to be open; empty when it
  // has none.
  virtual std::string Attribute(std::string_view name) const = 0;

  // Whether an open node declares the namespace prefix `prefix`.
  virtual bool Declares(std::u16string_view prefix) const = 0;
  // Whether the document has a root element.
  virtual bool HasRootElement() const = 0;
  // Appends an element with the attributes of the list `attributes` and the text `text` (none
  // when empty) under the current node (the document when none is open), and opens it when
  // `enter`. The names and values have passed the writer's checks.
  virtual void Append(std::u16string_view name, std::u16string_view text,
                      std::u16string_view attributes, bool enter) = 0;
  // Appends every node but the declaration in the layout of the streaming writer.
  virtual void Write(std::string& out) const = 0;
};

}  // namespace ledgerix
