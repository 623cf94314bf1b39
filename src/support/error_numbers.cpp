/*
 * Holds the run log's error numbers with their Polish texts and looks them up. One constant table
 * feeds both TabelaBledow, which hands out the whole list, and TekstBledu, which searches it for a
 * single number. The error summary's few numbers are separate and come from a switch in
 * TekstPodsumowania. Nothing here changes at run time, and the returned pointers and span stay
 * valid for the whole program.
 */
#include "support/error_numbers.h"

#include <iterator>

namespace ledgerix {

namespace {

// Rows must stay in ascending order of number, as TabelaBledow promises; the search itself does
// not depend on it. The third field may be nullptr, even in the first row and between filled ones,
// so a reader has to test it in each row and must not take it for the end of the table. A new
// NrBledu value needs a row here, since nothing in this table makes the compiler notice a missing
// one.
constexpr OpisBledu kBledy[] = {
    {NrBledu::kOk, u"Ok", nullptr},
    {NrBledu::kBrakKatalogu, u"Brak pierwszego parametru przekazywanego do programu",
     "no ledger directory given"},
    {NrBledu::kBrakStandardu, u"Brak drugiego parametru przekazywanego do programu",
     "the standard is missing or not one of 1 to 4"},
    {NrBledu::kBrakTrzeciego, u"Brak trzeciego parametru przekazywanego do programu", nullptr},
    {NrBledu::kBrakCzwartego, u"Brak czwartego parametru przekazywanego do programu", nullptr},
    {NrBledu::kBrakPiatego, u"Brak piątego parametru przekazywanego do programu", nullptr},
    {NrBledu::kBrakSzostego, u"Brak szóstego parametru przekazywanego do programu", nullptr},
    {NrBledu::kStronaKodowa, u"Niepoprawna strona kodowa", nullptr},
    {NrBledu::kWartoscParametru, u"Błędna wartość parametru",
     "the fifth parameter names no record the converter writes"},
    {NrBledu::kBrakDanych, u"Brak danych", nullptr},
    {NrBledu::kDataPoczatkowa, u"Data początkowa okresu późniejsza od daty koncowej", nullptr},
    {NrBledu::kRozneMiesiace, u"Rożne miesiące dat: początkowej i końcowej", nullptr},
    {NrBledu::kKatalog, u"Nie znaleziono katalogu",
     "the output directory cannot be made, or the subdirectory is not one name"},
    {NrBledu::kPlik, u"Nie znaleziono pliku", nullptr},
    {NrBledu::kUsuwaniePliku, u"Błąd usuwania pliku", nullptr},
    {NrBledu::kKopiowaniePliku, u"Błąd kopiowania pliku", nullptr},
    {NrBledu::kOdczytPliku, u"Błąd odczytu pliku", nullptr},
    {NrBledu::kZapisPliku, u"Błąd zapisu pliku", nullptr},
    {NrBledu::kNazwaPliku, u"Błąd tworzenia unikalnej nazwy pliku", nullptr},
    {NrBledu::kPolaczenie, u"Nieudane połączenie z bazami", "the ledger directory cannot be used"},
    {NrBledu::kBazyNiezainicjowane, u"Niezainicjowane bazy", nullptr},
    {NrBledu::kOtwarcieBazy, u"Błąd otwarcia bazy", "a table cannot be opened"},
    {NrBledu::kZapisBazy, u"Błąd zapisu do bazy", nullptr},
    {NrBledu::kPustaBaza, u"Brak danych w bazie",
     "the info table is empty (the document is still saved)"},
    {NrBledu::kOdczytBazy, u"Błąd odczytu danych z bazy",
     "a column is missing or table data cannot be read"},
    {NrBledu::kOtwarciePlikuXml, u"Błąd otwarcia pliku XML", nullptr},
    {NrBledu::kWezelGlowny, u"Błąd tworzenia węzła XML",
     "the document cannot be begun in the output directory"},
    {NrBledu::kZapisXml, u"Błąd zapisu danych do pliku XML",
     "the document cannot be written or saved"},
    {NrBledu::kSchemat, u"Dokument niezgodny ze schematem JPK_PKPIR",
     "the saved document does not conform to the JPK_PKPIR schema"},
    {NrBledu::kOdczytXml, u"Bład odczytu danych z pliku XML", nullptr},
    {NrBledu::kPrzejscieDoWezla, u"Błąd przejścia do węzła", nullptr},
    {NrBledu::kWartoscPola, u"Błąd odczytu wartości pola", nullptr},
    {NrBledu::kArgumentyWezla, u"Błąd odczytu argumentów węzła", nullptr},
    {NrBledu::kWezelNadrzedny, u"Błąd przejścia do węzła nadrzędnego", nullptr},
    {NrBledu::kZakresDanych, u"Błąd zakresu danych", nullptr},
    {NrBledu::kSpojnosc, u"Dokument niespójny: sumy, numeracja, daty lub cyfry kontrolne",
     "the saved document breaks a consistency rule (sums, numbering, dates, check digits)"},
    {NrBledu::kInny, u"Inny błąd", "any other error"},
};

}  // namespace

// The span views the table itself, without a copy, and carries its length, so there is no end
// marker to look for.
std::span<const OpisBledu> TabelaBledow() {
  return kBledy;
}

// Takes a plain integer, so numbers outside the enumeration can be asked for too: 1205 gives "Brak
// danych w bazie", while 1201 has no row and gives nullptr, which the caller must handle.
const char16_t* TekstBledu(std::int32_t numer) {
  for (const OpisBledu& b : kBledy) {
    if (Numer(b.numer) == numer) return b.tekst;
  }
  return nullptr;
}

// Unlike TekstBledu, this never returns nullptr, so Terr::adderr can store the result without a
// test. The number is part of each literal and has to be kept equal to its enumerator by hand.
const char16_t* TekstPodsumowania(NrPodsumowania numer) {
  switch (numer) {
    case NrPodsumowania::kLogNieUtworzony:
      return u"101: Błąd w trakcie tworzenia loga";
    case NrPodsumowania::kLogNieZapisany:
      return u"102: Wyjątek w trakcie zapisu loga";
    case NrPodsumowania::kBladUruchomienia:
      return u"103: Błąd w trakcie działania programu";
  }
  return u"999: Inny błąd";
}

}  // namespace ledgerix
