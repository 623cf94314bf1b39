/*
 * Builds a JPK document with the real writer, saves it and reads it back with pugixml, so that
 * tests look at what reached the file. The constructor opens the root, the test adds content
 * through the writer, and Save must come before Take, which hands over the parsed document. Tree
 * and ChildNames then turn the nodes into text for comparing.
 */
#include "testing/section_document.h"

#include <stdexcept>

#include "base/unicode.h"
#include "platform/files.h"

namespace ledgerix::testing_support {

// Each attribute is written as name^value, with "|" between attributes. A variant other than 1 or
// 3 gets the namespaces of variant 2.
std::u16string JpkRootAttributes(int variant) {
  if (variant == 3) {
    return u"xmlns:etd^http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/DefinicjeTypy/"
           u"|xmlns^http://jpk.mf.gov.pl/wzor/2024/10/30/10302/";
  }
  return std::u16string(u"xmlns:xsi^http://www.w3.org/2001/XMLSchema-instance") +
         u"|xmlns:etd^http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/"
         u"|xmlns:kck^http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2013/05/23/eD/"
         u"KodyCECHKRAJOW/" +
         (variant == 1 ? u"|xmlns^http://jpk.mf.gov.pl/wzor/2016/03/09/03096/"
                       : u"|xmlns^http://jpk.mf.gov.pl/wzor/2016/10/26/10262/");
}

SectionDocument::SectionDocument(int variant) : SectionDocument(JpkRootAttributes(variant), {}) {}

// An empty directory selects the temporary one. dir_ is declared before directory_, so its path
// exists by the time it is read here.
SectionDocument::SectionDocument(const std::u16string& rootAttributes,
                                 const std::filesystem::path& directory)
    : directory_(directory.empty() ? dir_.path() : directory) {
  const std::u16string text = PathText(directory_) + platform::PathSeparator();
  xml_ = std::make_unique<TXML>(u"doc.xml", text, u"1.0", u"UTF-8", text + u"LEDGERIX.rap");
  xml_->AddNode(u"JPK", rootAttributes);
}

// The returned root is a handle into doc_, so it is no longer valid after another Save, which
// loads doc_ afresh.
pugi::xml_node SectionDocument::Save() {
  if (!xml_->Zapisz()) throw std::runtime_error("the document was not saved");
  const pugi::xml_parse_result parsed = doc_.load_file(file().c_str());
  if (!parsed) throw std::runtime_error(std::string("saved document: ") + parsed.description());
  return doc_.document_element();
}

namespace {

void AppendTree(pugi::xml_node node, int depth, std::string& out) {
  out.append(2 * depth, ' ');
  out += node.name();
  for (pugi::xml_attribute a : node.attributes()) {
    out += std::string(" @") + a.name() + "=\"" + a.value() + "\"";
  }
  bool hasChildren = false;
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_element) hasChildren = true;
  }
  // Text is printed only for an element without child elements: K_1 holding 5 at depth 1 gives two
  // blanks and K_1 = "5". An empty element gets its name and attributes alone.
  if (!hasChildren && node.first_child()) out += std::string(" = \"") + node.text().get() + "\"";
  out += "\n";
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) AppendTree(child, depth + 1, out);
  }
}

}  // namespace

std::string Tree(pugi::xml_node node) {
  std::string out;
  if (node) AppendTree(node, 0, out);
  return out;
}

// Keeps document order and repeated names; text nodes are passed over.
std::string ChildNames(pugi::xml_node node) {
  std::string out;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    if (!out.empty()) out += ' ';
    out += child.name();
  }
  return out;
}

}  // namespace ledgerix::testing_support
