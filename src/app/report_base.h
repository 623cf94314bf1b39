#pragma once

#include <string>

#include "app/run_context.h"

namespace ledgerix {

class TXML;
class TUniTable;

// Opens a table of the connection in ascending order of the column; a failure is logged as
// 1203 for the file (with the reason when the table is damaged) and gives false.
bool OtworzBaze(TLogFile& log, TUniTable& tabela, const std::u16string& plik,
                const std::u16string& kolumna, const std::u16string& sciezka);

// The base of the report: the directories of the run, the name of the output file, and the
// connection to the ledger directory with its header and subject tables (of the run's data
// module).
class TRaport {
 public:
  // Takes the directories from the run's settings and settles NazwaPliku from the names
  // already in the output directory.
  TRaport(const TKontekst& kontekst, const std::u16string& IdentNazwy);
  virtual ~TRaport() = default;
  TRaport(const TRaport&) = delete;
  TRaport& operator=(const TRaport&) = delete;

  // The output file name for the prefix: the prefix, a counter one higher than the highest one
  // already in the output directory (three digits at least), ".xml".
  std::u16string DajNazwePliku(const std::u16string& IdentNazwy) const;

  // Connects to the ledger directory; a failure is logged (1200).
  bool Polacz();
  // Opens the header and subject tables of the module (Modul2 "NAGL", Modul2 "PODM1"); a failure
  // is logged (1203).
  bool OtworzBazyGlowne(const std::u16string& Modul2);
  void ZamknijBazyGlowne();
  void Rozlacz();

  const TKontekst Kontekst;
  std::u16string Sciezka;
  bool Polaczenie = false;
  bool BazyOtwarte = false;
  TXML* PlikXML = nullptr;
  std::u16string NazwaPliku;
  std::u16string KatDocelowy;
  std::u16string Podkatalog;
  // False when the subdirectory given is not a single name ("..", "a/b"): the output directory
  // would lie elsewhere than inside the target directory, so none is made.
  bool PodkatalogPoprawny = true;
  // The prefix of the output file names, for the next name when the settled one is taken.
  std::u16string IdentNazwyPliku;
};

}  // namespace ledgerix
