#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbf_writer.h"

namespace ledgerix::tools {

// A sample KPIR ledger: KPNAGL, KPPODM1, KPINFO, KPWIERSZ and, for form variants 2 and 3,
// KPSPIS.
struct LedgerOptions {
  std::string dir;   // where the tables go
  int variant = 1;   // the form variant whose tables are written (1, 2 or 3)
  int warform = -1;  // the "WARFORM" stored in the header table; -1: the variant
  long rows = 20;    // rows of KPWIERSZ
  int standard =
      3;  // how texts store Polish letters: 1 Mazovia, 2 code page 852, else Windows-1250
  long deleted = 0;          // deleted records between the rows
  bool emptyHeader = false;  // a header table without rows
  bool emptyInfo = false;    // an info table without rows
  // The language-driver byte of every table's header (0: the tables name no code page).
  std::uint8_t languageDriver = 0;
  // Rows as an accounting office's ledger has them: contractors, addresses and descriptions
  // from a list of Polish ones, revenue and cost rows with amounts in the columns they belong
  // to, dates through the month. The values of a row depend only on its K1, so a shuffled
  // table holds the same rows as an ordered one.
  bool varied = false;
  // Rows written in a fixed pseudo-random order of K1 instead of ascending K1.
  bool shuffle = false;
  // Form variant 3: the taxpayer is a company rather than a person.
  bool company = false;
};

// The length and decimals of a table's amount columns.
struct AmountWidth {
  int length = 16;
  int decimals = 2;
};

// The columns of the ledger's tables, as the ledger writer writes them: the header table KPNAGL,
// the subject table KPPODM1, the info table KPINFO, the inventory table KPSPIS and the rows table
// KPWIERSZ of a form variant. Tables of tests that store wider amounts give their width.
// Variant 3 adds its own columns: CELZLOZ to the header; IMIE, NAZWISKO, DATAUR, EMAIL,
// TELEFON, KASOWY and ROLNIK to the subject; and rows of K1, K2, K3A, K3B, K4A, K4B, K5A, K5B,
// K6, K7 to K15 with K9A after K9 and K14A after K14, K16A, K16B and K17.
std::vector<DbfColumn> HeaderColumns(int variant = 1);
std::vector<DbfColumn> SubjectColumns(int variant = 1);
std::vector<DbfColumn> InfoColumns(AmountWidth amounts = {});
std::vector<DbfColumn> InventoryColumns(AmountWidth amounts = {});
std::vector<DbfColumn> RowColumns(int variant, AmountWidth amounts = {});
// A rows table that either variant's rows writer can walk: K1 to K15, then K16 of variant 1 and
// K16A, K16B, K17 of variant 2.
std::vector<DbfColumn> RowColumnsOfBothVariants(AmountWidth amounts = {});

// Writes the tables, making the directory when it is missing; throws std::runtime_error when they
// cannot be written.
void WriteLedger(const LedgerOptions& options);

}  // namespace ledgerix::tools
