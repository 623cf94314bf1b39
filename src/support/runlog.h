#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/error_numbers.h"

namespace ledgerix {

// Where an executable keeps its run log when LEDGERIX_LOG_DIR names no directory.
enum class LogPlace {
  kBesideExecutable,  // "logs" beside it: a copy unpacked anywhere, the Windows folder
  kUserState,         // "ledgerix" in the user's state directory: the program a system package
                      // installed, whose own directory no user may write to
};

// The directory of the run log, ending in the separator: LEDGERIX_LOG_DIR when it is set and not
// empty, else the place's. Its `path` is empty when the place cannot be named (no home directory
// is known). Levels made in the user's state directory are the user's alone, as state is.
struct LogDirectory {
  std::u16string path;
  bool ownerOnly = false;
};
LogDirectory RunLogDirectory(LogPlace place);

// The cumulative run log "<document>.log" in its directory (RunLogDirectory). A run's entries are
// collected in memory and appended, after every earlier run's bytes, which stay as they are, by
// savelog at the end of the run; savelog also writes the error summary of a failed run. The log
// is never read whole: an append looks only at the log's first and last bytes (its encoding,
// whether it ends with a line end).
class TLogFile {
 public:
  // Logs in `AKatalog` (ending in the separator), making its missing levels (accessible to their
  // owner alone with `ownerOnly`): a directory that cannot be made throws.
  TLogFile(const std::u16string& ADokument, const std::u16string& AKatalog, bool ownerOnly = false);

  // Appends one entry; "|" in the description starts a new line, and a control character
  // (a line feed, a carriage return) in it or in the operation is shown as "\xHH" (CzesciOpisu).
  void addLog(const std::u16string& AOperacja, std::int32_t nr_bledu,
              const std::u16string& opis_bledu, bool CzyPodkreslenie);
  void addLog(const std::u16string& AOperacja, NrBledu nr_bledu, const std::u16string& opis_bledu,
              bool CzyPodkreslenie) {
    addLog(AOperacja, Numer(nr_bledu), opis_bledu, CzyPodkreslenie);
  }
  // The number of lines of this run's entries.
  std::int32_t numerr() const { return static_cast<std::int32_t>(strlog.size()); }
  void clearlog() { strlog.clear(); }
  // Appends this run's entries to the log file and writes the error summary; never throws. The
  // entries are appended under an exclusive lock (a lock file beside the log), held for the
  // append alone, so runs saving at the same time keep each other's entries. A new (or empty)
  // log starts with its header. The log is the old one, or the old one followed by all of the
  // run's entries, whenever the run is killed or the power fails: before the append the log's
  // length is recorded beside it (`<log>.append`, synced), and removed durably once the entries
  // are synced; the next run, under the lock, cuts a log that an unfinished append left longer
  // back to that length. The lock is waited for at most CzekanieNaLog(); after that the summary
  // names error 102 and the lock. Says what became of the summary.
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

  // This run's entries, line by line.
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
  // Appends the entries to the log file; throws when it cannot be locked or written.
  void Dopisz() const;

  std::vector<std::u16string> strlog;
  std::u16string Dokument;
  std::u16string Plik;
  std::u16string Katalog;
  bool OwnerOnly = false;  // the levels of Katalog it makes are its owner's alone
};

}  // namespace ledgerix
