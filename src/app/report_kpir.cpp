#include "app/report_kpir.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/data_module.h"
#include "base/calendar.h"
#include "base/unicode.h"
#include "build_settings.h"
#include "dbf/table.h"
#include "jpk/sections.h"
#include "platform/files.h"
#include "platform/system.h"
#include "support/runlog.h"
#include "support/text.h"
#include "xml/document.h"
#include "xml/schema_check.h"

namespace ledgerix {

namespace {

constexpr const char16_t* kOperacjaZapisu = u"Zapis danych do pliku XML";
constexpr const char16_t* kOperacjaKontroli = u"Kontrola zgodności ze schematem";
// Complaints of the schema described one by one in the log; the rest are counted.
constexpr std::size_t kOpisaneNaruszenia = 10;

// The check against the schema runs unless the environment turns it off for the run.
bool KontrolaWlaczona() {
  const std::optional<std::u16string> ustawienie =
      platform::EnvironmentVariable(u"LEDGERIX_SCHEMA_CHECK");
  return !ustawienie || *ustawienie != u"0";
}

// A text of the document as one line of a log description: "|" would start a new line.
std::u16string JednaLinia(std::u16string tekst) {
  for (char16_t& c : tekst) {
    if (c == u'|') c = u'\u00A6';
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  return tekst;
}

// The record number in the rows table of every row that a complaint names, found by walking
// the table in the order the rows were written.
std::vector<std::int32_t> RekordyWierszy(TUniTable& tabela,
                                         const std::vector<SchemaViolation>& naruszenia) {
  std::vector<std::int32_t> rekordy(naruszenia.size(), 0);
  std::int64_t ostatni = 0;
  for (const SchemaViolation& n : naruszenia) ostatni = std::max(ostatni, n.row);
  if (ostatni == 0) return rekordy;
  std::int64_t wiersz = 1;
  for (tabela.First(); !tabela.Eof() && wiersz <= ostatni; tabela.Next(), ++wiersz) {
    for (std::size_t i = 0; i < naruszenia.size(); ++i) {
      if (naruszenia[i].row == wiersz) rekordy[i] = tabela.RecNo();
    }
  }
  return rekordy;
}

// The description of a verdict that failed: the file, then each complaint described (where:
// the ledger row by its "K_1" and its record, or the section; the element; the value; the
// schema's words), then how many more there are.
std::u16string OpisNaruszen(const SchemaVerdict& werdykt, const std::vector<std::int32_t>& rekordy,
                            const std::u16string& plik, const std::u16string& katalog) {
  // Built by appending: GCC 12 at -O3 warns wrongly on a literal added to a temporary text.
  std::u16string opis = u"Plik: ";
  opis.append(plik).append(u"|Katalog: ").append(katalog);
  for (std::size_t i = 0; i < werdykt.details.size(); ++i) {
    const SchemaViolation& n = werdykt.details[i];
    opis.append(u"|").append(Utf8ToUtf16(std::to_string(i + 1))).append(u". ");
    if (n.row > 0) {
      opis.append(u"Wiersz K_1 \"").append(JednaLinia(n.k1)).append(u"\"");
      if (rekordy[i] > 0) {
        opis.append(u" (rekord ")
            .append(Utf8ToUtf16(std::to_string(rekordy[i])))
            .append(u" w KPWIERSZ.dbf)");
      }
    } else {
      opis.append(u"Sekcja ").append(n.section);
    }
    if (!n.element.empty()) opis.append(u", element ").append(n.element);
    if (n.value) opis.append(u", wartość \"").append(JednaLinia(*n.value)).append(u"\"");
    opis.append(u": ").append(JednaLinia(n.message));
  }
  const std::int64_t dalsze = werdykt.count - static_cast<std::int64_t>(werdykt.details.size());
  opis.append(u"|Dalsze naruszenia: ").append(Utf8ToUtf16(std::to_string(dalsze)));
  return opis;
}

// The stored bytes of a value as one line of a log description: printable ASCII as it is, any
// other byte (and "|", "\\") as \xHH.
std::u16string Bajty(std::string_view bajty) {
  static constexpr char16_t kCyfry[] = u"0123456789ABCDEF";
  std::u16string tekst;
  for (const char c : bajty) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && c != '|' && c != '\\') {
      tekst.push_back(b);
    } else {
      tekst += {u'\\', u'x', kCyfry[b >> 4], kCyfry[b & 15]};
    }
  }
  return tekst;
}

// Logs, for each column of the table whose values could not be read and were taken as empty,
// one entry: the column, how many records, and the first of them with their bytes.
void ZalogujNieczytelne(TUniTable& tabela) {
  for (const TField& pole : tabela.Fields()) {
    if (pole.UnreadableCount() == 0) continue;
    std::u16string opis = u"Baza " + tabela.TableName + u".dbf, kolumna " + pole.FieldName() +
                          u"|Nieczytelne wartości odczytane jako puste: " +
                          Utf8ToUtf16(std::to_string(pole.UnreadableCount()));
    for (const UnreadableValue& wartosc : pole.UnreadableSamples()) {
      opis += u"|Rekord " + Utf8ToUtf16(std::to_string(wartosc.record)) + u": \"" +
              Bajty(wartosc.bytes) + u"\"";
    }
    Log->addLog(u"Odczyt danych z bazy", 1206, opis, true);
  }
}

std::u16string Uri(const char* host, const char16_t* path) {
  return Utf8ToUtf16(build::kUriScheme) + u"://" + Utf8ToUtf16(host) + path;
}

// The moment of the call as a day count with the time of day as its fraction.
DateTime Teraz() {
  const platform::LocalTime t = platform::Now();
  return static_cast<DateTime>(DayNumber(t.year, t.month, t.day)) +
         (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
}

}  // namespace

std::u16string AtrybutyKorzenia(std::int32_t warForm) {
  if (warForm == 3) {
    // Variant 3 declares only what it uses: its own namespace and the common structures of
    // 2022 that type the taxpayer's identification.
    return u"xmlns:etd^" +
           Uri(build::kHostSchemas, u"/xml/schematy/dziedzinowe/mf/2022/01/05/eD/DefinicjeTypy/") +
           u"|xmlns^" + Uri(build::kHostForms, u"/wzor/2024/10/30/10302/");
  }
  const bool pierwszy = warForm == 1;
  return u"xmlns:xsi^" + Uri(build::kHostW3c, u"/2001/XMLSchema-instance") +  //
         u"|xmlns:etd^" +
         Uri(build::kHostSchemas, u"/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/") +
         u"|xmlns:kck^" +
         Uri(build::kHostSchemas, u"/xml/schematy/dziedzinowe/mf/2013/05/23/eD/KodyCECHKRAJOW/") +
         u"|xmlns^" +
         Uri(build::kHostForms,
             pierwszy ? u"/wzor/2016/03/09/03096/" : u"/wzor/2016/10/26/10262/") +
         u"|xsi:noNamespaceSchemaLocation^" +
         Uri(build::kHostDocuments,
             pierwszy ? u"/documents/764034/5134536/Schemat_JPK_PKPIR_v1-0.xsd"
                      : u"/documents/764034/5134536/Schemat_JPK_PKPIR(2)_v1-0.xsd");
}

bool TRaport_KPIR::OtworzBazy_KPIR() {
  bool wynik = true;
  WarForm = fmdm->mdNagl.FieldByName(u"WARFORM").AsInteger();
  wynik = OtworzBaze(fmdm->mdInfo, u"KPINFO.dbf", u"LP", Sciezka);
  if (wynik) wynik = OtworzBaze(fmdm->mdWiersz, u"KPWIERSZ.dbf", u"K1", Sciezka);
  if (wynik && (WarForm == 2 || WarForm == 3))
    wynik = OtworzBaze(fmdm->mdSpis, u"KPSPIS.dbf", u"LP", Sciezka);
  BazyOtwarte = wynik;
  return wynik;
}

bool TRaport_KPIR::Raportuj() {
  if (!BazyOtwarte) return false;

  // The output directory, one level at a time. Another export may make it at the same moment:
  // it only has to exist afterwards.
  const std::u16string katalog = KatDocelowy + Podkatalog;
  const auto utworz = [&](const std::u16string& sciezka) {
    if (!platform::DirectoryExists(sciezka) && !platform::CreateDirectoryLevel(sciezka) &&
        !platform::DirectoryExists(sciezka)) {
      throw BladRaportu(kOperacjaZapisu, 1100, u"Katalog: " + katalog,
                        u"Cannot create directory " + sciezka);
    }
  };
  if (!PodkatalogPoprawny) {
    throw BladRaportu(kOperacjaZapisu, 1100, u"Katalog: " + katalog,
                      u"Cannot use directory " + katalog + u": the subdirectory is not one name");
  }
  utworz(KatDocelowy);
  utworz(katalog);
  if (!platform::DirectoryExists(katalog)) {
    Log->addLog(kOperacjaZapisu, 1100, u"Katalog: " + katalog, true);
    return false;
  }

  Tfmdm& dm = *fmdm;
  // A table that has to be sorted on a larger scale than memory allows does it while its rows
  // are written, in scratch files beside the document: the disk the document needs room on.
  dm.mdConnect.ScratchDirectory = katalog;
  WarForm = dm.mdNagl.FieldByName(u"WARFORM").AsInteger();
  // Checks the document against the schema of its namespaces while it is written; it outlives
  // the document, which hands it every byte.
  std::unique_ptr<SchemaCheck> kontrola;
  if (KontrolaWlaczona()) {
    kontrola = std::make_unique<SchemaCheck>(SchemaFormOf(WarForm), kOpisaneNaruszenia);
  }
  std::unique_ptr<TXML> dokument;
  // The document's own name: when another export took the settled name meanwhile, the save has
  // moved on to the next free one.
  const auto zapisana = [&] {
    if (dokument) NazwaPliku = dokument->plik();
    dokument.reset();  // removes what is left of an unsaved document
    PlikXML = nullptr;
  };
  try {
    dokument =
        std::make_unique<TXML>(NazwaPliku, katalog, u"1.0", u"UTF-8", Sciezka + u"LEDGERIX.rap");
    PlikXML = dokument.get();
    TXML& xml = *dokument;
    xml.UstawKolejnaNazwe([this] { return DajNazwePliku(IdentNazwyPliku); });
    xml.UstawKopie(kontrola.get());

    xml.AddNode(u"JPK", TekstXML(AtrybutyKorzenia(WarForm), true));
    ZapiszSekcjeKPIR(
        xml, WarForm, Teraz(), {dm.mdNagl, dm.mdPodm1, dm.mdInfo, dm.mdSpis, dm.mdWiersz},
        [](const TUniTable& info) {
          Log->addLog(u"Tworzenie węzła PKPIRInfo", 1205, u"Baza: " + info.TableName, true);
        });
    // Values the sections took as empty because they could not be read: the document is
    // saved all the same, and the log tells the caller.
    for (TUniTable* tabela : {&dm.mdNagl, &dm.mdPodm1, &dm.mdInfo, &dm.mdSpis, &dm.mdWiersz})
      ZalogujNieczytelne(*tabela);
    const bool zapisano = xml.Zapisz();
    zapisana();
    if (zapisano && kontrola) {
      // The file stays saved as written, so that it can be looked into; the verdict goes to
      // the log before the closing entry, and the error summary tells the caller.
      const SchemaVerdict werdykt = kontrola->Finish();
      if (!werdykt.checked) {
        Log->addLog(kOperacjaKontroli, 9999,
                    u"Plik: " + NazwaPliku + u"|Katalog: " + katalog +
                        u"|Nie można sprawdzić dokumentu: " + JednaLinia(werdykt.failure),
                    true);
      } else if (!werdykt.valid()) {
        Log->addLog(kOperacjaKontroli, 1303,
                    OpisNaruszen(werdykt, RekordyWierszy(dm.mdWiersz, werdykt.details), NazwaPliku,
                                 katalog),
                    true);
      }
    }
    if (zapisano) {
      Log->addLog(u"Zakonczenie raportowania", 0,
                  u"Zapisano do pliku: " + NazwaPliku + u"|Katalog: " + Sciezka, true);
    } else {
      Log->addLog(kOperacjaZapisu, 1302, u"Plik: " + NazwaPliku + u"|Katalog: " + Sciezka, true);
    }
    zapisana();
    return true;
  } catch (const TableError&) {
    zapisana();
    throw;
  } catch (const Error& e) {
    // Everything else that goes wrong here concerns the document or its saving.
    zapisana();
    throw BladRaportu(kOperacjaZapisu, 1302,
                      u"Plik: " + NazwaPliku + u"|Katalog: " + Sciezka + u"|" + e.message(),
                      e.message());
  }
}

void TRaport_KPIR::ZamknijBazy_KPIR() {
  fmdm->mdWiersz.Close();
  fmdm->mdInfo.Close();
  fmdm->mdSpis.Close();
}

}  // namespace ledgerix
