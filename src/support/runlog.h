#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ledgerix {

// The cumulative run log beside the executable ("logs/<document>.log"). Entries are collected
// in memory and written, after every earlier run's lines, by savelog at the end of the run;
// savelog also writes the error summary of a failed run.
class TLogFile {
 public:
  // Makes the log directory when it is missing (an error that cannot be made throws) and loads
  // the existing log, or starts a new one with its header.
  explicit TLogFile(const std::u16string& ADokument);
  // Logs in an explicit directory (ending in the separator) instead of the executable's.
  TLogFile(const std::u16string& ADokument, const std::u16string& AKatalog);

  // Appends one entry; "|" in the description starts a new line.
  void addLog(const std::u16string& AOperacja, std::int32_t nr_bledu,
              const std::u16string& opis_bledu, bool CzyPodkreslenie);
  // The number of lines held, header and loaded lines included.
  std::int32_t numerr() const { return static_cast<std::int32_t>(strlog.size()); }
  void clearlog() {
    strlog.clear();
    PoczatekWpisow = 0;
  }
  // Writes the log file and the error summary; never throws. The log file is written under an
  // exclusive lock (a lock file beside it): the file as it is then, with this run's entries
  // after it, so runs saving at the same time keep each other's entries. The lock is waited for
  // at most CzekanieNaLog(); after that the summary names error 102 and the lock. Says what became
  // of the summary.
  enum class Podsumowanie {
    kTegoUruchomienia,  // the summary in place, or its absence, tells about this run
    kStareNieUsuniete,  // an old summary could not be removed, so the one in place is not this
                        // run's
    kNieZapisane,       // this run failed and its summary could not be written
  };
  Podsumowanie savelog();
  // How long a run waits for another run's lock on the log: 60 seconds, or the whole seconds
  // (0 to 3600) of LEDGERIX_LOG_LOCK_WAIT.
  static std::chrono::milliseconds CzekanieNaLog();
  // The text of an error number: the number right-aligned to four characters, ": " and its text.
  static std::u16string daj_blad(std::int32_t nr_bledu);

  const std::vector<std::u16string>& lines() const { return strlog; }
  const std::u16string& katalog() const { return Katalog; }
  const std::u16string& plik() const { return Plik; }

  bool OkLog = false;
  // The first positive error number of the run; 0 while there is none.
  std::int32_t Blad = 0;

 private:
  void Init(const std::u16string& ADokument);
  // The lines a new log file starts with.
  static std::vector<std::u16string> Naglowek(const std::u16string& ADokument);
  // Writes the log file; throws when it cannot be locked, read or written.
  void Zapisz() const;

  std::vector<std::u16string> strlog;
  // Where this run's entries begin in strlog, after the loaded lines or the header.
  std::size_t PoczatekWpisow = 0;
  std::u16string Dokument;
  std::u16string Plik;
  std::u16string Katalog;
};

// The run's log, owned by the entry for the whole process.
extern TLogFile* Log;

}  // namespace ledgerix
