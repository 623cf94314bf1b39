#pragma once

#include <cstdint>
#include <string>

namespace ledgerix {

class TLogFile;
class Tfmdm;

// What the command line settles for a run. Directory texts end in the path separator.
struct TParametry {
  std::int32_t Standard = 2;   // how the ledger stores Polish letters, 1 to 4
  std::u16string Sciezka;      // the ledger directory
  std::u16string Podkatalog;   // subdirectory of the target directory, may be empty
  std::u16string KatDocelowy;  // the target directory, may be empty
  // The record exported, the prefix of its tables and of the document's name: "KP" the
  // revenue-and-expense ledger, "EW" the revenue record of lump-sum taxpayers.
  std::u16string Modul = u"KP";
};

// The run's state, made by the entry and handed to the report run, the report and its sections:
// the settings, the run log and the data module. Nothing of a run lives in globals, so that its
// parts can be run and tested apart.
struct TKontekst {
  const TParametry& Parametry;
  TLogFile& Log;
  Tfmdm& dm;
};

}  // namespace ledgerix
