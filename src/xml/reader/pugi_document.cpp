/*
 * Keeps a parsed XML document as a pugixml tree and walks it through a stack of node handles,
 * whose last entry is the current node. Entering, moving to a sibling and leaving change only that
 * stack, while Append changes the tree itself. Write goes through the whole tree from the top,
 * whatever is open, and lays it out with two spaces per level unless added whitespace would alter
 * text. The handles point into the tree, so the document object owns both.
 */
#include "xml/reader/pugi_document.h"

#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/unicode.h"
#include "xml/attribute_list.h"
#include "xml/xml_text.h"

namespace ledgerix {

namespace {

// Comments, processing instructions, the declaration and the document type are nodes like the
// elements; text that is only whitespace between elements is not kept.
constexpr unsigned kParseOptions = pugi::parse_full;

// A node's name as LoadedDocument gives it.
std::string NodeName(const pugi::xml_node& node) {
  switch (node.type()) {
    case pugi::node_pcdata:
      return "#text";
    case pugi::node_cdata:
      return "#cdata-section";
    case pugi::node_comment:
      return "#comment";
    case pugi::node_doctype: {
      // The value holds everything after the keyword, so `note SYSTEM "n.dtd"` gives "note" and
      // `note[...]` does too. With no delimiter the whole value is the name.
      const std::string_view value = node.value();
      return std::string(value.substr(0, value.find_first_of(" \t\r\n[")));
    }
    default:
      return node.name();
  }
}

bool Named(const pugi::xml_node& node, std::string_view name) {
  // The wildcard takes in comments and processing instructions, not just elements.
  return name.empty() || NodeName(node) == name;
}

bool IsText(const pugi::xml_node& node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

class PugiDocument final : public LoadedDocument {
 public:
  explicit PugiDocument(std::unique_ptr<pugi::xml_document> doc) : doc_(std::move(doc)) {}

  std::size_t OpenNodes() const override { return nodes_.size(); }

  bool EnterChild(std::string_view name) override {
    for (pugi::xml_node child = Current().first_child(); child; child = child.next_sibling()) {
      // Compares directly instead of through Named, so an empty name is no wildcard here.
      if (NodeName(child) != name) continue;
      nodes_.push_back(child);
      return true;
    }
    return false;
  }

  bool EnterNext(std::string_view name) override {
    for (pugi::xml_node node = nodes_.back().next_sibling(); node; node = node.next_sibling()) {
      if (!Named(node, name)) continue;
      // Replaces the top of the stack, so the number of open nodes stays the same. The search only
      // runs forward, from the sibling after the current node.
      nodes_.back() = node;
      return true;
    }
    return false;
  }

  // An empty stack must be ruled out by the caller, as TXML does with OpenNodes.
  void Leave() override { nodes_.pop_back(); }

  std::int32_t CountChildren(std::string_view name) const override {
    std::int32_t count = 0;
    for (const pugi::xml_node child : nodes_.back().children()) {
      if (Named(child, name)) ++count;
    }
    return count;
  }

  std::optional<std::string> Text() const override {
    const pugi::xml_node node = nodes_.back();
    // A text node answers with its own value. An element "a" holding just "x" gives "x", a
    // childless one gives an empty string, and one holding "x" and a comment gives nothing.
    if (IsText(node)) return node.value();
    const pugi::xml_node first = node.first_child();
    if (!first) return std::string();
    if (first.next_sibling() || !IsText(first)) return std::nullopt;
    return first.value();
  }

  std::string Attribute(std::string_view name) const override {
    // pugixml answers a missing attribute with an empty string, so absent and empty look alike.
    return nodes_.back().attribute(std::string(name).c_str()).value();
  }

  bool Declares(std::u16string_view prefix) const override {
    std::string attribute = "xmlns:";
    AppendUtf8(attribute, prefix);
    // The order of the search does not matter, since only the existence of a declaration is asked
    // for.
    for (const pugi::xml_node& node : nodes_) {
      if (node.attribute(attribute.c_str())) return true;
    }
    return false;
  }

  bool HasRootElement() const override { return bool(doc_->document_element()); }

  void Append(std::u16string_view name, std::u16string_view text, std::u16string_view attributes,
              bool enter) override {
    // pugixml returns a null handle when the parent cannot hold children, for example when a text
    // or comment node is current.
    pugi::xml_node node = Current().append_child(Utf16ToUtf8(name).c_str());
    if (!node) {
      std::u16string message = u"Element ";
      message += Quoted(name);
      message += u" cannot be added under a node that is no element";
      throw Error(std::move(message));
    }
    ForEachAttribute(attributes, [&](std::u16string_view attribute, std::u16string_view value) {
      node.append_attribute(Utf16ToUtf8(attribute).c_str()).set_value(Utf16ToUtf8(value).c_str());
    });
    // No node is made for empty text, so the element stays childless and is written in the short
    // form.
    if (!text.empty()) node.append_child(pugi::node_pcdata).set_value(Utf16ToUtf8(text).c_str());
    if (enter) nodes_.push_back(node);
  }

  void Write(std::string& out) const override {
    for (const pugi::xml_node& node : doc_->children()) {
      // The caller has already put its own declaration at the start of `out`; writing the loaded
      // one too would give two.
      if (node.type() != pugi::node_declaration) WriteNode(out, node, 0, false);
    }
  }

 private:
  // With nothing open the document itself is the parent, which is how top-level nodes are found
  // and a root is added.
  pugi::xml_node Current() const { return nodes_.empty() ? pugi::xml_node(*doc_) : nodes_.back(); }

  // Writes a node at `depth` on lines of its own, or `inLine` within the line of its parent. An
  // element holding both text and other nodes is written on one line, since whitespace added
  // there would become text.
  static void WriteNode(std::string& out, const pugi::xml_node node, std::size_t depth,
                        bool inLine) {
    // Appends its three parts as they stand, without escaping, which suits comments, instructions
    // and the document type.
    auto markup = [&out](const char* a, const char* b, const char* c) {
      out += a;
      out += b;
      out += c;
    };
    if (!inLine) out.append(2 * depth, ' ');
    switch (node.type()) {
      case pugi::node_element: {
        const std::u16string name = Utf8ToUtf16(node.name());
        out += '<';
        out += node.name();
        for (const pugi::xml_attribute& attribute : node.attributes()) {
          AppendAttribute(out, name, Utf8ToUtf16(attribute.name()), Utf8ToUtf16(attribute.value()));
        }
        bool text = false;
        bool other = false;
        // Sets one of the two flags for each child; together they choose the layout below.
        for (const pugi::xml_node& child : node.children()) (IsText(child) ? text : other) = true;
        if (!text && !other) {
          out += "/>";
        } else {
          out += '>';
          if (!other) {
            for (const pugi::xml_node& child : node.children()) {
              // CDATA passes through here like other text, so it is not written back as a CDATA
              // section.
              AppendText(out, name, Utf8ToUtf16(child.value()));
            }
          } else if (text || inLine) {
            // Being in line is inherited: below an element with mixed content even elements
            // without text get no breaks, since whitespace there would lie inside the mixed text.
            for (const pugi::xml_node& child : node.children()) WriteNode(out, child, 0, true);
          } else {
            // Only non-text children here, so line breaks and indentation do not join any text.
            out += kLineEnd;
            for (const pugi::xml_node& child : node.children()) {
              WriteNode(out, child, depth + 1, false);
            }
            out.append(2 * depth, ' ');
          }
          out += "</";
          out += node.name();
          out += '>';
        }
        break;
      }
      case pugi::node_pcdata:
      case pugi::node_cdata:
        // Reached for text beside other nodes; an element holding text alone writes it in its own
        // branch.
        AppendText(out, Utf8ToUtf16(node.parent().name()), Utf8ToUtf16(node.value()));
        break;
      case pugi::node_comment:
        markup("<!--", node.value(), "-->");
        break;
      case pugi::node_pi:
        out += "<?";
        // The space separates target from data and is left out when there is no data.
        markup(node.name(), *node.value() != '\0' ? " " : "", node.value());
        out += "?>";
        break;
      case pugi::node_doctype:
        markup("<!DOCTYPE ", node.value(), ">");
        break;
      default:
        break;
    }
    if (!inLine) out += kLineEnd;
  }

  std::unique_ptr<pugi::xml_document> doc_;
  std::vector<pugi::xml_node> nodes_;  // the open nodes, outermost first
};

}  // namespace

// Throws before any document object is returned, so TXML::Odczyt still has its previous state
// after a parse error.
std::unique_ptr<LoadedDocument> ParseDocument(std::string_view bytes, std::u16string_view path) {
  auto doc = std::make_unique<pugi::xml_document>();
  // load_buffer parses a copy of its own, so the caller's bytes need not outlive this call.
  const pugi::xml_parse_result parsed = doc->load_buffer(bytes.data(), bytes.size(), kParseOptions);
  if (!parsed) {
    std::u16string message = u"Cannot parse ";
    message += path;
    message += u" at byte ";
    message += Utf8ToUtf16(std::to_string(parsed.offset));
    message += u": ";
    message += Utf8ToUtf16(parsed.description());
    throw Error(std::move(message));
  }
  return std::make_unique<PugiDocument>(std::move(doc));
}

}  // namespace ledgerix
