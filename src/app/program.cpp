#include "app/program.h"

#include <memory>

#include "app/report_run.h"
#include "app/settings.h"
#include "base/error.h"
#include "base/unicode.h"
#include "platform/system.h"
#include "support/runlog.h"
#include "support/text.h"

namespace ledgerix {

namespace {

constexpr const char16_t* kOperacjaParametry = u"Odczytanie parametrów programu";

// Checks the command line; logs the first fault and returns false.
bool SprawdzParametry(const std::vector<std::u16string>& p) {
  if (p.empty()) {
    Log->addLog(kOperacjaParametry, 1001, u"Brak scieżki do katalogu z raportami", true);
    return false;
  }
  if (p.size() < 2) {
    Log->addLog(kOperacjaParametry, 1002,
                u"Brak parametru określającego wejściowy standard polskich znaków", true);
    return false;
  }
  const std::u16string& standard = p[1];
  if (standard != u"1" && standard != u"2" && standard != u"3" && standard != u"4") {
    Log->addLog(kOperacjaParametry, 1002,
                u"Błędna wartość parametru określającego standard polskich znaków", true);
    return false;
  }
  return true;
}

void ZapamietajParametry(const std::vector<std::u16string>& p) {
  ParamStandard = p[1][0] - u'0';
  ParamSciezka = ZeSeparatorem(p[0]);
  if (p.size() >= 3) ParamPodkatalog = p[2];
  if (p.size() >= 4) ParamKatDocelowy = ZeSeparatorem(p[3]);
}

}  // namespace

int Uruchom(const std::vector<std::u16string>& parametry) {
  ParamStandard = 2;
  ParamSciezka.clear();
  ParamPodkatalog.clear();
  ParamKatDocelowy.clear();

  std::unique_ptr<TLogFile> log;
  try {
    log = std::make_unique<TLogFile>(kNazwaDokumentu);
  } catch (const Error& e) {
    // Nothing can be logged without the log directory: the error is shown and the run ends.
    platform::ShowErrorMessage(kTytulAplikacji, e.message());
    return 1;
  }
  Log = log.get();
  Log->addLog(u"Rozpoczęcie raportowania", 0, u"", false);

  if (SprawdzParametry(parametry)) {
    ZapamietajParametry(parametry);
    try {
      UruchomRaport();
    } catch (const Error& e) {
      platform::ShowErrorMessage(kTytulAplikacji, e.message());
    } catch (const std::exception& e) {
      platform::ShowErrorMessage(kTytulAplikacji, Utf8ToUtf16(e.what()));
    }
  }

  Log->savelog();
  Log = nullptr;
  return 0;
}

}  // namespace ledgerix
