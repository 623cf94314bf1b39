#include <string>
#include <string_view>

#include "base/error.h"
#include "base/unicode.h"
#include "platform/files.h"
#include "xml/document.h"
#include "xml/reader_state.h"

namespace ledgerix {

namespace {

// Comments, processing instructions, the declaration and the document type are nodes like the
// elements; text that is only whitespace between elements is not kept.
constexpr unsigned kParseOptions = pugi::parse_full;

// A node's name as the document model gives it: the qualified name of an element, the target of
// a processing instruction ("xml" for the declaration), and "#text", "#cdata-section" and
// "#comment" for the nodes that have no name.
std::string NodeName(const pugi::xml_node& node) {
  switch (node.type()) {
    case pugi::node_pcdata:
      return "#text";
    case pugi::node_cdata:
      return "#cdata-section";
    case pugi::node_comment:
      return "#comment";
    case pugi::node_doctype: {
      const std::string_view value = node.value();
      return std::string(value.substr(0, value.find_first_of(" \t\r\n[")));
    }
    default:
      return node.name();
  }
}

bool Named(const pugi::xml_node& node, const std::string& name) {
  return name.empty() || NodeName(node) == name;
}

[[noreturn]] void NoOpenElement(const char16_t* operation) {
  throw Error(std::u16string(operation) + u": no element is open (list index out of bounds)");
}

std::u16string Text(const char* utf8) {
  return Utf8ToUtf16(utf8);
}

}  // namespace

TXML::Reader& TXML::reader() {
  if (tryb_ == Tryb::Zapis)
    throw Error(u"A document being written cannot be read: " + Sciezka + Plik);
  if (!reader_) reader_ = std::make_unique<Reader>();
  return *reader_;
}

void TXML::PopReader() {
  Reader& r = reader();
  if (r.nodes.empty()) NoOpenElement(u"ParentNode");
  r.nodes.pop_back();
  r.positions.pop_back();
}

bool TXML::Odczyt() {
  const std::u16string path = Sciezka + Plik;
  if (!platform::FileExists(path)) return false;
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) throw Error(u"Cannot read " + path);
  auto doc = std::make_unique<pugi::xml_document>();
  const pugi::xml_parse_result parsed = doc->load_buffer(bytes.data(), bytes.size(), kParseOptions);
  if (!parsed) {
    throw Error(u"Cannot parse " + path + u" at byte " +
                Utf8ToUtf16(std::to_string(parsed.offset)) + u": " + Text(parsed.description()));
  }
  // A document being written is given up, and the open nodes belonged to the one replaced.
  DiscardWriting();
  tryb_ = Tryb::Odczyt;
  Reader& r = reader();
  r.nodes.clear();
  r.positions.clear();
  r.doc = std::move(doc);
  return true;
}

bool TXML::ChildNode(std::u16string_view Nazwa) {
  Reader& r = reader();
  const pugi::xml_node parent = r.nodes.empty() ? pugi::xml_node(*r.doc) : r.nodes.back();
  const std::string name = Utf16ToUtf8(Nazwa);
  std::int64_t position = 0;
  for (pugi::xml_node child = parent.first_child(); child;
       child = child.next_sibling(), ++position) {
    if (NodeName(child) != name) continue;
    if (!r.positions.empty()) r.positions.back() = position;
    r.nodes.push_back(child);
    r.positions.push_back(-1);
    return true;
  }
  return false;
}

bool TXML::NextNode(std::u16string_view Nazwa) {
  Reader& r = reader();
  if (r.nodes.size() < 2) NoOpenElement(u"NextNode");
  const std::string name = Utf16ToUtf8(Nazwa);
  // The current node stands at its parent's position, so the walk starts right after it.
  std::int64_t position = r.positions[r.positions.size() - 2] + 1;
  for (pugi::xml_node node = r.nodes.back().next_sibling(); node;
       node = node.next_sibling(), ++position) {
    if (!Named(node, name)) continue;
    r.positions[r.positions.size() - 2] = position;
    r.nodes.back() = node;
    r.positions.back() = -1;
    return true;
  }
  return false;
}

std::int32_t TXML::NodeCount(std::u16string_view Nazwa) {
  Reader& r = reader();
  if (r.nodes.empty()) NoOpenElement(u"NodeCount");
  const std::string name = Utf16ToUtf8(Nazwa);
  std::int32_t count = 0;
  for (const pugi::xml_node child : r.nodes.back().children()) {
    if (Named(child, name)) ++count;
  }
  return count;
}

bool TXML::WartPola(std::u16string_view Nazwa, std::u16string& wartosc, bool Wymagane) {
  wartosc.clear();
  if (!ChildNode(Nazwa)) return !Wymagane;
  const pugi::xml_node node = reader_->nodes.back();
  PopReader();
  const pugi::xml_node_type type = node.type();
  if (type == pugi::node_pcdata || type == pugi::node_cdata) {
    wartosc = Text(node.value());
    return true;
  }
  const pugi::xml_node first = node.first_child();
  if (!first) return true;
  const bool singleText = !first.next_sibling() &&
                          (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata);
  if (!singleText) {
    throw Error(u"Element \"" + std::u16string(Nazwa) + u"\" does not hold a single text");
  }
  wartosc = Text(first.value());
  return true;
}

bool TXML::ArgumentyWezla(std::u16string_view Nazwa, std::span<const std::u16string> NazwyArg,
                          std::span<std::u16string> WartosciArg, bool Wymagany) {
  if (WartosciArg.size() < NazwyArg.size()) {
    throw Error(u"ArgumentyWezla: fewer places for values than attribute names");
  }
  if (!ChildNode(Nazwa)) return !Wymagany;
  const pugi::xml_node node = reader_->nodes.back();
  for (std::size_t k = 0; k < NazwyArg.size(); ++k) {
    WartosciArg[k] = Text(node.attribute(Utf16ToUtf8(NazwyArg[k]).c_str()).value());
  }
  PopReader();
  return true;
}

bool TXML::ArgumentWezla(std::u16string_view Nazwa, std::u16string_view NazwaArg,
                         std::u16string& WartoscArg, bool Wymagany) {
  if (!ChildNode(Nazwa)) return !Wymagany;
  WartoscArg = Text(reader_->nodes.back().attribute(Utf16ToUtf8(NazwaArg).c_str()).value());
  PopReader();
  return true;
}

bool TXML::ArgumentWezla(std::u16string_view NazwaArg, std::u16string& WartoscArg, bool Wymagany) {
  static_cast<void>(Wymagany);  // a missing attribute of the current node is never an error
  Reader& r = reader();
  if (r.nodes.empty()) NoOpenElement(u"ArgumentWezla");
  WartoscArg = Text(r.nodes.back().attribute(Utf16ToUtf8(NazwaArg).c_str()).value());
  return true;
}

}  // namespace ledgerix
