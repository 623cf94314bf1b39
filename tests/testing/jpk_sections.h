#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/data_module.h"
#include "dbf_writer.h"
#include "kpir/sections.h"
#include "testing/polish_bytes.h"
#include "testing/section_document.h"
#include "testing/temp_dir.h"
#include "xml/document.h"

namespace ledgerix::testing_support {

// A ledger directory of tables written by a test, with a data module connected to it, as the
// report run has them when the document sections are written.
class SectionLedger {
 public:
  SectionLedger();
  ~SectionLedger();
  SectionLedger(const SectionLedger&) = delete;
  SectionLedger& operator=(const SectionLedger&) = delete;

  // Stores the table as name + ".dbf" in the ledger directory.
  void Write(const std::string& name, tools::DbfWriter& table);
  // Opens one of the module's tables in the order of the column, as the report run does.
  TUniTable& Open(TUniTable& table, const std::u16string& orderColumn);

  // Opens every table of the module that the sections read, each in the order the report run
  // gives it: KPNAGL by "DWYTW", KPPODM1 by "NAZWA", KPINFO and KPSPIS by "LP", KPWIERSZ by
  // "K1". KPSPIS is opened only when the ledger has one.
  TTabeleKPIR Tables();

  // Writes a document whose root "JPK", with the attribute list given, holds what `body`
  // writes, saves it and loads it back.
  std::unique_ptr<pugi::xml_document> Document(const std::function<void(TXML&)>& body,
                                               const std::u16string& rootAttributes = u"");
  // The file that Document saves.
  std::filesystem::path DocumentFile() const { return out / "doc.xml"; }

  TempDir dir, out;
  Tfmdm module;
};

// The name and text of each child element, in document order.
std::vector<std::pair<std::string, std::string>> Children(pugi::xml_node node);
// The children of `parent` named `name`.
std::vector<pugi::xml_node> Elements(pugi::xml_node parent, const char* name);

}  // namespace ledgerix::testing_support
