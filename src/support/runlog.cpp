#include "support/runlog.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "base/error.h"
#include "base/unicode.h"
#include "build_settings.h"
#include "platform/files.h"
#include "platform/growing_file.h"
#include "platform/system.h"
#include "support/error_numbers.h"
#include "support/error_summary.h"
#include "support/log_lines.h"
#include "support/text.h"

namespace ledgerix {

namespace {

std::u16string Number(std::int64_t n) {
  return Utf8ToUtf16(std::to_string(n));
}

std::u16string TwoDigits(int n) {
  return std::u16string{static_cast<char16_t>(u'0' + n / 10 % 10),
                        static_cast<char16_t>(u'0' + n % 10)};
}

std::u16string FourDigits(int n) {
  return TwoDigits(n / 100) + TwoDigits(n % 100);
}

std::u16string Setting(const char* utf8) {
  return Utf8ToUtf16(utf8);
}

std::u16string WithoutExtension(const std::u16string& name) {
  const size_t dot = name.find_last_of(u'.');
  return dot == std::u16string::npos ? name : name.substr(0, dot);
}

}  // namespace

LogDirectory RunLogDirectory(LogPlace place) {
  LogDirectory katalog;
  if (std::optional<std::u16string> wybrany = platform::EnvironmentVariable(u"LEDGERIX_LOG_DIR");
      wybrany && !wybrany->empty()) {
    katalog.path = *wybrany;
  } else if (place == LogPlace::kBesideExecutable) {
    katalog.path = platform::ExecutableDirectory() + u"logs";
  } else if (std::optional<std::u16string> stan = platform::UserStateDirectory()) {
    katalog.path = *stan + platform::PathSeparator() + u"ledgerix";
    katalog.ownerOnly = true;
  } else {
    return {};
  }
  if (!platform::IsPathSeparator(katalog.path.back())) {
    katalog.path.push_back(platform::PathSeparator());
  }
  return katalog;
}

TLogFile::TLogFile(const std::u16string& ADokument, const std::u16string& AKatalog,
                   bool ownerOnly) {
  OwnerOnly = ownerOnly;
  Katalog = AKatalog;
  Init(ADokument);
}

void TLogFile::Init(const std::u16string& ADokument) {
  // Another run may make the directory at the same moment: it only has to exist afterwards.
  if (Katalog.empty() || !platform::CreateDirectories(Katalog, OwnerOnly)) {
    throw Error(u"Cannot create directory " + Katalog);
  }
  OkLog = platform::DirectoryExists(Katalog);
  if (!OkLog) return;
  Dokument = ADokument;
  Plik = ADokument + u".log";
}

std::vector<std::u16string> TLogFile::Naglowek(const std::u16string& ADokument) {
  const std::u16string indent = Spacje(11);
  return {
      u"  Raportowanie przebiegu tworzenia dokumentu " + ADokument,
      u"",
      u"Producent:    " + Setting(build::kMakerName),
      indent + Setting(build::kMakerAddress),
      indent + u"tel.: " + Setting(build::kMakerPhone1),
      Spacje(17) + Setting(build::kMakerPhone2),
      Spacje(17) + Setting(build::kMakerPhone3),
      indent + u"fax.: " + Setting(build::kMakerFax),
      indent + u"email: " + Setting(build::kMakerEmail) + u" ",
      indent + u"www: " + Setting(build::kMakerWww),
      u"",
      Powiel(u"=", 80),
  };
}

void TLogFile::addLog(const std::u16string& AOperacja, std::int32_t nr_bledu,
                      const std::u16string& opis_bledu, bool CzyPodkreslenie) {
  const platform::LocalTime now = platform::Now();
  strlog.emplace_back();
  strlog.push_back(TwoDigits(now.day) + u"." + TwoDigits(now.month) + u"." + FourDigits(now.year) +
                   u" Operacja: " + ZnakiSterujaceWidoczne(AOperacja));
  strlog.push_back(TwoDigits(now.hour) + u":" + TwoDigits(now.minute) + u":" +
                   TwoDigits(now.second) + u"   Błąd: " + daj_blad(nr_bledu));
  const std::vector<std::u16string> pieces = CzesciOpisu(opis_bledu);
  for (size_t i = 0; i < pieces.size(); ++i) {
    strlog.push_back((i == 0 ? DopelnijPrawa(u"Opis: ", 11, u" ") : Spacje(11)) + pieces[i]);
  }
  if (CzyPodkreslenie) strlog.push_back(Powiel(u"-", 80));
  if (Blad == 0 && nr_bledu > 0) Blad = nr_bledu;
}

std::u16string TLogFile::daj_blad(std::int32_t nr_bledu) {
  if (const char16_t* tekst = TekstBledu(nr_bledu)) {
    return DopelnijLewa(Number(nr_bledu), 4, u" ") + u": " + tekst;
  }
  return daj_blad(Numer(NrBledu::kInny));
}

void TLogFile::Dopisz() const {
  const std::u16string sciezka = Katalog + Plik;
  // The length of the log before an append that has not been seen through to its end.
  const std::u16string dlugosc = sciezka + u".append";
  platform::FileLock blokada(sciezka + u".lock", CzekanieNaLog());
  platform::GrowingFile log(sciezka);

  // A run killed during its append (or a power loss) may have left part of its entries: the log
  // goes back to what it was before them.
  std::string zapisana;
  if (platform::ReadWholeFile(dlugosc, zapisana)) {
    std::uint64_t przed = 0;
    const auto [koniec, blad] =
        std::from_chars(zapisana.data(), zapisana.data() + zapisana.size(), przed);
    if (blad == std::errc() && koniec == zapisana.data() + zapisana.size() && przed < log.Size())
      log.Truncate(przed);
    if (!platform::RemoveFileDurably(dlugosc)) throw Error(u"Cannot remove " + dlugosc);
  }

  // The entries go in the log's own encoding, after a line end of their own when the last line
  // has none; a log without text starts with its header.
  const std::uint64_t rozmiar = log.Size();
  const Kodowanie kodowanie = KodowanieZnacznika(log.Read(0, 3));
  std::string bajty;
  if (rozmiar <= DlugoscZnacznika(kodowanie)) {
    bajty = ZakodujLinie(Naglowek(Dokument), kodowanie);
  } else if (!KonczySieLinia(log.Read(rozmiar >= 2 ? rozmiar - 2 : 0, 2), kodowanie)) {
    bajty = ZakodujLinie({u""}, kodowanie);  // a line end alone, for the last line
  }
  bajty += ZakodujLinie(strlog, kodowanie);

  platform::WriteFileAtomically(dlugosc, std::to_string(rozmiar));
  try {
    log.Append(bajty);
  } catch (const Error&) {
    // A disk that filled up midway: the part written goes again at once.
    try {
      log.Truncate(rozmiar);
      platform::RemoveFileDurably(dlugosc);
    } catch (const Error&) {
      // Left for the next run, which cuts the log back to the recorded length.
    }
    throw;
  }
  // A length left behind would make the next run cut these entries away; so would one that a
  // power loss brings back, so the removal reaches the disk before the run reports success.
  if (!platform::RemoveFileDurably(dlugosc)) throw Error(u"Cannot remove " + dlugosc);
}

std::chrono::milliseconds TLogFile::CzekanieNaLog() {
  constexpr std::int64_t kDomyslnie = 60;
  std::int64_t sekundy = kDomyslnie;
  if (const auto tekst = platform::EnvironmentVariable(u"LEDGERIX_LOG_LOCK_WAIT")) {
    const std::string cyfry = Utf16ToUtf8(*tekst);
    std::int64_t wartosc = 0;
    const auto [koniec, blad] = std::from_chars(cyfry.data(), cyfry.data() + cyfry.size(), wartosc);
    if (blad == std::errc() && koniec == cyfry.data() + cyfry.size() && wartosc >= 0 &&
        wartosc <= 3600)
      sekundy = wartosc;
  }
  return std::chrono::seconds(sekundy);
}

TLogFile::Podsumowanie TLogFile::savelog() {
  const char16_t sep = platform::PathSeparator();
  Terr summary(u"logs" + std::u16string(1, sep) + WithoutExtension(Plik) + u".ERR");
  if (!OkLog) {
    summary.adderr(NrPodsumowania::kLogNieUtworzony, u"Plik: " + Plik);
  } else if (numerr() > 0) {
    std::u16string powod;
    bool written = true;
    try {
      Dopisz();
    } catch (const platform::LockTimeout&) {
      written = false;
      // Another run held the log all that time (a hung share, a stuck process): the entries
      // of this run are lost, and the caller learns why.
      powod.append(u"|Log zablokowany przez inne uruchomienie programu, czekano ")
          .append(Utf8ToUtf16(std::to_string(CzekanieNaLog().count() / 1000)))
          .append(u" s");
    } catch (const std::exception&) {
      written = false;
    }
    if (!written) {
      summary.adderr(NrPodsumowania::kLogNieZapisany, u"Plik: " + Plik + powod);
    } else if (Blad > 0) {
      summary.adderr(NrPodsumowania::kBladUruchomienia,
                     u"Błąd nr: " + daj_blad(Blad) + u"| Opis błędu w pliku: JPK\\LOGS\\" + Plik);
    }
  }
  if (!summary.OkError) return Podsumowanie::kStareNieUsuniete;
  return summary.saveerr() ? Podsumowanie::kTegoUruchomienia : Podsumowanie::kNieZapisane;
}

}  // namespace ledgerix
