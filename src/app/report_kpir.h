#pragma once

#include <cstdint>
#include <string>

#include "app/report_base.h"
#include "base/error.h"

namespace ledgerix {

// The report of the revenue-and-expense ledger: opens the KPIR tables of the data module and
// writes the JPK_PKPIR document of the ledger's form variant.
class TRaport_KPIR : public TRaport {
 public:
  using TRaport::TRaport;

  // Reads the form variant and opens KPINFO, KPWIERSZ and, for variants 2 and 3, KPSPIS; a
  // table that cannot be opened is logged (1203).
  bool OtworzBazy_KPIR();
  // Makes the output directory, writes the document section by section and saves it with the
  // report file; logs the outcome.
  bool Raportuj();
  void ZamknijBazy_KPIR();

  // The form variant, "WARFORM" of the header table.
  std::int32_t WarForm = 0;
};

// The root element's attribute list for a form variant: namespaces and, for every variant but
// 3, the schema location.
std::u16string AtrybutyKorzenia(std::int32_t warForm);

// The error that ends a report run, with the log entry that records it.
class BladRaportu : public Error {
 public:
  BladRaportu(std::u16string operacja, std::int32_t numer, std::u16string opis,
              std::u16string message)
      : Error(std::move(message)),
        operacja_(std::move(operacja)),
        numer_(numer),
        opis_(std::move(opis)) {}
  const std::u16string& operacja() const { return operacja_; }
  std::int32_t numer() const { return numer_; }
  const std::u16string& opis() const { return opis_; }

 private:
  std::u16string operacja_;
  std::int32_t numer_;
  std::u16string opis_;
};

}  // namespace ledgerix
