/*
 * Collects prepared rows in batches and later replays them into the document. A row is built by
 * `Zacznij`, its leaf calls and `Zamknij`; the texts share one buffer, and a leaf stores just its
 * end, its start being the end of the leaf before. The stream fills such batches through its
 * callback and hands them out in turn.
 */
#include "jpk/rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "base/error.h"
#include "jpk/formats.h"
#include "support/text.h"

namespace ledgerix {

void TWierszBaza::DodajTekst(TPaczkaWierszy& paczka, std::u16string_view nazwa,
                             std::u16string_view tekst, bool tylkoNiepusty) {
  const std::u16string_view obciety = ObetnijWidok(tekst);
  if (tylkoNiepusty && obciety.empty()) return;
  paczka.DodajTekstXML(nazwa, obciety, standard_);
}

// ---------------------------------------------------------------------------------------------
// TPaczkaWierszy

void TPaczkaWierszy::Wyczysc() {
  teksty_.clear();
  liscie_.clear();
  wiersze_.clear();
  zaczety_ = 0;
  tekstyZaczete_ = 0;
}

void TPaczkaWierszy::Zacznij() {
  // Whatever an unfinished row left goes.
  liscie_.resize(zaczety_);
  teksty_.resize(tekstyZaczete_);
}

// Call it after the text is appended: the end offset is the buffer's present size.
void TPaczkaWierszy::DodajLisc(std::u16string_view nazwa, bool kwota) {
  // A batch holds a few thousand rows of short texts: far from either bound.
  if (teksty_.size() > UINT32_MAX || nazwa.size() > UINT16_MAX) {
    throw Error(u"A batch of ledger rows has grown beyond its bounds");
  }
  liscie_.push_back({nazwa.data(), static_cast<std::uint32_t>(teksty_.size()),
                     static_cast<std::uint16_t>(nazwa.size()), kwota});
}

void TPaczkaWierszy::Dodaj(std::u16string_view nazwa, std::u16string_view tekst) {
  teksty_.append(tekst);
  DodajLisc(nazwa, false);
}

void TPaczkaWierszy::DodajTekstXML(std::u16string_view nazwa, std::u16string_view tekst,
                                   std::int32_t standard) {
  DopiszTekstXML(tekst, true, standard, teksty_);
  DodajLisc(nazwa, false);
}

// The bits go in unformatted and take a fixed four units, which `Liscie` copies back into an
// amount; they are not readable text.
void TPaczkaWierszy::DodajKwote(std::u16string_view nazwa, Amount kwota) {
  char16_t bity[sizeof kwota / sizeof(char16_t)];
  std::memcpy(bity, &kwota, sizeof kwota);
  teksty_.append(bity, std::size(bity));
  DodajLisc(nazwa, true);
}

// Moves the marks to the end of the row, so that the next `Zacznij` cuts back to here and no
// further. The flag tells a second revenue of 0 from none at all.
void TPaczkaWierszy::Zamknij(Amount przychod, std::optional<Amount> przychod2) {
  wiersze_.push_back({zaczety_, liscie_.size(), tekstyZaczete_, przychod, przychod2.value_or(0),
                      przychod2.has_value()});
  zaczety_ = liscie_.size();
  tekstyZaczete_ = teksty_.size();
}

void TPaczkaWierszy::Zapisz2XML(TXML& Plik, std::size_t wiersz, std::u16string_view element,
                                std::u16string_view atrybuty) const {
  Plik.AddNode(element, atrybuty);
  Liscie(
      wiersz,
      [&Plik](std::u16string_view nazwa, std::u16string_view tekst) {
        Plik.AddField(nazwa, tekst, u"");
      },
      [&Plik](std::u16string_view nazwa, Amount kwota) {
        Plik.AddPlainField(nazwa, TekstKwoty(kwota).widok());
      });
  Plik.ParentNode();
}

// ---------------------------------------------------------------------------------------------
// TPotokWierszy

TPotokWierszy::TPotokWierszy(std::function<bool(TPaczkaWierszy&)> przygotuj,
                             std::size_t wierszyPaczki)
    : przygotuj_(std::move(przygotuj)),
      wierszyPaczki_(std::max<std::size_t>(1, wierszyPaczki)),
      paczki_([this](TPaczkaWierszy& paczka) { return Wypelnij(paczka); }) {
  // Started in the body, when the callback and the batch size that the filling uses are already
  // set.
  paczki_.Start();
}

// An error of `przygotuj` ends the batch with the rows finished before it; the ring gives the
// batch out, then the error.
bool TPotokWierszy::Wypelnij(TPaczkaWierszy& paczka) {
  paczka.Wyczysc();
  // With 2500 rows and batches of 1024, the calls leave 1024, 1024 and 452 rows, and the last
  // returns false. After exactly 1024 rows it takes a second, empty batch to report the end.
  while (paczka.Wiersze() < wierszyPaczki_) {
    if (!przygotuj_(paczka)) return false;
  }
  return true;
}

const TPaczkaWierszy* TPotokWierszy::Nastepna() {
  return paczki_.Take();
}

void LiczbaTekst(std::int64_t liczba, std::u16string& out) {
  out.clear();
  // The magnitude as unsigned, so that the lowest number has one too.
  std::uint64_t reszta =
      liczba < 0 ? ~static_cast<std::uint64_t>(liczba) + 1 : static_cast<std::uint64_t>(liczba);
  // Digits come out lowest first: -120 gives "021", then "-", and the reversal restores the order.
  // Testing at the end lets 0 still produce one digit.
  do {
    out.push_back(static_cast<char16_t>(u'0' + reszta % 10));
    reszta /= 10;
  } while (reszta != 0);
  if (liczba < 0) out.push_back(u'-');
  std::reverse(out.begin(), out.end());
}

std::optional<std::int64_t> NumerWiersza(std::u16string_view tekst) {
  // Eighteen digits always fit in 64 bits, so the loop needs no overflow check; a longer text is
  // refused even if leading zeros make its value small.
  if (tekst.empty() || tekst.size() > 18) return std::nullopt;
  std::int64_t liczba = 0;
  for (const char16_t c : tekst) {
    if (c < u'0' || c > u'9') return std::nullopt;
    liczba = liczba * 10 + (c - u'0');
  }
  return liczba;
}

void TekstKolumny(const TField* pole, std::u16string& out) {
  if (pole != nullptr) {
    out.assign(pole->AsString());
  } else {
    out.clear();
  }
}

}  // namespace ledgerix
