#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/types.h"
#include "dbf/table.h"
#include "support/text.h"
#include "xml/document.h"

namespace ledgerix {

// The part that the ledger rows of both form variants share: the columns K1 to K15, read from
// the rows table and written as the leaves "K_1" to "K_15" of a "PKPIRWiersz" element. The
// holders of the two variants add their own last columns and close the element themselves.
class TWierszK15 {
 public:
  std::int32_t K1 = 0;
  DateTime K2 = 0;
  std::u16string K3, K4, K5, K6;
  Amount K7 = 0, K8 = 0, K9 = 0, K10 = 0, K11 = 0, K12 = 0, K13 = 0, K14 = 0, K15 = 0;

  // The character standard of the texts (StandardTabeli of their table); until set, the run's
  // ParamStandard.
  void UstawStandard(std::int32_t aStandard) { standard_ = aStandard; }

 protected:
  // The columns K1 to K15 of the rows table, looked up by name once per walk; they read the
  // current record whenever they are read.
  struct Pola {
    explicit Pola(TUniTable& tabela);
    TField &K1, &K2, &K3, &K4, &K5, &K6, &K7, &K8, &K9, &K10, &K11, &K12, &K13, &K14, &K15;
  };
  // Reads the columns K1 to K15 of the current record into the fields.
  void WczytajK15(const Pola& pola);

  // Assigns the fifteen fields; texts reuse the storage they already have.
  void UstawK15(std::int32_t aK1, DateTime aK2, std::u16string_view aK3, std::u16string_view aK4,
                std::u16string_view aK5, std::u16string_view aK6, Amount aK7, Amount aK8,
                Amount aK9, Amount aK10, Amount aK11, Amount aK12, Amount aK13, Amount aK14,
                Amount aK15);

  // Opens "PKPIRWiersz" (attribute typ="G") and adds "K_1" to "K_15".
  void OtworzIZapiszK15(TXML& Plik);

  // Adds the leaf `nazwa` with the text trimmed of blanks and control characters and its Polish
  // letters converted for the document. With `tylkoNiepusty` a text that trims to nothing adds
  // no leaf.
  void DodajTekst(TXML& Plik, std::u16string_view nazwa, std::u16string_view tekst,
                  bool tylkoNiepusty);
  // Adds the leaf `nazwa` with the amount in the document's form.
  void DodajKwote(TXML& Plik, std::u16string_view nazwa, Amount kwota);

 private:
  // Working text of the writes, reused row after row.
  std::u16string obciety_;
  std::u16string wartosc_;
  std::optional<std::int32_t> standard_;
};

// Today's date (local clock, no time of day): what an empty row holder starts with.
DateTime DzisiejszaData();

// The decimal text of a number into `out`, reusing its storage.
void LiczbaTekst(std::int64_t liczba, std::u16string& out);

// Adds an amount to a running sum exactly; raises ledgerix::Error instead of leaving the range
// of Amount.
void DodajDoSumy(Amount& suma, Amount kwota);

// The walk that the rows writers of both variants share. `Wiersz_` is the row holder type: its
// `Pola` are its columns of the table, `Wczytaj(const Pola&)` reads the current record into it,
// and `Zapisz2XML(TXML&)` writes its element.
template <class Wiersz_>
class TWierszeWspolne {
 public:
  explicit TWierszeWspolne(TUniTable& aTabWierszy) : TabWierszy(aTabWierszy) {}
  TWierszeWspolne(const TWierszeWspolne&) = delete;
  TWierszeWspolne& operator=(const TWierszeWspolne&) = delete;

  // One row element per record, in the table's order; always true. An error of a row ends the
  // walk and passes through; the row is neither counted nor summed and the table stays on it.
  bool Zapisz2XML(TXML& Plik) {
    TabWierszy.First();
    if (TabWierszy.Eof()) return true;  // no record, so no column is looked up either
    const typename Wiersz_::Pola pola(TabWierszy);
    Wiersz.UstawStandard(StandardTabeli(TabWierszy.NamesCodePage()));
    while (!TabWierszy.Eof()) {
      Wiersz.Wczytaj(pola);
      Wiersz.Zapisz2XML(Plik);
      DodajDoSumy(SumaPrzychodow, pola.K9.AsCurrency());
      ++LiczbaWierszy;
      TabWierszy.Next();
    }
    return true;
  }

  // The rows written completely since creation, and the sum of their "K9".
  std::int32_t DajLWierszy() const { return LiczbaWierszy; }
  Amount DajSumPrzych() const { return SumaPrzychodow; }

  // The row holder, reused for every record; after a walk it holds the last record read.
  const Wiersz_& wiersz() const { return Wiersz; }

 private:
  Wiersz_ Wiersz;
  TUniTable& TabWierszy;
  std::int32_t LiczbaWierszy = 0;
  Amount SumaPrzychodow = 0;
};

}  // namespace ledgerix
