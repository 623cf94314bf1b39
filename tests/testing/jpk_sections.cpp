/*
 * Puts tables into a temporary ledger directory, opens them through a connected data module and
 * reads back the XML written from them. A test stores its files with Write before it calls Tables,
 * then writes through the TXML that Document hands to `body`. Children and Elements take the
 * loaded document apart.
 */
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
  // This body runs before the members are destroyed, so the module disconnects while `dir` still
  // exists.
  module.mdConnect.Disconnect();
}

void SectionLedger::Write(const std::string& name, tools::DbfWriter& table) {
  dir.WriteFile(name + ".dbf", table.Finish());
}

TUniTable& SectionLedger::Open(TUniTable& table, const std::u16string& orderColumn) {
  // Closed first, so that a table left open by an earlier call is opened again with the new order.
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
  // mdSpis is part of the result even when its file is missing and it was not opened here.
  return {module.mdNagl, module.mdPodm1, module.mdInfo, module.mdSpis, module.mdWiersz};
}

std::unique_ptr<pugi::xml_document> SectionLedger::Document(const std::function<void(TXML&)>& body,
                                                            const std::u16string& rootAttributes) {
  SectionDocument doc(rootAttributes, out.path());
  body(doc.writer());
  doc.Save();
  return doc.Take();
}

std::vector<std::pair<std::string, std::string>> Children(pugi::xml_node node) {
  std::vector<std::pair<std::string, std::string>> children;
  for (pugi::xml_node child : node.children()) {
    // Comments and other nodes that are no elements are left out; an element that holds only
    // elements comes with an empty text.
    if (child.type() == pugi::node_element) children.emplace_back(child.name(), child.text().get());
  }
  return children;
}

std::vector<pugi::xml_node> Elements(pugi::xml_node parent, const char* name) {
  std::vector<pugi::xml_node> found;
  for (pugi::xml_node child : parent.children(name)) found.push_back(child);
  return found;
}

}  // namespace ledgerix::testing_support
