#pragma once

#include <cstdint>
#include <string>

#include "app/report_base.h"

namespace ledgerix {

class DocumentRules;
class SchemaCheck;

// The report of a record: for the module "KP" the revenue-and-expense ledger (the KPIR tables of
// the data module, the JPK_PKPIR document of the ledger's form variant), for "EW" the revenue
// record of lump-sum taxpayers (its rows table, the JPK_EWP(4) document).
class TRaport_KPIR : public TRaport {
 public:
  using TRaport::TRaport;

  // Reads the form variant and opens KPINFO, KPWIERSZ and, for variants 2 and 3, KPSPIS; a
  // table that cannot be opened is logged (1203). For the revenue record: checks that the
  // variant, when given, is JPK_EWP(4) (any other is logged, 1206) and opens EWWIERSZ.
  bool OtworzBazy_KPIR();
  // Makes the output directory, writes the document section by section and saves it with the
  // report file, then logs the outcome. A failure is raised as BladRaportu (a table's own error
  // passes through).
  void Raportuj();
  void ZamknijBazy_KPIR();

  // The form variant, "WARFORM" of the header table.
  std::int32_t WarForm = 0;

 private:
  bool Ewidencja() const { return Kontekst.Parametry.Modul == u"EW"; }
  // Whether "WARFORM" of the revenue record's header names JPK_EWP(4) or nothing; logs any
  // other value.
  bool WariantEwidencjiZnany();

 public:
 private:
  // The output directory, made one level at a time; raises 1100 when it cannot be.
  std::u16string KatalogWyjsciowy() const;
  // Writes the document into the directory and saves it; whether it was saved. NazwaPliku is
  // the document's own name afterwards, also after an error.
  bool ZapiszDokument(const std::u16string& katalog, SchemaCheck* kontrola, DocumentRules* reguly);
  // Logs the schema's verdict on a saved document, what the consistency rules found and the
  // closing entry.
  void ZalogujWynik(bool zapisano, const std::u16string& katalog, SchemaCheck* kontrola,
                    const DocumentRules* reguly);
};

}  // namespace ledgerix
