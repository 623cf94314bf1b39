#include "app/report_kpir.h"

#include <memory>

#include "app/data_module.h"
#include "build_settings.h"
#include "dbf/table.h"
#include "dbf/values.h"
#include "jpk/control.h"
#include "jpk/header.h"
#include "jpk/info.h"
#include "jpk/inventory.h"
#include "jpk/rows1.h"
#include "jpk/rows2.h"
#include "jpk/subject.h"
#include "platform/files.h"
#include "platform/system.h"
#include "support/runlog.h"
#include "support/text.h"
#include "support/unicode.h"
#include "xml/document.h"

namespace ledgerix {

namespace {

constexpr const char16_t* kOperacjaZapisu = u"Zapis danych do pliku XML";

std::u16string Uri(const char* host, const char16_t* path) {
  return Utf8ToUtf16(build::kUriScheme) + u"://" + Utf8ToUtf16(host) + path;
}

// The moment of the call as a day count with the time of day as its fraction.
DateTime Teraz() {
  const platform::LocalTime t = platform::Now();
  return static_cast<DateTime>(dbf::DayNumber(t.year, t.month, t.day)) +
         (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
}

// Opens one KPIR table in the order of its column; logs 1203 when it cannot be opened.
bool OtworzTabele(TUniTable& tabela, const char16_t* kolumna, const std::u16string& plik,
                  const std::u16string& sciezka) {
  try {
    tabela.Close();
    tabela.IndexFieldNames = kolumna;
    tabela.Open();
    return true;
  } catch (const Error&) {
    Log->addLog(u"Otwieranie bazy " + plik, 1203, u"Baza " + plik + u" w katalogu:|" + sciezka,
                true);
    return false;
  }
}

}  // namespace

std::u16string AtrybutyKorzenia(std::uint8_t warForm) {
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
  WarForm = static_cast<std::uint8_t>(fmdm->mdNagl.FieldByName(u"WARFORM").AsInteger());
  wynik = OtworzTabele(fmdm->mdInfo, u"LP", u"KPINFO.dbf", Sciezka);
  if (wynik) wynik = OtworzTabele(fmdm->mdWiersz, u"K1", u"KPWIERSZ.dbf", Sciezka);
  if (wynik && WarForm == 2) wynik = OtworzTabele(fmdm->mdSpis, u"LP", u"KPSPIS.dbf", Sciezka);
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
  utworz(KatDocelowy);
  utworz(katalog);
  if (!platform::DirectoryExists(katalog)) {
    Log->addLog(kOperacjaZapisu, 1100, u"Katalog: " + katalog, true);
    return false;
  }

  Tfmdm& dm = *fmdm;
  WarForm = static_cast<std::uint8_t>(dm.mdNagl.FieldByName(u"WARFORM").AsInteger());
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

    bool ok = xml.AddNode(u"JPK", TekstXML(AtrybutyKorzenia(WarForm), true));
    if (!ok) {
      Log->addLog(u"Tworzenie węzła głównego", 1301, u"Węzeł: JPK", true);
    } else {
      {
        TUniTable& n = dm.mdNagl;
        const DateTime od = n.FieldByName(u"DOD").AsDateTime();
        const DateTime do_ = n.FieldByName(u"DDO").AsDateTime();
        const std::u16string waluta = n.FieldByName(u"KODWAL").AsString();
        const std::u16string urzad = n.FieldByName(u"KODURZEDU").AsString();
        TNaglowek naglowek(u"JPK_PKPIR", Utf8ToUtf16(std::to_string(WarForm)), u"1-0", 1, Teraz(),
                           od, do_, waluta, urzad);
        ok = naglowek.Zapisz2XML(xml);
      }
      if (ok) {
        // Columns are read one after the other, so a missing one is always the first missing.
        static constexpr const char16_t* kKolumny[] = {
            u"NIP",   u"NAZWA",  u"REGON",    u"KODKRAJU", u"WOJEWODZ", u"POWIAT", u"GMINA",
            u"ULICA", u"NRDOMU", u"NRLOKALU", u"MIEJSCOW", u"KOD",      u"POCZTA"};
        std::u16string w[std::size(kKolumny)];
        for (std::size_t i = 0; i < std::size(kKolumny); ++i)
          w[i] = dm.mdPodm1.FieldByName(kKolumny[i]).AsString();
        TPodmiot1 podmiot(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11],
                          w[12], WarForm);
        podmiot.UstawKodForm(u"JPK_PKPIR");
        ok = podmiot.Zapisz2XML(xml);
      }
      if (ok) {
        if (WarForm == 2) {
          TInfo2(dm.mdInfo).Zapisz2XML(xml);
        } else {
          TInfo(dm.mdInfo).Zapisz2XML(xml);
        }
      }
      if (ok && WarForm == 2) TSpisy(dm.mdSpis).Zapisz2XML(xml);
      if (ok && dm.mdWiersz.RecordCount() > 0) {
        std::int32_t liczba = 0;
        Amount suma = 0;
        if (WarForm == 2) {
          TWiersze2 wiersze(dm.mdWiersz);
          wiersze.Zapisz2XML(xml);
          liczba = wiersze.DajLWierszy();
          suma = wiersze.DajSumPrzych();
        } else {
          TWiersze wiersze(dm.mdWiersz);
          wiersze.Zapisz2XML(xml);
          liczba = wiersze.DajLWierszy();
          suma = wiersze.DajSumPrzych();
        }
        ok = TSumaCtrl(u"PKPIRCtrl", u"LiczbaWierszy", liczba, u"SumaPrzychodow", suma)
                 .Zapisz2XML(xml);
      }
      if (ok) {
        const bool zapisano = xml.Zapisz();
        zapisana();
        if (zapisano) {
          Log->addLog(u"Zakonczenie raportowania", 0,
                      u"Zapisano do pliku: " + NazwaPliku + u"|Katalog: " + Sciezka, true);
        } else {
          Log->addLog(kOperacjaZapisu, 1302, u"Plik: " + NazwaPliku + u"|Katalog: " + Sciezka,
                      true);
        }
      }
    }
    zapisana();
    return ok;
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
