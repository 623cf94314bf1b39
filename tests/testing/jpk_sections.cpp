#include "testing/jpk_sections.h"

#include <filesystem>
#include <stdexcept>

#include "base/unicode.h"

namespace ledgerix::testing_support {

SectionLedger::SectionLedger() {
  module.mdConnect.Database = dir.text();
  module.mdConnect.Connect();
}

SectionLedger::~SectionLedger() {
  module.mdConnect.Disconnect();
}

void SectionLedger::Write(const std::string& name, tools::DbfWriter& table) {
  dir.WriteFile(name + ".dbf", table.Finish());
}

TUniTable& SectionLedger::Open(TUniTable& table, const std::u16string& orderColumn) {
  table.Close();
  table.IndexFieldNames = orderColumn;
  table.Open();
  return table;
}

TTabeleKPIR SectionLedger::Tables() {
  module.mdNagl.TableName = u"KPNAGL";
  module.mdPodm1.TableName = u"KPPODM1";
  Open(module.mdNagl, u"DWYTW");
  Open(module.mdPodm1, u"NAZWA");
  Open(module.mdInfo, u"LP");
  if (std::filesystem::exists(dir / "KPSPIS.dbf")) Open(module.mdSpis, u"LP");
  Open(module.mdWiersz, u"K1");
  return {module.mdNagl, module.mdPodm1, module.mdInfo, module.mdSpis, module.mdWiersz};
}

std::unique_ptr<pugi::xml_document> SectionLedger::Document(const std::function<void(TXML&)>& body,
                                                            const std::u16string& rootAttributes) {
  {
    TXML xml(u"doc.xml", out.text(), u"1.0", u"UTF-8", out.text() + u"LEDGERIX.rap");
    xml.AddNode(u"JPK", rootAttributes);
    body(xml);
    if (!xml.Zapisz()) throw std::runtime_error("the document was not saved");
  }
  auto doc = std::make_unique<pugi::xml_document>();
  const pugi::xml_parse_result parsed = doc->load_file(DocumentFile().c_str());
  if (!parsed) throw std::runtime_error(std::string("saved document: ") + parsed.description());
  return doc;
}

std::vector<std::pair<std::string, std::string>> Children(pugi::xml_node node) {
  std::vector<std::pair<std::string, std::string>> children;
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_element) children.emplace_back(child.name(), child.text().get());
  }
  return children;
}

std::vector<pugi::xml_node> Elements(pugi::xml_node parent, const char* name) {
  std::vector<pugi::xml_node> found;
  for (pugi::xml_node child : parent.children(name)) found.push_back(child);
  return found;
}

std::string PolishBytes(const std::string& utf8, int standard) {
  // Each letter with its byte in Mazovia, code page 852 and Windows-1250.
  static const struct {
    const char* letter;
    char bytes[3];
  } kLetters[] = {
      {"ą", {'\x86', '\xA5', '\xB9'}}, {"ć", {'\x8D', '\x86', '\xE6'}},
      {"ę", {'\x91', '\xA9', '\xEA'}}, {"ł", {'\x92', '\x88', '\xB3'}},
      {"ń", {'\xA4', '\xE4', '\xF1'}}, {"ó", {'\xA2', '\xA2', '\xF3'}},
      {"ś", {'\x9E', '\x98', '\x9C'}}, {"ż", {'\xA7', '\xBE', '\xBF'}},
      {"ź", {'\xA6', '\xAB', '\x9F'}}, {"Ą", {'\x8F', '\xA4', '\xA5'}},
      {"Ć", {'\x95', '\x8F', '\xC6'}}, {"Ę", {'\x90', '\xA8', '\xCA'}},
      {"Ł", {'\x9C', '\x9D', '\xA3'}}, {"Ń", {'\xA5', '\xE3', '\xD1'}},
      {"Ó", {'\xA3', '\xE0', '\xD3'}}, {"Ś", {'\x98', '\x97', '\x8C'}},
      {"Ż", {'\xA1', '\xBD', '\xAF'}}, {"Ź", {'\xA0', '\x8D', '\x8F'}},
  };
  if (standard < 1 || standard > 3) throw std::invalid_argument("standard 1 to 3");
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out.push_back(utf8[i++]);
      continue;
    }
    bool found = false;
    for (const auto& l : kLetters) {
      if (utf8.compare(i, 2, l.letter) == 0) {
        out.push_back(l.bytes[standard - 1]);
        i += 2;
        found = true;
        break;
      }
    }
    if (!found) throw std::invalid_argument("not a Polish letter: " + utf8.substr(i, 2));
  }
  return out;
}

}  // namespace ledgerix::testing_support
