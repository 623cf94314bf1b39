/*
 * Runs the program from its parameters to its exit code. Help, version and the two file commands
 * are answered first and return without opening the run log. An export opens the log, checks the
 * parameters, turns them into settings, hands both to the report run and then saves the log. What
 * saving reports about the error summary decides the exit code, so a failed export can still end
 * with 0.
 */
#include "app/program.h"

#include <memory>

#include "app/file_commands.h"
#include "app/report_run.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "base/error.h"
#include "base/unicode.h"
#include "build_settings.h"
#include "platform/files.h"
#include "platform/system.h"
#include "support/error_numbers.h"
#include "support/runlog.h"
#include "support/text.h"

namespace ledgerix {

namespace {

constexpr const char16_t* kOperacjaParametry = u"Odczytanie parametrów programu";

// The record the fifth parameter names, in upper case: "KP" when it is empty; empty when it names
// none the converter writes.
std::u16string Modul(const std::u16string& parametr) {
  // An empty parameter counts as "KP", so it passes the check in SprawdzParametry just as a
  // missing one does.
  if (parametr.empty()) return u"KP";
  std::u16string modul;
  for (const char16_t c : parametr) modul.push_back(WielkaLitera(c));
  // "ew" comes out as "EW", while "XY" comes out empty, which SprawdzParametry takes as the sign
  // of an unknown record.
  return modul == u"KP" || modul == u"EW" ? modul : std::u16string();
}

// Checks the command line; logs the first fault and returns false.
bool SprawdzParametry(TLogFile& log, const std::vector<std::u16string>& p) {
  // The checks run in the order of the parameters, and each size check guards the index read after
  // it. Parametry relies on a true result for p[0], p[1] and the record's name.
  if (p.empty()) {
    log.addLog(kOperacjaParametry, NrBledu::kBrakKatalogu, u"Brak scieżki do katalogu z raportami",
               true);
    return false;
  }
  if (p.size() < 2) {
    log.addLog(kOperacjaParametry, NrBledu::kBrakStandardu,
               u"Brak parametru określającego wejściowy standard polskich znaków", true);
    return false;
  }
  const std::u16string& standard = p[1];
  // The whole text is compared, so "12" or "1 " is refused and Parametry may read the first
  // character alone.
  if (standard != u"1" && standard != u"2" && standard != u"3" && standard != u"4") {
    log.addLog(kOperacjaParametry, NrBledu::kBrakStandardu,
               u"Błędna wartość parametru określającego standard polskich znaków", true);
    return false;
  }
  // The fifth parameter is optional: with four or fewer there is nothing to check.
  if (p.size() >= 5 && Modul(p[4]).empty()) {
    log.addLog(kOperacjaParametry, NrBledu::kWartoscParametru,
               u"Nieznana wartość piątego parametru (moduł): \"" + p[4] + u"\"; znane: KP, EW",
               true);
    return false;
  }
  return true;
}

// REQUIRES: SprawdzParametry returned true for the same list; the first two elements are read here
// without a size check.
TParametry Parametry(const std::vector<std::u16string>& p) {
  TParametry parametry;
  // The text is one digit from 1 to 4 by now, so "3" gives 3.
  parametry.Standard = p[1][0] - u'0';
  parametry.Sciezka = ZeSeparatorem(p[0]);
  // An optional parameter that is missing leaves its field as TParametry initialises it.
  if (p.size() >= 3) parametry.Podkatalog = p[2];
  if (p.size() >= 4) parametry.KatDocelowy = ZeSeparatorem(p[3]);
  if (p.size() >= 5) parametry.Modul = Modul(p[4]);
  return parametry;
}

}  // namespace

// The text is put together as UTF-8 and converted once at the end. Raw literals hold the fixed
// parts, with the version, the log directory and the error numbers appended between them, so line
// breaks and indents inside the literals are printed as they stand.
std::u16string Uzycie(LogPlace miejsce) {
  std::string text = "LEDGERIX ";
  text.append(build::kVersion).append(R"(: converts a revenue-and-expense ledger (KPIR) written as
dBase III tables into the JPK_PKPIR audit file (XML, form variant 1, 2 or 3, as WARFORM of
KPNAGL.dbf says).

Usage: ledgerix LEDGER_DIR STANDARD [SUBDIRECTORY] [TARGET_DIR] [MODULE]
       ledgerix --check FILE.xml
       ledgerix --summary FILE.xml PAGE.html
       ledgerix --help | --version

  LEDGER_DIR    directory with KPNAGL.dbf, KPPODM1.dbf, KPINFO.dbf, KPWIERSZ.dbf and, for form
                variants 2 and 3, KPSPIS.dbf; the report file is written there too
  STANDARD      how the ledger stores Polish letters: 1 Mazovia, 2 code page 852, 3 the letters
                themselves, 4 no conversion
  SUBDIRECTORY  optional subdirectory of the target directory, also part of the file name; one
                name, without a path separator
  TARGET_DIR    optional directory under which the XML file is written
  MODULE        optional record to export, letter case ignored: KP (when missing or empty) the
                revenue-and-expense ledger from KP*.dbf as JPK_PKPIR; EW the revenue record of
                lump-sum taxpayers from EWNAGL.dbf, EWPODM1.dbf and EWWIERSZ.dbf as JPK_EWP(4)
Parameters after the fifth are ignored.

Files a run writes:
  JPKKPnnn.xml      the document (JPKKP_SUB_nnn.xml with a subdirectory SUB; JPKEW... for the
                    revenue record), in the target directory followed by the subdirectory; nnn
                    counts on from the highest there
  LEDGERIX.rap      the report file in the ledger directory: the absolute path of the document
  LEDGERIX.log      the run log; every run appends its entries. Its directory: LEDGERIX_LOG_DIR
                    when set, else )");
  text.append(miejsce == LogPlace::kBesideExecutable
                  ? "logs/ beside the executable"
                  : "ledgerix/ in the user's state directory\n                    "
                    "($XDG_STATE_HOME, by default ~/.local/state)");
  // The same call names the directory in Uruchom, so the help shows where a run started in this
  // environment would log. An empty path is stated here as a fact, whereas an export ends on it.
  const LogDirectory katalog = RunLogDirectory(miejsce);
  text.append("; this executable's:\n                    ")
      .append(katalog.path.empty() ? "none (no home directory is known)"
                                   : Utf16ToUtf8(katalog.path))
      .append("\n");
  text.append(
      R"(  logs/LEDGERIX.ERR the error summary in the current directory's logs, only after a run that
                    logged an error (101 the log could not be made, 102 the log could not be
                    saved, 103 the run logged an error)

Error numbers of the log:
)");
  // The list is generated from the error table, so an entry given a usage text there appears here
  // without a change to this function. Entries without one are left out.
  for (const OpisBledu& b : TabelaBledow()) {
    if (b.uzycie == nullptr) continue;
    text.append("  ").append(std::to_string(Numer(b.numer))).append("  ").append(b.uzycie);
    text.push_back('\n');
  }
  text.append(R"(A successful export ends with the entry "Zakonczenie raportowania", error 0.

Looking into a JPK_PKPIR file of form variant 1, 2 or 3, or a revenue record JPK_EWP(4) (any
program's, edited or not); neither command writes a log, and both read the file once, however
large, in memory of the same size:
  --check FILE.xml    checks the file against the schema the root's namespace names and what the
                      schema cannot, by the rules an export applies itself (error 1310):
                      LiczbaWierszy and the control sums, K_1 rising by one from row to row, the
                      check digits of the taxpayer's NIP and of KSeF numbers; in JPK_PKPIR
                      K_9 = K_7 + K_8 and K_14 = K_12 + K_13 in every row, every K_2 within
                      DataOd..DataDo, the check digits of a Polish counterparty's NIP; in JPK_EWP(4)
                      every K_2 and K_3 within DataOd..DataDo, SumaPrzychodow the sum of K_8;
                      prints a line a finding (the schema's first), at most 100, then the verdict
  --summary FILE.xml PAGE.html
                      the same, and writes a one-page summary (a self-contained HTML page: the
                      taxpayer, the period, the verdict and findings, the totals of the amount
                      columns named by their titles in the book, revenue by month, against costs
                      in JPK_PKPIR; in JPK_EWP(4) the revenue at each rate of K_9 with the lump sum
                      it gives before deductions); printable on A4
  exit code 0: nothing found; 1: findings; 2: neither a JPK_PKPIR nor a JPK_EWP(4) file,
  unreadable, not well-formed XML (its line and column are printed), or the page could not be
  written

The exit code is 0 whenever the run reaches its end, failed exports included (read the outcome
from the files above), and 1 when the log directory cannot be made, an
old error summary cannot be removed (it would not describe this run), or a failed run's error
summary cannot be written (the report file in the ledger directory is then removed).
LEDGERIX_SCHEMA_CHECK=0 in the environment turns the schema check of the document off.
LEDGERIX_LOG_LOCK_WAIT=N waits at most N seconds (default 60) for another run's lock on the log.
)");
  return Utf8ToUtf16(text);
}

// Returns the exit code of the process. The file commands return their own codes; an export
// returns 1 when the log cannot be opened or the error summary cannot be settled, otherwise 0.
int Uruchom(const std::vector<std::u16string>& parametry, LogPlace miejsce) {
  // Asked alone, the usage and the version are printed before the log is touched.
  if (parametry.size() == 1 && parametry[0] == u"--help") {
    // This holds only for the option alone: "--help" followed by anything else falls through and
    // is taken as the ledger directory of an export.
    platform::WriteStandardOutput(Uzycie(miejsce));
    return 0;
  }
  if (parametry.size() == 1 && parametry[0] == u"--version") {
    std::u16string version = kTytulAplikacji;
    version.append(u" ").append(Utf8ToUtf16(build::kVersion)).append(u"\n");
    platform::WriteStandardOutput(version);
    return 0;
  }

  // The command is recognised by its first parameter alone, so a wrong number of file names gives
  // the usage line and code 2 instead of an export into a directory called "--check".
  if (!parametry.empty() && (parametry[0] == u"--check" || parametry[0] == u"--summary")) {
    if (parametry[0] == u"--check" && parametry.size() == 2) return RunCheck(parametry[1]);
    if (parametry[0] == u"--summary" && parametry.size() == 3)
      return RunSummary(parametry[1], parametry[2]);
    platform::ShowErrorMessage(kTytulAplikacji,
                               u"usage: ledgerix --check FILE.xml | ledgerix "
                               u"--summary FILE.xml PAGE.html");
    return 2;
  }

  // Declared outside the try block because the log is built inside it but used until the end of
  // the run.
  std::unique_ptr<TLogFile> log;
  try {
    const LogDirectory katalog = RunLogDirectory(miejsce);
    // Thrown rather than handled on the spot, so that a missing directory name and a log that
    // fails to open end in the same handler.
    if (katalog.path.empty()) {
      throw Error(
          u"Cannot name the log directory: neither LEDGERIX_LOG_DIR nor a home directory "
          u"(XDG_STATE_HOME, HOME) is set");
    }
    log = std::make_unique<TLogFile>(kNazwaDokumentu, katalog.path, katalog.ownerOnly);
  } catch (const Error& e) {
    // Nothing can be logged without the log directory: the error is shown and the run ends.
    platform::ShowErrorMessage(kTytulAplikacji, e.message());
    return 1;
  }
  // Logged before the parameters are checked, so a run refused for its parameters has its start in
  // the log too.
  log->addLog(u"Rozpoczęcie raportowania", NrBledu::kOk, u"", false);

  // Stays empty when the parameters are refused; the removal of the report file below then has no
  // directory to work in and is skipped.
  std::u16string sciezka;
  if (SprawdzParametry(*log, parametry)) {
    const TParametry ustawienia = Parametry(parametry);
    sciezka = ustawienia.Sciezka;
    // An Error or a standard exception is shown and goes no further, so control still reaches
    // savelog and the entries logged so far are saved. Neither handler sets the exit code.
    try {
      UruchomRaport(ustawienia, *log);
    } catch (const Error& e) {
      platform::ShowErrorMessage(kTytulAplikacji, e.message());
    } catch (const std::exception& e) {
      platform::ShowErrorMessage(kTytulAplikacji, Utf8ToUtf16(e.what()));
    }
  }

  // Two outcomes end the run with 1: an old summary that could not be removed, and a new one that
  // could not be written. Any other goes on to 0.
  const TLogFile::Podsumowanie podsumowanie = log->savelog();
  std::u16string summary = u"logs";
  summary.append(1, platform::PathSeparator()).append(u"LEDGERIX.ERR in the current directory");
  if (podsumowanie == TLogFile::Podsumowanie::kStareNieUsuniete) {
    // An old summary left in place would tell the caller about an earlier run.
    platform::ShowErrorMessage(kTytulAplikacji,
                               u"The error summary of an earlier run cannot be "
                               u"removed, so it does not describe this run: " +
                                   summary);
    return 1;
  }
  if (podsumowanie == TLogFile::Podsumowanie::kNieZapisane) {
    // Nothing may tell the caller of a success: a report file in the ledger directory, an
    // earlier export's or this run's, goes, and the exit code says what happened.
    std::u16string message = u"The run failed and its error summary cannot be written: " + summary;
    // The directory is known only if the parameters passed the check, whatever became of the
    // export afterwards.
    if (!sciezka.empty()) {
      const std::u16string report = sciezka + u"LEDGERIX.rap";
      // A report file that does not exist needs no removal and is no failure. One that cannot be
      // removed only lengthens the message, since the exit code is 1 either way.
      if (platform::FileExists(report) && !platform::RemoveFile(report))
        message.append(u"; the report file cannot be removed either: ").append(report);
    }
    platform::ShowErrorMessage(kTytulAplikacji, message);
    return 1;
  }
  // Reached also after refused parameters or a failed export, so a caller learns the outcome from
  // the files and not from this code.
  return 0;
}

}  // namespace ledgerix
