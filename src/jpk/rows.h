#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/concurrency/batch_ring.h"
#include "base/types.h"
#include "dbf/table.h"
#include "rules/consistency.h"
#include "support/text.h"
#include "xml/document.h"

namespace ledgerix {

// Row elements ready for the document: for each row its leaves (names and texts, in document
// order) and its revenue for the sums. The texts of all rows lie end to end in one buffer, which
// keeps its storage from one use to the next.
class TPaczkaWierszy {
 public:
  // Drops every row.
  void Wyczysc();
  // Starts a row; it counts once `Zamknij` ends it, so a row left unfinished is never written.
  void Zacznij();
  // Appends the leaf `nazwa` (a literal: only the view is kept) with its text, or with an
  // amount, written in the form of KwotaJPK when the row is written.
  void Dodaj(std::u16string_view nazwa, std::u16string_view tekst);
  void DodajKwote(std::u16string_view nazwa, Amount kwota);
  // Appends the leaf `nazwa` with a text of the character standard, its letters converted for
  // the document as TekstXML converts them.
  void DodajTekstXML(std::u16string_view nazwa, std::u16string_view tekst, std::int32_t standard);
  // Ends the row with its revenue and, where the row wrote a second revenue ("K_9A"), that one.
  void Zamknij(Amount przychod, std::optional<Amount> przychod2 = std::nullopt);

  // The finished rows.
  std::size_t Wiersze() const { return wiersze_.size(); }
  Amount Przychod(std::size_t wiersz) const { return wiersze_[wiersz].przychod; }
  std::optional<Amount> Przychod2(std::size_t wiersz) const {
    const Wiersz& w = wiersze_[wiersz];
    return w.zPrzychodem2 ? std::optional<Amount>(w.przychod2) : std::nullopt;
  }
  // Calls `tekst(nazwa, tekst)` for each text leaf of row `wiersz` and `kwota(nazwa, kwota)`
  // for each amount, in the row's order.
  template <class Tekst, class Kwota>
  void Liscie(std::size_t wiersz, Tekst tekst, Kwota kwota) const {
    const Wiersz& w = wiersze_[wiersz];
    const std::u16string_view teksty = teksty_;
    std::size_t poczatek = w.teksty;
    for (std::size_t i = w.pierwszy; i < w.koniec; ++i) {
      const Lisc& lisc = liscie_[i];
      const std::u16string_view nazwa(lisc.nazwa, lisc.dlugoscNazwy);
      if (lisc.kwota) {
        Amount wartosc;
        std::memcpy(&wartosc, teksty.data() + poczatek, sizeof wartosc);
        kwota(nazwa, wartosc);
      } else {
        tekst(nazwa, teksty.substr(poczatek, lisc.koniec - poczatek));
      }
      poczatek = lisc.koniec;
    }
  }
  // Writes row `wiersz` as the element `element` with the attribute list `atrybuty` and its
  // leaves, and closes it. Errors pass through, leaving the element open.
  void Zapisz2XML(TXML& Plik, std::size_t wiersz, std::u16string_view element,
                  std::u16string_view atrybuty) const;

 private:
  // A leaf: its name, and where its text ends; an amount is kept among the texts as the four
  // code units of its bits.
  struct Lisc {
    const char16_t* nazwa;
    std::uint32_t koniec;
    std::uint16_t dlugoscNazwy;
    bool kwota;
  };
  void DodajLisc(std::u16string_view nazwa, bool kwota);
  struct Wiersz {
    std::size_t pierwszy, koniec;  // leaves
    std::size_t teksty;            // where its first text begins
    Amount przychod;
    Amount przychod2;
    bool zPrzychodem2;
  };
  std::u16string teksty_;
  std::vector<Lisc> liscie_;
  std::vector<Wiersz> wiersze_;
  std::size_t zaczety_ = 0;        // the first leaf of the row being prepared
  std::size_t tekstyZaczete_ = 0;  // and where its texts begin
};

// Rows prepared on a thread of their own, a batch at a time, while the caller writes the batch
// before into the document: reading and formatting a row take about as long as writing it. A
// few batches are in flight at most, so memory does not grow with the table.
class TPotokWierszy {
 public:
  static constexpr std::size_t kWierszyPaczki = 1024;

  // `przygotuj` appends the next row to the batch and returns true, or returns false past the
  // last row; it runs on the thread (or, when no thread can be started, in `Nastepna`). An error
  // it raises ends the preparing; the rows before it are given out, then the error.
  explicit TPotokWierszy(std::function<bool(TPaczkaWierszy&)> przygotuj,
                         std::size_t wierszyPaczki = kWierszyPaczki);
  TPotokWierszy(const TPotokWierszy&) = delete;
  TPotokWierszy& operator=(const TPotokWierszy&) = delete;

  // The next batch of rows, valid until the next call; nullptr past the last one. Raises the
  // error of the preparing once the rows before it are given out.
  const TPaczkaWierszy* Nastepna();

 private:
  // Fills a batch; false when no row follows it.
  bool Wypelnij(TPaczkaWierszy& paczka);

  std::function<bool(TPaczkaWierszy&)> przygotuj_;
  const std::size_t wierszyPaczki_;
  concurrency::BatchRing<TPaczkaWierszy> paczki_;  // last: its thread stops before the rest goes
};

// What every row holder shares: the character standard of its texts, a working text, and a
// batch of its own for writing one row alone.
class TWierszBaza {
 public:
  // The character standard of the texts (StandardTabeli of their table); until set, the texts
  // are taken as they are (3).
  void UstawStandard(std::int32_t aStandard) { standard_ = aStandard; }

 protected:
  // Adds the leaf `nazwa` with the text trimmed of blanks and control characters and its Polish
  // letters converted for the document. With `tylkoNiepusty` a text that trims to nothing adds
  // no leaf.
  void DodajTekst(TPaczkaWierszy& paczka, std::u16string_view nazwa, std::u16string_view tekst,
                  bool tylkoNiepusty);

  // Writes the one row that `przygotuj` puts into the holder's own batch as the element
  // `element` with the attribute list `atrybuty`.
  template <class Przygotuj>
  void ZapiszJeden(TXML& Plik, std::u16string_view element, std::u16string_view atrybuty,
                   Przygotuj przygotuj) {
    jeden_.Wyczysc();
    przygotuj(jeden_);
    jeden_.Zapisz2XML(Plik, 0, element, atrybuty);
  }

  // Working text of the preparing, reused row after row.
  std::u16string wartosc_;

 private:
  std::int32_t standard_ = 3;
  TPaczkaWierszy jeden_;
};

// The decimal text of a number into `out`, reusing its storage.
void LiczbaTekst(std::int64_t liczba, std::u16string& out);

// A row number ("K_1") as the rules read one: digits only, as the schema's natural numbers are
// written (a negative number is written with its sign, which the schema refuses: it starts the
// numbering anew, as any text that is no number does).
std::optional<std::int64_t> NumerWiersza(std::u16string_view tekst);

// The text of a column that may be missing into `out`; empty when it is.
void TekstKolumny(const TField* pole, std::u16string& out);

// The walk that the rows writers of every structure share. `Wiersz_` is the row holder type: its
// `Pola` are its columns of the table, `Wczytaj(const Pola&)` reads the current record into it,
// `Przygotuj(TPaczkaWierszy&)` appends its element's row to a batch, `kElement` and `kAtrybuty`
// are the name and the attribute list of its row elements, and `Sprawdz(paczka, wiersz, reguly)`
// hands a row written to the rules of the document.
template <class Wiersz_>
class TWierszeWspolne {
 public:
  explicit TWierszeWspolne(TUniTable& aTabWierszy) : TabWierszy(aTabWierszy) {}
  TWierszeWspolne(const TWierszeWspolne&) = delete;
  TWierszeWspolne& operator=(const TWierszeWspolne&) = delete;

  // One row element per record, in the table's order; always true. The records are read and
  // their values formatted on a thread of its own while the rows before them are written. An
  // error of a row ends the walk and passes through; the row is neither counted nor summed. The
  // table stays on the row whose reading failed; after a failed write it may stand a few
  // batches further.
  bool Zapisz2XML(TXML& Plik) {
    TabWierszy.First();
    if (TabWierszy.Eof()) return true;  // no record, so no column is looked up either
    const typename Wiersz_::Pola pola(TabWierszy);
    Wiersz.UstawStandard(StandardTabeli(TabWierszy.DecodesLetters(), Standard));
    TPotokWierszy potok([&, pierwszy = true](TPaczkaWierszy& paczka) mutable {
      if (!pierwszy) TabWierszy.Next();
      pierwszy = false;
      if (TabWierszy.Eof()) return false;
      Wiersz.Wczytaj(pola);
      Wiersz.Przygotuj(paczka);
      return true;
    });
    while (const TPaczkaWierszy* paczka = potok.Nastepna()) {
      for (std::size_t i = 0; i < paczka->Wiersze(); ++i) {
        paczka->Zapisz2XML(Plik, i, Wiersz_::kElement, Wiersz_::kAtrybuty);
        if (Reguly != nullptr) Wiersz_::Sprawdz(*paczka, i, *Reguly);
        SumaPrzychodow += paczka->Przychod(i);
        if (const std::optional<Amount> przychod2 = paczka->Przychod2(i)) {
          SumaPrzychodow2 += *przychod2;
          ZPrzychodem2 = true;
        }
        ++LiczbaWierszy;
      }
    }
    return true;
  }

  // The character standard of the run (the table's own when it decodes its letters); until
  // set, the texts are taken as they are (3).
  void UstawStandard(std::int32_t aStandard) { Standard = aStandard; }
  // The rules each row is handed to as it is written; none when null.
  void UstawReguly(DocumentRules* aReguly) { Reguly = aReguly; }

  // The rows written completely since creation, and the sum of their "K9" (a sum never leaves
  // its range).
  std::int32_t DajLWierszy() const { return LiczbaWierszy; }
  AmountSum DajSumPrzych() const { return SumaPrzychodow; }
  // The sum of the second revenue ("K_9A") of those rows, when at least one of them wrote it.
  std::optional<AmountSum> DajSumPrzych2() const {
    return ZPrzychodem2 ? std::optional<AmountSum>(SumaPrzychodow2) : std::nullopt;
  }

 private:
  // The holder is written by the preparing thread, the counts by the writing one: each on
  // cache lines of its own.
  alignas(64) Wiersz_ Wiersz;
  TUniTable& TabWierszy;
  std::int32_t Standard = 3;
  DocumentRules* Reguly = nullptr;
  alignas(64) std::int32_t LiczbaWierszy = 0;
  AmountSum SumaPrzychodow = 0;
  AmountSum SumaPrzychodow2 = 0;
  bool ZPrzychodem2 = false;
};

}  // namespace ledgerix
