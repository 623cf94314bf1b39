#include "app/report_kpir.h"

#include <memory>
#include <optional>
#include <string>

#include "app/data_module.h"
#include "app/log_descriptions.h"
#include "app/report_error.h"
#include "base/calendar.h"
#include "base/unicode.h"
#include "dbf/table.h"
#include "ewp/sections.h"
#include "jpk/root.h"
#include "kpir/sections.h"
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
constexpr const char16_t* kOperacjaSpojnosci = u"Kontrola spójności dokumentu";
// Complaints of the schema, and findings of the consistency rules, described one by one in the
// log; the rest are counted.
constexpr std::size_t kOpisaneNaruszenia = 10;

// The check against the schema runs unless the environment turns it off for the run.
bool KontrolaWlaczona() {
  const std::optional<std::u16string> ustawienie =
      platform::EnvironmentVariable(u"LEDGERIX_SCHEMA_CHECK");
  return !ustawienie || *ustawienie != u"0";
}

// The moment of the call as a day count with the time of day as its fraction.
DateTime Teraz() {
  const platform::LocalTime t = platform::Now();
  return static_cast<DateTime>(DayNumber(t.year, t.month, t.day)) +
         (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
}

}  // namespace

bool TRaport_KPIR::WariantEwidencjiZnany() {
  TUniTable& nagl = Kontekst.dm.mdNagl;
  const TField* pole = nagl.FindField(u"WARFORM");
  if (pole == nullptr || pole->IsNull()) return true;
  const std::int64_t nieczytelne = pole->UnreadableCount();
  const std::int32_t wariant = pole->AsInteger();
  if (pole->UnreadableCount() == nieczytelne && (wariant == 0 || wariant == 4)) return true;
  // A variant the converter does not know is not guessed: no document is written.
  Kontekst.Log.addLog(u"Odczyt danych z bazy", NrBledu::kOdczytBazy,
                      u"Baza " + nagl.TableName + u".dbf|Kolumna WARFORM: nieznany wariant " +
                          u"formularza \"" + Obetnij(pole->AsString()) +
                          u"\"; znany: 4 (JPK_EWP(4))",
                      true);
  return false;
}

bool TRaport_KPIR::OtworzBazy_KPIR() {
  Tfmdm& dm = Kontekst.dm;
  if (Ewidencja()) {
    WarForm = 4;
    dm.mdWiersz.TableName = u"EWWIERSZ";
    BazyOtwarte = WariantEwidencjiZnany() &&
                  OtworzBaze(Kontekst.Log, dm.mdWiersz, u"EWWIERSZ.dbf", u"K1", Sciezka);
    return BazyOtwarte;
  }
  WarForm = dm.mdNagl.FieldByName(u"WARFORM").AsInteger();
  bool wynik = OtworzBaze(Kontekst.Log, dm.mdInfo, u"KPINFO.dbf", u"LP", Sciezka);
  if (wynik) wynik = OtworzBaze(Kontekst.Log, dm.mdWiersz, u"KPWIERSZ.dbf", u"K1", Sciezka);
  if (wynik && (WarForm == 2 || WarForm == 3))
    wynik = OtworzBaze(Kontekst.Log, dm.mdSpis, u"KPSPIS.dbf", u"LP", Sciezka);
  BazyOtwarte = wynik;
  return wynik;
}

void TRaport_KPIR::Raportuj() {
  if (!BazyOtwarte) return;
  const std::u16string katalog = KatalogWyjsciowy();
  // Checks the document against the schema of its namespaces while it is written; it outlives
  // the document, which hands it every byte.
  std::unique_ptr<SchemaCheck> kontrola;
  // The rules of the document's own consistency go with the schema check: both or neither.
  std::unique_ptr<DocumentRules> reguly;
  if (KontrolaWlaczona()) {
    kontrola = std::make_unique<SchemaCheck>(
        Ewidencja() ? SchemaCheck::Form::Ewp : SchemaFormOf(WarForm), kOpisaneNaruszenia);
    reguly = std::make_unique<DocumentRules>(
        kOpisaneNaruszenia,
        Ewidencja() ? DocumentRules::Structure::kRevenueRecord : DocumentRules::Structure::kLedger);
  }
  try {
    const bool zapisano = ZapiszDokument(katalog, kontrola.get(), reguly.get());
    ZalogujWynik(zapisano, katalog, kontrola.get(), reguly.get());
  } catch (const BladRaportu&) {
    throw;
  } catch (const TableError&) {
    throw;
  } catch (const Error& e) {
    // Everything else that goes wrong here concerns the document or its saving.
    throw BladRaportu(kOperacjaZapisu, NrBledu::kZapisXml,
                      u"Plik: " + NazwaPliku + u"|Katalog: " + Sciezka + u"|" + e.message(),
                      e.message());
  }
}

std::u16string TRaport_KPIR::KatalogWyjsciowy() const {
  // Another export may make the directory at the same moment: it only has to exist afterwards.
  const std::u16string katalog = KatDocelowy + Podkatalog;
  if (!PodkatalogPoprawny) {
    throw BladRaportu(kOperacjaZapisu, NrBledu::kKatalog, u"Katalog: " + katalog,
                      u"Cannot use directory " + katalog + u": the subdirectory is not one name");
  }
  for (const std::u16string& sciezka : {KatDocelowy, katalog}) {
    if (!platform::DirectoryExists(sciezka) && !platform::CreateDirectoryLevel(sciezka) &&
        !platform::DirectoryExists(sciezka)) {
      throw BladRaportu(kOperacjaZapisu, NrBledu::kKatalog, u"Katalog: " + katalog,
                        u"Cannot create directory " + sciezka);
    }
  }
  if (!platform::DirectoryExists(katalog)) {
    throw BladRaportu(kOperacjaZapisu, NrBledu::kKatalog, u"Katalog: " + katalog,
                      u"Cannot find directory " + katalog);
  }
  return katalog;
}

bool TRaport_KPIR::ZapiszDokument(const std::u16string& katalog, SchemaCheck* kontrola,
                                  DocumentRules* reguly) {
  Tfmdm& dm = Kontekst.dm;
  // A table that has to be sorted on a larger scale than memory allows does it while its rows
  // are written, in scratch files beside the document: the disk the document needs room on.
  dm.mdConnect.ScratchDirectory = katalog;
  TXML xml(NazwaPliku, katalog, u"1.0", u"UTF-8", Sciezka + u"LEDGERIX.rap");
  // The document's own name, however this ends: when another export took the settled name
  // meanwhile, the save has moved on to the next free one. What is left of an unsaved document
  // goes with `xml`.
  struct Nazwa {
    TRaport_KPIR& raport;
    const TXML& xml;
    ~Nazwa() {
      raport.NazwaPliku = xml.plik();
      raport.PlikXML = nullptr;
    }
  } nazwa{*this, xml};
  PlikXML = &xml;
  xml.UstawKolejnaNazwe([this] { return DajNazwePliku(IdentNazwyPliku); });
  xml.UstawKopie(kontrola);

  // The root opens the document in the output directory.
  try {
    xml.AddNode(u"JPK", TekstXML(Ewidencja() ? AtrybutyKorzeniaEWP() : AtrybutyKorzenia(WarForm),
                                 true, Kontekst.Parametry.Standard));
  } catch (const Error& e) {
    throw BladRaportu(u"Tworzenie węzła głównego", NrBledu::kWezelGlowny,
                      u"Węzeł: JPK|" + e.message(), e.message());
  }
  TLogFile& log = Kontekst.Log;
  if (Ewidencja()) {
    ZapiszSekcjeEWP(xml, Kontekst.Parametry.Standard, Teraz(), reguly,
                    {dm.mdNagl, dm.mdPodm1, dm.mdWiersz});
    for (TUniTable* tabela : {&dm.mdNagl, &dm.mdPodm1, &dm.mdWiersz})
      ZalogujNieczytelne(log, *tabela);
    return xml.Zapisz();
  }
  const TKontekstSekcji sekcje{WarForm, Kontekst.Parametry.Standard, Teraz(),
                               [&log](const TUniTable& info) {
                                 log.addLog(u"Tworzenie węzła PKPIRInfo", NrBledu::kPustaBaza,
                                            u"Baza: " + info.TableName, true);
                               },
                               reguly};
  ZapiszSekcjeKPIR(xml, sekcje, {dm.mdNagl, dm.mdPodm1, dm.mdInfo, dm.mdSpis, dm.mdWiersz});
  // Values the sections took as empty because they could not be read: the document is saved
  // all the same, and the log tells the caller.
  for (TUniTable* tabela : {&dm.mdNagl, &dm.mdPodm1, &dm.mdInfo, &dm.mdSpis, &dm.mdWiersz})
    ZalogujNieczytelne(log, *tabela);
  return xml.Zapisz();
}

void TRaport_KPIR::ZalogujWynik(bool zapisano, const std::u16string& katalog, SchemaCheck* kontrola,
                                const DocumentRules* reguly) {
  TLogFile& log = Kontekst.Log;
  if (zapisano && kontrola != nullptr) {
    // The file stays saved as written, so that it can be looked into; the verdict goes to the
    // log before the closing entry, and the error summary tells the caller.
    const SchemaVerdict werdykt = kontrola->Finish();
    if (!werdykt.checked) {
      log.addLog(kOperacjaKontroli, NrBledu::kInny,
                 u"Plik: " + NazwaPliku + u"|Katalog: " + katalog +
                     u"|Nie można sprawdzić dokumentu: " + JednaLinia(werdykt.failure),
                 true);
    } else if (!werdykt.valid()) {
      log.addLog(kOperacjaKontroli, NrBledu::kSchemat,
                 OpisNaruszen(werdykt, Kontekst.dm.mdWiersz, NazwaPliku, katalog), true);
    }
  }
  if (zapisano && reguly != nullptr && reguly->count() > 0) {
    // The books cannot be mended here: the document stays saved, and the caller is told.
    log.addLog(kOperacjaSpojnosci, NrBledu::kSpojnosc,
               OpisNiespojnosci(*reguly, Kontekst.dm.mdWiersz, NazwaPliku, katalog), true);
  }
  if (zapisano) {
    log.addLog(u"Zakonczenie raportowania", NrBledu::kOk,
               u"Zapisano do pliku: " + NazwaPliku + u"|Katalog: " + Sciezka, true);
  } else {
    log.addLog(kOperacjaZapisu, NrBledu::kZapisXml,
               u"Plik: " + NazwaPliku + u"|Katalog: " + Sciezka, true);
  }
}

void TRaport_KPIR::ZamknijBazy_KPIR() {
  Tfmdm& dm = Kontekst.dm;
  dm.mdWiersz.Close();
  dm.mdInfo.Close();
  dm.mdSpis.Close();
}

}  // namespace ledgerix
