#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/types.h"

namespace ledgerix {

class TXML;

// A control element: one element holding a count and one or two amounts, every name given by
// the caller (in the ledger document "PKPIRCtrl" with the row count and the revenue sum).
// Whether the second amount is written is fixed by the constructor that made the object.
class TSumaCtrl {
 public:
  // A count and one amount.
  TSumaCtrl(std::u16string_view aNazwa, std::u16string_view aNazwa1, std::int32_t aLiczba1,
            std::u16string_view aNazwa2, AmountSum aLiczba2);
  // A count and two amounts.
  TSumaCtrl(std::u16string_view aNazwa, std::u16string_view aNazwa1, std::int32_t aLiczba1,
            std::u16string_view aNazwa2, AmountSum aLiczba2, std::u16string_view aNazwa3,
            AmountSum aLiczba3);

  // Refill the values; neither changes how many are written. Always true.
  bool Ustaw(std::u16string_view aNazwa, std::u16string_view aNazwa1, std::int32_t aLiczba1,
             std::u16string_view aNazwa2, AmountSum aLiczba2);
  bool Ustaw(std::u16string_view aNazwa, std::u16string_view aNazwa1, std::int32_t aLiczba1,
             std::u16string_view aNazwa2, AmountSum aLiczba2, std::u16string_view aNazwa3,
             AmountSum aLiczba3);

  // Writes the element under the current element of `Plik`: the count in decimal, the amounts
  // as SumaJPK gives them (KwotaJPK's text, however large); the element is closed again, so the
  // current element is the one before the call. Always true. Names and values go to the writer
  // unchanged. Errors of the writer and of the amount format pass through.
  bool Zapisz2XML(TXML& Plik) const;

 private:
  std::u16string Nazwa;
  std::u16string Nazwa1;
  std::int32_t Liczba1 = 0;
  std::u16string Nazwa2;
  AmountSum Liczba2 = 0;
  std::u16string Nazwa3;
  AmountSum Liczba3 = 0;
  std::int32_t LLKontr = 2;
};

}  // namespace ledgerix
