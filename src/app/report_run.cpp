#include "app/report_run.h"

#include <memory>

#include "app/data_module.h"
#include "app/report_kpir.h"
#include "app/settings.h"
#include "base/unicode.h"
#include "dbf/table.h"
#include "support/runlog.h"

namespace ledgerix {

void FormCreate() {
  std::u16string IdentNazwy = u"JPKKP";
  if (!ParamPodkatalog.empty()) IdentNazwy += u"_" + ParamPodkatalog + u"_";

  TRaport_KPIR raport(ParamSciezka, IdentNazwy, ParamKatDocelowy, ParamPodkatalog);
  if (raport.Polacz()) {
    if (raport.OtworzBazyGlowne(u"KP")) {
      if (raport.OtworzBazy_KPIR()) {
        raport.Raportuj();
        raport.ZamknijBazy_KPIR();
      }
      raport.ZamknijBazyGlowne();
    }
    raport.Rozlacz();
  }
  raport.Destruct();
}

void UruchomRaport() {
  auto modul = std::make_unique<Tfmdm>();
  fmdm = modul.get();
  struct Zwolnij {
    ~Zwolnij() { fmdm = nullptr; }
  } zwolnij;
  try {
    FormCreate();
  } catch (const BladRaportu& e) {
    Log->addLog(e.operacja(), e.numer(), e.opis(), true);
    throw;
  } catch (const TableError& e) {
    Log->addLog(u"Odczyt danych z bazy", 1206, u"Baza " + e.table() + u".dbf|" + e.message(), true);
    throw;
  } catch (const Error& e) {
    Log->addLog(u"Raportowanie", 9999, e.message(), true);
    throw;
  } catch (const std::exception& e) {
    Log->addLog(u"Raportowanie", 9999, Utf8ToUtf16(e.what()), true);
    throw;
  }
}

}  // namespace ledgerix
