#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ledgerix {

class TXML;

// The taxpayer: the "Podmiot1" element, written under whatever element is open.
//
// The element layout follows the form code and the form variant: the KPIR layout, the VAT
// layout from variant 3 on (no "IdentyfikatorPodmiotu"), and the Polish address of the "etd"
// namespace ("etd:KodKraju" ... "etd:Poczta") for "JPK_FA" below variant 3 and for variant 1 of
// "JPK_PKPIR", whose schema types the address that way. Every code but "JPK_PKPIR" that takes
// the unprefixed address also gets a filler "AdresPodmiotu2".
//
// Values are stored as given, except the Polish postal code, which gets its "-". They are
// trimmed, and the name and address converted to the document's letters, only when written.
class TPodmiot1 {
 public:
  TPodmiot1(std::u16string_view aNIP, std::u16string_view aNazwa, std::u16string_view aREGON,
            std::u16string_view aKodKraju, std::u16string_view aWojewodztwo,
            std::u16string_view aPowiat, std::u16string_view aGmina, std::u16string_view aUlica,
            std::u16string_view aNrDomu, std::u16string_view aNrLokalu,
            std::u16string_view aMiejscowosc, std::u16string_view aKodPocztowy,
            std::u16string_view aPoczta, std::int32_t aWarForm);
  TPodmiot1(std::u16string_view aKodFormularza, std::int32_t aWarForm, std::u16string_view aNIP,
            std::u16string_view aNazwa, std::u16string_view aEmail);

  // Stores the identification and the address, applying the postal-code rule: a code of five
  // digits (blanks around them aside) with the country "PL" (any letter case, not trimmed)
  // becomes its first two digits, "-" and its last three; any other code is kept as given. Empties
  // the form code and the e-mail, so `UstawKodForm` must follow. Always true.
  bool Ustaw(std::u16string_view aNIP, std::u16string_view aNazwa, std::u16string_view aREGON,
             std::u16string_view aKodKraju, std::u16string_view aWojewodztwo,
             std::u16string_view aPowiat, std::u16string_view aGmina, std::u16string_view aUlica,
             std::u16string_view aNrDomu, std::u16string_view aNrLokalu,
             std::u16string_view aMiejscowosc, std::u16string_view aKodPocztowy,
             std::u16string_view aPoczta, std::int32_t aWarForm);
  // Stores the form code, the variant, the NIP, the name and the e-mail and empties the REGON and
  // every address value. Always true.
  bool Ustaw(std::u16string_view aKodFormularza, std::int32_t aWarForm, std::u16string_view aNIP,
             std::u16string_view aNazwa, std::u16string_view aEmail);
  void UstawKodForm(std::u16string_view aKodFormularza);
  // The character standard of the name and address (StandardTabeli of their table); until set,
  // the texts are taken as they are (3).
  void UstawStandard(std::int32_t aStandard);

  // Writes "Podmiot1" under the current element of `Plik` and closes it again; always true.
  // Errors of the writer pass through, leaving the elements opened so far open.
  bool Zapisz2XML(TXML& Plik) const;

 private:
  // "AdresPodmiotu" in the Polish address type of the "etd" namespace or unprefixed.
  void Adres(TXML& Plik, bool polski, std::int32_t standard) const;

  std::u16string KodFormularza;
  std::int32_t WarForm = 0;
  std::u16string NIP;
  std::u16string Nazwa;
  std::u16string REGON;
  std::u16string KodKraju;
  std::u16string Wojewodztwo;
  std::u16string Powiat;
  std::u16string Gmina;
  std::u16string Ulica;
  std::u16string NrDomu;
  std::u16string NrLokalu;
  std::u16string Miejscowosc;
  std::u16string KodPocztowy;
  std::u16string Poczta;
  std::u16string Email;
  std::int32_t Standard = 3;
};

}  // namespace ledgerix
