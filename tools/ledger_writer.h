#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbf_writer.h"

namespace ledgerix::tools {

// A sample KPIR ledger: KPNAGL, KPPODM1, KPINFO, KPWIERSZ and, for form variants 2 and 3,
// KPSPIS; or a sample revenue record of a lump-sum taxpayer: EWNAGL, EWPODM1 and EWWIERSZ.
// The revenue record takes dir, warform, rows, standard, deleted, emptyHeader, languageDriver,
// varied, shuffle, company and ratesAsText; the rest belongs to the ledger.
struct LedgerOptions {
  std::string dir;   // where the tables go
  int variant = 1;   // the form variant whose tables are written (1, 2 or 3)
  int warform = -1;  // the "WARFORM" stored in the header table; -1: the variant (4 for EW)
  long rows = 20;    // rows of KPWIERSZ or EWWIERSZ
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
  // Form variant 3 and the revenue record: the taxpayer is a company rather than a person.
  bool company = false;
  // The ledger: the year of its period (January) and of its dates and document numbers.
  int year = 2024;
  // The revenue record: the rate K9 in a text column ("8,5", "12,5", " 3 ") rather than a number
  // column.
  bool ratesAsText = false;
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

// The columns of the revenue record's tables: the header table EWNAGL (DWYTW, WARFORM, DOD, DDO,
// KODURZEDU, CELZLOZ), the subject table EWPODM1 (the columns of KPPODM1 of form variant 3 without
// ROLNIK) and the rows table EWWIERSZ: K1, the dates K2 (entry) and K3 (revenue earned), K4
// (document), K5 (KSeF number), K6 (country code), K7 (counterparty's tax identifier), the
// revenue K8 in an amount column, the rate K9 (a number with 2 decimals, or a text) and the
// remarks K10.
std::vector<DbfColumn> EwHeaderColumns();
std::vector<DbfColumn> EwSubjectColumns();
std::vector<DbfColumn> EwRowColumns(AmountWidth amounts = {}, bool ratesAsText = false);

// The rates K9 of the revenue record in hundredths of a percent: 17, 15, 14, 12.5, 12, 10, 8.5,
// 5.5 and 3 percent.
inline constexpr int kEwRates[] = {1700, 1500, 1400, 1250, 1200, 1000, 850, 550, 300};

// Writes the revenue record's tables for the year 2026 (EWWIERSZ's dates lie in it), making the
// directory when it is missing. The taxpayer is a person, or a company (no person's names, the
// full name in NAZWA). Each rate of kEwRates is on one row of any nine of consecutive K1. Varied
// rows are the sales of an accounting office's client: invoices "FV/..." to companies and persons
// and cash register reports "RK/...", with a KSeF number on some invoices, the counterparty's
// country and tax identifier on most invoices (a Polish one a NIP whose check digit holds), and
// remarks on a few rows; the values of a row depend only on its K1. Throws std::runtime_error when
// the tables cannot be written.
void WriteRevenueRecord(const LedgerOptions& options);

}  // namespace ledgerix::tools
