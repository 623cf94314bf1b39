/*
 * Runs one report from connecting to closing, and turns the errors that end it early into log
 * entries. UruchomRaport owns the data module for the whole run and lends it, with the settings
 * and the log, to FormCreate, where each step runs only if the one before it succeeded.
 */
#include "app/report_run.h"

#include "app/data_module.h"
#include "app/report_error.h"
#include "app/report_kpir.h"
#include "base/unicode.h"
#include "dbf/table.h"
#include "support/runlog.h"

namespace ledgerix {

void FormCreate(const TKontekst& kontekst) {
  const std::u16string& modul = kontekst.Parametry.Modul;
  std::u16string IdentNazwy = u"JPK" + modul;
  const std::u16string& podkatalog = kontekst.Parametry.Podkatalog;
  // Modul "KP" with Podkatalog "2024" gives the prefix "JPKKP_2024_"; without a subdirectory it is
  // "JPKKP".
  if (!podkatalog.empty()) IdentNazwy += u"_" + podkatalog + u"_";

  TRaport_KPIR raport(kontekst, IdentNazwy);
  if (raport.Polacz()) {
    if (raport.OtworzBazyGlowne(modul)) {
      if (raport.OtworzBazy_KPIR()) {
        raport.Raportuj();
        raport.ZamknijBazy_KPIR();
      }
      raport.ZamknijBazyGlowne();
    }
    raport.Rozlacz();
  }
}

void UruchomRaport(const TParametry& parametry, TLogFile& log) {
  Tfmdm modul;
  try {
    FormCreate({parametry, log, modul});
  } catch (const BladRaportu& e) {
    // Caught before Error, its base class, so that the failure keeps its own number instead of
    // kInny.
    ZalogujBlad(log, e);
    throw;
  } catch (const TableError& e) {
    ZalogujBlad(log, BladRaportu(u"Odczyt danych z bazy", NrBledu::kOdczytBazy,
                                 u"Baza " + e.table() + u".dbf|" + e.message(), {}));
    throw;
  } catch (const Error& e) {
    ZalogujBlad(log, BladRaportu(u"Raportowanie", NrBledu::kInny, e.message(), {}));
    throw;
  } catch (const std::exception& e) {
    ZalogujBlad(log, BladRaportu(u"Raportowanie", NrBledu::kInny, Utf8ToUtf16(e.what()), {}));
    throw;
  }
}

}  // namespace ledgerix
