#pragma once

#include <cstdint>
#include <span>

namespace ledgerix {

// The error numbers of the run log. This table is the only list of them: the log's texts, the
// usage text and the tests all read it. A number the converter logs carries a line for the
// usage text; the others belong to the log's vocabulary, which the callers' tools know, and no
// run logs them.
enum class NrBledu : std::int32_t {
  kOk = 0,
  kBrakKatalogu = 1001,   // no ledger directory given
  kBrakStandardu = 1002,  // the standard missing or not 1 to 4
  kBrakTrzeciego = 1003,
  kBrakCzwartego = 1004,
  kBrakPiatego = 1005,
  kBrakSzostego = 1006,
  kStronaKodowa = 1010,
  kWartoscParametru = 1011,
  kBrakDanych = 1013,
  kDataPoczatkowa = 1017,
  kRozneMiesiace = 1018,
  kKatalog = 1100,  // the output directory
  kPlik = 1101,
  kUsuwaniePliku = 1102,
  kKopiowaniePliku = 1103,
  kOdczytPliku = 1104,
  kZapisPliku = 1105,
  kNazwaPliku = 1106,
  kPolaczenie = 1200,  // the ledger directory cannot be used
  kBazyNiezainicjowane = 1202,
  kOtwarcieBazy = 1203,  // a table cannot be opened
  kZapisBazy = 1204,
  kPustaBaza = 1205,   // the info table has no record
  kOdczytBazy = 1206,  // a column missing, a value unreadable
  kOtwarciePlikuXml = 1300,
  kWezelGlowny = 1301,  // the document cannot be begun in the output directory
  kZapisXml = 1302,     // the document cannot be written or saved
  kSchemat = 1303,      // the saved document does not conform to its schema
  kOdczytXml = 1304,
  kPrzejscieDoWezla = 1305,
  kWartoscPola = 1306,
  kArgumentyWezla = 1307,
  kWezelNadrzedny = 1308,
  kZakresDanych = 1309,
  kSpojnosc = 1310,  // the saved document breaks a rule of its own consistency
  kInny = 9999,      // anything else; also the number shown for one the table lacks
};

struct OpisBledu {
  NrBledu numer;
  const char16_t* tekst;  // the log's text
  const char* uzycie;     // the usage text's line, or nullptr when no run logs the number
};

// Every number with its texts, in ascending order.
std::span<const OpisBledu> TabelaBledow();

// The log's text of a number, or nullptr when the table lacks it.
const char16_t* TekstBledu(std::int32_t numer);

constexpr std::int32_t Numer(NrBledu numer) {
  return static_cast<std::int32_t>(numer);
}

// The numbers of the error summary, which tells the caller how the run as a whole ended.
enum class NrPodsumowania : std::int32_t {
  kLogNieUtworzony = 101,   // the log could not be made
  kLogNieZapisany = 102,    // the log could not be saved
  kBladUruchomienia = 103,  // the run logged an error
};

// The summary's first line of a number: "101: ..." (a number it lacks: "999: Inny błąd").
const char16_t* TekstPodsumowania(NrPodsumowania numer);

}  // namespace ledgerix
