#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/types.h"
#include "rules/consistency.h"

namespace ledgerix {

class TXML;

// The document header: the "Naglowek" element, written under whatever element is open.
//
// Besides "JPK_PKPIR", whose variant 3 has no currency code, it knows how the headers of
// "JPK_VAT" and "JPK_FA" change from form variant 3 on. The values are stored as given; the form
// code, the variant, the currency code and the tax office code are written exactly as stored
// (blanks kept), and only the attribute list of "KodFormularza" is converted to the document's
// letters.
class TNaglowek {
 public:
  TNaglowek(std::u16string_view aKodFormularza, std::u16string_view aWariantFormularza,
            std::u16string_view aWersjaSchemy, std::int32_t aCelZlozenia,
            DateTime aDataWytworzeniaJPK, DateTime aDataOd, DateTime aDataDo,
            std::u16string_view aDomyslnyKodWaluty, std::u16string_view aKodUrzedu);
  // The same with an empty currency code and tax office code.
  TNaglowek(std::u16string_view aKodFormularza, std::u16string_view aWariantFormularza,
            std::u16string_view aWersjaSchemy, std::int32_t aCelZlozenia,
            DateTime aDataWytworzeniaJPK, DateTime aDataOd, DateTime aDataDo);

  // Stores every value; always true.
  bool Ustaw(std::u16string_view aKodFormularza, std::u16string_view aWariantFormularza,
             std::u16string_view aWersjaSchemy, std::int32_t aCelZlozenia,
             DateTime aDataWytworzeniaJPK, DateTime aDataOd, DateTime aDataDo,
             std::u16string_view aDomyslnyKodWaluty, std::u16string_view aKodUrzedu);

  // Writes "Naglowek" under the current element of `Plik` and closes it again; always true.
  // Errors of the writer, of the value formats and of reading the variant as a number ("JPK_VAT"
  // and "JPK_FA" only) pass through, leaving "Naglowek" open.
  bool Zapisz2XML(TXML& Plik) const;

  // The character standard of the run, in which the attribute list is converted; until set, it
  // is taken as it is (3).
  void UstawStandard(std::int32_t aStandard) { Standard = aStandard; }

 private:
  std::u16string KodFormularza;
  std::u16string WariantFormularza;
  std::u16string WersjaSchemy;
  std::int32_t CelZlozenia = 0;
  DateTime DataWytworzeniaJPK = 0;
  DateTime DataOd = 0;
  DateTime DataDo = 0;
  std::u16string DomyslnyKodWaluty;
  std::u16string KodUrzedu;
  std::int32_t Standard = 3;
};

// Hands the period of a header written with these dates to the rules.
void OkresDlaRegul(DocumentRules& reguly, DateTime od, DateTime do_);

}  // namespace ledgerix
