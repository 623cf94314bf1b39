#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/types.h"

namespace ledgerix {

class TXML;

// The taxpayer of form variant 3 of "JPK_PKPIR": the "Podmiot1" element with the role
// "Podatnik", written under whatever element is open. A taxpayer with a surname is a person
// ("OsobaFizyczna": the tax number, first name, surname and date of birth in the "etd"
// namespace), any other an organisation ("OsobaNiefizyczna": the tax number and the full name,
// unprefixed). Both take an e-mail address and a telephone number when they are not blank, then
// come the flags of the cash method and of the farmer's ledger, each written as 1 when set.
//
// Values are stored as given; they are trimmed and converted to the document's letters only when
// written.
class TPodmiot3 {
 public:
  TPodmiot3(std::u16string_view aNIP, std::u16string_view aNazwa, std::u16string_view aImie,
            std::u16string_view aNazwisko, DateTime aDataUrodzenia, std::u16string_view aEmail,
            std::u16string_view aTelefon, bool aKasowy, bool aRolnik);

  // The character standard of the texts (StandardTabeli of their table); until set, the texts
  // are taken as they are (3).
  void UstawStandard(std::int32_t aStandard) { Standard = aStandard; }

  // Writes "Podmiot1" under the current element of `Plik` and closes it again; always true.
  // Errors of the writer and of the date format pass through, leaving the elements opened so
  // far open.
  bool Zapisz2XML(TXML& Plik) const;

 private:
  std::u16string NIP;
  std::u16string Nazwa;
  std::u16string Imie;
  std::u16string Nazwisko;
  DateTime DataUrodzenia = 0;
  std::u16string Email;
  std::u16string Telefon;
  bool Kasowy = false;
  bool Rolnik = false;
  std::int32_t Standard = 3;
};

}  // namespace ledgerix
