#include "ledger_writer.h"

#include <filesystem>
#include <string>
#include <vector>

#include "dbf_writer.h"
#include "platform/codepage.h"
#include "support/unicode.h"

namespace ledgerix::tools {

namespace {

// The bytes of a text in the character standard: 1 Mazovia, 2 code page 852, otherwise
// Windows-1250.
std::string Encode(const char* utf8, int standard) {
  const int codePage = standard == 1 ? 620 : standard == 2 ? 852 : 1250;
  return platform::EncodeCodePage(codePage, Utf8ToUtf16(utf8));
}

std::string Money(long long grosze) {
  return DbfWriter::Number(grosze, 2);
}

}  // namespace

void WriteLedger(const LedgerOptions& o) {
  std::string dir = o.dir;
  if (!dir.empty() && dir.back() != '/') dir.push_back('/');
  if (!dir.empty()) std::filesystem::create_directories(dir);
  const int s = o.standard;
  {
    DbfWriter t({{"DWYTW", 'D', 8},
                 {"WARFORM", 'N', 1},
                 {"DOD", 'D', 8},
                 {"DDO", 'D', 8},
                 {"KODWAL", 'C', 3},
                 {"KODURZEDU", 'C', 4}},
                dir + "KPNAGL.dbf");
    if (!o.emptyHeader) {
      t.AddRow({DbfWriter::Date(2024, 2, 1), std::to_string(o.warform < 0 ? o.variant : o.warform),
                DbfWriter::Date(2024, 1, 1), DbfWriter::Date(2024, 1, 31), "PLN", "1471"});
    }
    t.Finish();
  }
  {
    DbfWriter t({{"NAZWA", 'C', 120},
                 {"REGON", 'C', 14},
                 {"KODKRAJU", 'C', 2},
                 {"WOJEWODZ", 'C', 36},
                 {"POWIAT", 'C', 36},
                 {"GMINA", 'C', 36},
                 {"ULICA", 'C', 65},
                 {"NRDOMU", 'C', 9},
                 {"NRLOKALU", 'C', 10},
                 {"MIEJSCOW", 'C', 56},
                 {"KOD", 'C', 8},
                 {"POCZTA", 'C', 56},
                 {"NIP", 'C', 10}},
                dir + "KPPODM1.dbf");
    t.AddRow({Encode("Zakład Usług Różnych Łukasz Żółć", s), "123456785", "PL",
              Encode("mazowieckie", s), Encode("Łódź", s), Encode("Śródmieście", s),
              Encode("Źródlana", s), "12", "3", Encode("Łódź", s), "90-001", Encode("Łódź", s),
              "1234563218"});
    t.Finish();
  }
  {
    DbfWriter t({{"LP", 'N', 5},
                 {"P1", 'N', 16, 2},
                 {"P2", 'N', 16, 2},
                 {"P3", 'N', 16, 2},
                 {"P4", 'N', 16, 2},
                 {"P5A", 'D', 8},
                 {"P5B", 'N', 16, 2}},
                dir + "KPINFO.dbf");
    if (!o.emptyInfo) {
      t.AddRow({"1", Money(1000000), Money(250050), Money(99), Money(0), "", ""});
      t.AddRow({"2", "", "", "", "", DbfWriter::Date(2024, 1, 31), Money(1234567)});
    }
    t.Finish();
  }
  if (o.variant == 2) {
    DbfWriter t({{"LP", 'N', 5}, {"P5A", 'D', 8}, {"P5B", 'N', 16, 2}}, dir + "KPSPIS.dbf");
    t.AddRow({"1", DbfWriter::Date(2024, 1, 1), Money(500000)});
    t.AddRow({"2", DbfWriter::Date(2024, 1, 31), Money(750025)});
    t.Finish();
  }
  std::vector<DbfColumn> columns = {{"K1", 'N', 9},   {"K2", 'D', 8},   {"K3", 'C', 20},
                                    {"K4", 'C', 100}, {"K5", 'C', 100}, {"K6", 'C', 100}};
  for (int k = 7; k <= 15; ++k)
    columns.push_back({std::string("K").append(std::to_string(k)), 'N', 16, 2});
  if (o.variant == 1) {
    columns.push_back({"K16", 'C', 100});
  } else {
    columns.push_back({"K16A", 'C', 100});
    columns.push_back({"K16B", 'N', 16, 2});
    columns.push_back({"K17", 'C', 100});
  }
  DbfWriter t(columns, dir + "KPWIERSZ.dbf");
  const std::string contractor = Encode("Hurtownia Świętokrzyska Spółka Jawna", s);
  const std::string address = Encode("ul. Żeromskiego 5, 25-001 Kielce", s);
  const std::string description = Encode("Sprzedaż usług księgowych", s);
  std::vector<std::string> row(columns.size());
  long deleted = o.deleted;
  for (long i = 1; i <= o.rows; ++i) {
    row[0] = std::to_string(i);
    row[1] = DbfWriter::Date(2024, 1, static_cast<int>(1 + (i - 1) % 31));
    row[2] = std::string("FV/").append(std::to_string(i)).append("/2024");
    row[3] = contractor;
    row[4] = address;
    row[5] = description;
    for (int k = 7; k <= 15; ++k)
      row[static_cast<std::size_t>(k - 1)] = k == 7 || k == 9 ? Money(i * 12345 % 1000000) : "";
    if (o.variant == 1) {
      row[15] = i % 10 == 0 ? Encode("Uwagi do zapisu", s) : "";
    } else {
      row[15] = i % 10 == 0 ? Encode("Badania i rozwój", s) : "";
      row[16] = i % 10 == 0 ? Money(10000) : "";
      row[17] = i % 7 == 0 ? Encode("Korekta", s) : "";
    }
    t.AddRow(row);
    // Deleted rows in between, which the converter must skip.
    if (deleted > 0) {
      --deleted;
      row[0] = std::to_string(i);
      t.AddRow(row, true);
    }
  }
  t.Finish();
}

}  // namespace ledgerix::tools
