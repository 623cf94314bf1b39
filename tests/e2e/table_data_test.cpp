// Whole exports on ledgers whose tables are damaged or hold values that cannot be read, and on
// tables with the number forms of other dBase producers: no row, amount or date is lost or
// changed without an entry in the log.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "dbf_writer.h"
#include "ledger_writer.h"
#include "memo_writer.h"
#include "testing/log_lines.h"
#include "testing/run.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::SummaryFor;
const auto Sep = testing_support::Separator;
using Lines = std::vector<std::string>;

// Builds the lines of one log entry from its operation, its message and its description lines, so
// that whole runs can be compared.
const auto Entry = testing_support::LogEntry;

// Writes v with the low byte first, as the dBase header stores its lengths: header length at byte
// 8, record length at byte 10. For example 95 becomes 5F 00. Both bytes must already exist, since
// the string is not extended.
void Put16(std::string& b, std::size_t at, unsigned v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

// The cast to unsigned makes the shift well defined for negative values: -5 in 8 bytes gives FB
// and then seven times FF. `bytes` may be 8 at most, as a shift by 64 is undefined.
std::string LittleEndian(std::int64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i) & 0xFF));
  return out;
}

class TableData : public testing_support::ConverterRun {
 protected:
  TableData() { dir_.MakeDir("logs"); }

  fs::path Table(const std::string& name) const { return fs::path(Ledger()) / (name + ".dbf"); }

  // Each case starts without the log and the output of the one before, so a test may check that
  // Out() does not exist and compare the log as that of a single run.
  void WriteLedger(int variant, long rows) {
    fs::remove_all(Ledger());
    fs::remove(LogFile());
    fs::remove_all(Out());
    tools::LedgerOptions options;
    options.dir = Ledger();
    options.variant = variant;
    options.rows = rows;
    tools::WriteLedger(options);
  }

  // Hides the Run of the base class, hence the qualified call. The empty third argument means no
  // subdirectory and a name without a middle part, JPKKP001.xml.
  testing_support::RunResult Run() { return ConverterRun::Run({Ledger(), "3", "", Out()}); }
};

const auto ValueAt = tools::ValueOffset;

TEST_F(TableData, DamagedTableIsRefusedWithTheReasonAndNothingIsWritten) {
  // The measures of the rows table of variant 1. They are handed to each damage function, but
  // those for KPINFO and KPNAGL leave them unnamed, because they would not fit these tables.
  const std::size_t rowRecord = tools::DbfWriter(tools::RowColumns(1)).RecordLength();
  const std::size_t rowHeader = tools::DbfWriter(tools::RowColumns(1)).HeaderLength();
  const struct Case {
    const char* name;
    const char* table;
    long rows;
    // A plain function pointer, so the lambdas cannot capture and get the measures as arguments.
    // Offsets follow the dBase layout: 32 bytes of file header, then 32 for each field, with the
    // field's length at its byte 16. K7 is the seventh field, hence 32 + 6 * 32 + 16.
    void (*damage)(std::string& bytes, std::size_t header, std::size_t record);
    // Must agree word for word in the log and in the dump tool's output. For KPNAGL the size comes
    // from 32 + 6 * 32 + 1 = 225 bytes of header, one record of 33 and the end mark: 259.
    std::string reason;
  } cases[] = {
      {"cut short", "KPWIERSZ", 5,
       [](std::string& b, std::size_t header, std::size_t record) {
         // Keeps three whole records, while the count in the header stays 5.
         b.resize(header + 3 * record);
       },
       "the header counts 5 records, the file holds 3"},
      {"end mark where a record starts", "KPWIERSZ", 5,
       [](std::string& b, std::size_t header, std::size_t record) {
         // Two records stay, then comes the end mark, then spaces up to the length of five
         // records. The size thus agrees with the header, and the mark itself is what gives the
         // damage away.
         b.resize(header + 2 * record);
         b += '\x1A';
         b.resize(header + 5 * record, ' ');
       },
       "record 3 of the 5 the header counts starts with the end mark 0x1A"},
      {"record length 0xFFFF", "KPWIERSZ", 3,
       [](std::string& b, std::size_t, std::size_t) { Put16(b, 10, 0xFFFF); },
       "the fields make records of " + std::to_string(rowRecord) + " bytes, the header says 65535"},
      {"a field of length 0", "KPWIERSZ", 3,
       [](std::string& b, std::size_t, std::size_t) { b[32 + 6 * 32 + 16] = 0; },  // K7
       "the field K7 has length 0"},
      {"fields shorter than the records", "KPINFO", 2,
       [](std::string& b, std::size_t, std::size_t) { Put16(b, 10, b[10] + 1); },
       "the fields make records of 94 bytes, the header says 95"},
      {"header length beyond the file", "KPNAGL", 1,
       [](std::string& b, std::size_t, std::size_t) { Put16(b, 8, 0xFFFF); },
       // The header (6 fields), one record of 33 bytes, the end mark.
       "the header length 65535 lies beyond the end of the file (259 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLedger(1, c.rows);
    const fs::path table = Table(c.table);
    std::string bytes = ReadFile(table);
    c.damage(bytes, rowHeader, rowRecord);
    tools::WriteTable(table.string(), bytes);

    const auto run = Run();
    // A refused table does not change the exit code either; the log and the summary carry the
    // failure.
    EXPECT_EQ(run.exitCode, 0);
    const std::string file = std::string(c.table) + ".dbf";
    EXPECT_EQ(CompareRunEntries(Entry("Otwieranie bazy " + file, "1203: Błąd otwarcia bazy",
                                      {"Baza " + file + " w katalogu:", Ledger(), c.reason})),
              "");
    EXPECT_EQ(ReadFile(Summary()), SummaryFor("1203: Błąd otwarcia bazy"));
    // WriteLedger removed the directory, so its absence shows that the run did not even create it.
    EXPECT_FALSE(fs::exists(Out()));
    EXPECT_FALSE(fs::exists(fs::path(Ledger()) / "LEDGERIX.rap"));

    // The dump tool has to refuse the same bytes for the same reason, but it says so on standard
    // error and with exit code 1.
    const auto dump = testing_support::RunProgram(LEDGERIX_DBFDUMP, {table.string()}, dir_.path());
    EXPECT_EQ(dump.exitCode, 1);
    EXPECT_NE(dump.standardError.find(": " + c.reason), std::string::npos) << dump.standardError;
  }
}

TEST_F(TableData, UnreadableValuesAreLoggedPerColumnAndTheDocumentIsSaved) {
  WriteLedger(2, 5);
  const struct Patch {
    const char* table;
    std::size_t record;
    const char* column;
    // Padded to the column's width, because the patch overwrites as many bytes as it has itself. A
    // longer text would run into the next field, a shorter one would leave old characters behind
    // it.
    std::string stored;  // the field's whole width
  } patches[] = {
      {"KPINFO", 1, "P1", "            1,50"},
      {"KPWIERSZ", 4, "K7", "             ***"},
      {"KPWIERSZ", 2, "K7", "           12 34"},
      {"KPWIERSZ", 5, "K7", "            ****"},
      {"KPWIERSZ", 1, "K7", "          1.5E+3"},  // exponent form: read
      {"KPWIERSZ", 3, "K7", "      922337E+15"},  // beyond the amount range
      {"KPWIERSZ", 3, "K16B", "|\xB9\x01         ****"},
      {"KPWIERSZ", 2, "K2", "20230229"},
      {"KPWIERSZ", 5, "K1", "      5.5"},  // read as 6, but not the number stored
  };
  // Several patches change the same table, so each reads the file anew and builds on the ones
  // before. Records are counted from 1.
  for (const Patch& p : patches) {
    const fs::path table = Table(p.table);
    std::string bytes = ReadFile(table);
    const auto columns =
        std::string(p.table) == "KPINFO" ? tools::InfoColumns() : tools::RowColumns(2);
    bytes.replace(ValueAt(columns, p.record, p.column), p.stored.size(), p.stored);
    tools::WriteTable(table.string(), bytes);
  }

  const auto run = Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardError, "");
  // One entry for each table and column, in column order, with the records ascending whatever the
  // order of the patches. K7 has four unreadable values but shows records 2, 3 and 4; record 5 is
  // just counted. Record 1 is missing from the entry because 1.5E+3 is a readable number.
  const Lines entries = testing_support::Concat(
      {Entry("Odczyt danych z bazy", "1206: Błąd odczytu danych z bazy",
             {"Baza KPINFO.dbf, kolumna P1", "Nieczytelne wartości odczytane jako puste: 1",
              "Rekord 1: \"            1,50\""}),
       Entry("Odczyt danych z bazy", "1206: Błąd odczytu danych z bazy",
             {"Baza KPWIERSZ.dbf, kolumna K1", "Nieczytelne wartości odczytane jako puste: 1",
              "Rekord 5: \"      5.5\""}),
       Entry("Odczyt danych z bazy", "1206: Błąd odczytu danych z bazy",
             {"Baza KPWIERSZ.dbf, kolumna K2", "Nieczytelne wartości odczytane jako puste: 1",
              "Rekord 2: \"20230229\""}),
       Entry("Odczyt danych z bazy", "1206: Błąd odczytu danych z bazy",
             {"Baza KPWIERSZ.dbf, kolumna K7", "Nieczytelne wartości odczytane jako puste: 4",
              "Rekord 2: \"           12 34\"", "Rekord 3: \"      922337E+15\"",
              "Rekord 4: \"             ***\""}),
       Entry("Odczyt danych z bazy", "1206: Błąd odczytu danych z bazy",
             {"Baza KPWIERSZ.dbf, kolumna K16B", "Nieczytelne wartości odczytane jako puste: 1",
              "Rekord 3: \"\\x7C\\xB9\\x01         ****\""}),
       // The unreadable date is the zero date, which the schema does not take.
       Entry("Kontrola zgodności ze schematem", "1303: Dokument niezgodny ze schematem JPK_PKPIR",
             {"Plik: JPKKP001.xml", "Katalog: " + Out() + Sep(),
              "1. Wiersz K_1 \"2\" (rekord 2 w KPWIERSZ.dbf), element K_2, wartość "
              "\"1899-12-30\": Element 'K_2': [facet 'minInclusive'] The value '1899-12-30' is "
              "less than the minimum value allowed ('1900-01-01').",
              "Dalsze naruszenia: 0"}),
       // The values read as empty break the document's own rules: its sums, its numbering (K1
       // 5.5 read as 6) and the period (the zero date).
       Entry("Kontrola spójności dokumentu",
             "1310: Dokument niespójny: sumy, numeracja, daty lub cyfry kontrolne",
             {"Plik: JPKKP001.xml", "Katalog: " + Out() + Sep(), "numeracja K_1: 1",
              "data K_2 spoza okresu: 1", "sumy w wierszach: 5",
              "1. Wiersz K_1 \"1\" (rekord 1 w KPWIERSZ.dbf), element K_9, wartość \"123.45\": "
              "K_9 różni się od K_7 + K_8 = 1500.00",
              "2. Wiersz K_1 \"2\" (rekord 2 w KPWIERSZ.dbf), element K_2, wartość "
              "\"1899-12-30\": data spoza okresu 2024-01-01..2024-01-31",
              "3. Wiersz K_1 \"2\" (rekord 2 w KPWIERSZ.dbf), element K_9, wartość \"246.90\": "
              "K_9 różni się od K_7 + K_8 = 0.00",
              "4. Wiersz K_1 \"3\" (rekord 3 w KPWIERSZ.dbf), element K_9, wartość \"370.35\": "
              "K_9 różni się od K_7 + K_8 = 0.00",
              "5. Wiersz K_1 \"4\" (rekord 4 w KPWIERSZ.dbf), element K_9, wartość \"493.80\": "
              "K_9 różni się od K_7 + K_8 = 0.00",
              "6. Wiersz K_1 \"6\" (rekord 5 w KPWIERSZ.dbf), element K_1, wartość \"6\": K_1 nie "
              "następuje po 4 (poprzedni wiersz)",
              "7. Wiersz K_1 \"6\" (rekord 5 w KPWIERSZ.dbf), element K_9, wartość \"617.25\": "
              "K_9 różni się od K_7 + K_8 = 0.00",
              "Dalsze niezgodności: 0"}),
       Closing("JPKKP001.xml")});
  EXPECT_EQ(CompareRunEntries(entries), "");
  // The summary names the first error of the run, although 1303 and 1310 are logged after it.
  EXPECT_EQ(ReadFile(Summary()), SummaryFor("1206: Błąd odczytu danych z bazy"));

  // The document is saved as before: the unreadable values read as empty.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((Out() + "JPKKP001.xml").c_str()));
  const pugi::xml_node root = doc.child("JPK");
  // An amount read as empty is written as zero, so the element stays in the document.
  EXPECT_STREQ(root.child("PKPIRInfo").child_value("P_1"), "0.00");
  std::vector<std::string> k7;
  for (const pugi::xml_node row : root.children("PKPIRWiersz"))
    k7.push_back(row.child_value("K_7"));
  // The first row holds 1.5E+3 written out. The other four are the unreadable ones, which is also
  // why the log counts five rows whose sums do not agree: K_9 kept its old values.
  EXPECT_EQ(k7, (std::vector<std::string>{"1500.00", "0.00", "0.00", "0.00", "0.00"}));
  // The last element of the document comes after the rows, so the one before it is the last row.
  // Its stored 5.5 was logged as unreadable and yet gives K_1 the value 6.
  EXPECT_STREQ(root.last_child().previous_sibling().child_value("K_1"), "6");
}

TEST_F(TableData, ExponentFormAndFoxProColumnsReachTheDocument) {
  WriteLedger(1, 1);
  // The info table as Visual FoxPro writes it, each amount in another form.
  const double p2 = 2500.55;
  std::int64_t p2Bits;
  // Column type B holds the bytes of a double. Copying them into an integer of the same size lets
  // LittleEndian put them in file order without reading the double through a pointer of another
  // type.
  std::memcpy(&p2Bits, &p2, sizeof p2Bits);
  // Type Y is an integer counting ten-thousandths: 12345678 stands for 1234.5678 and is written as
  // 1234.57. P3 and P4 hold their numbers as text with an exponent, 139.45052 and -0.25.
  std::vector<tools::DbfColumn> layout = {
      {"LP", 'I', 4}, {"P1", 'Y', 8, 4}, {"P2", 'B', 8, 2}, {"P3", 'F', 16, 3}, {"P4", 'N', 16, 2}};
  const std::vector<std::string> row = {LittleEndian(1, 4), LittleEndian(12345678, 8),
                                        LittleEndian(p2Bits, 8), "1.3945052E+02", "-2.5E-1"};
  // The element each amount column reaches, with the text expected there.
  const std::pair<const char*, const char*> expected[] = {
      {"P_1", "1234.57"}, {"P_2", "2500.55"}, {"P_3", "139.45"}, {"P_4", "-0.25"}};
  // Type T is a day number and the milliseconds of that day, four bytes each. Both columns must be
  // added before the writer is made from the layout.
  layout.push_back({"P5A", 'T', 8});
  layout.push_back({"P5B", 'Y', 8, 4});
  tools::DbfWriter info(layout, 0, 0x30);
  // Five values for seven columns: the first record gives no date and no amount in P5A and P5B.
  info.AddRow(row);
  // 2024-01-31 23:59:59.999 is still that day.
  info.AddRow({LittleEndian(2, 4), "", "", "", "",
               LittleEndian(2460341, 4) + LittleEndian(86'399'999, 4), LittleEndian(-5, 8)});
  tools::WriteTable(Table("KPINFO").string(), info.Finish());

  ASSERT_EQ(Run().exitCode, 0);
  // No summary means that none of these forms was taken for an unreadable value.
  EXPECT_FALSE(fs::exists(Summary()));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((Out() + "JPKKP001.xml").c_str()));
  const pugi::xml_node section = doc.child("JPK").child("PKPIRInfo");
  for (const auto& [element, text] : expected) {
    SCOPED_TRACE(element);
    EXPECT_STREQ(section.child_value(element), text);
  }
  EXPECT_STREQ(section.child_value("P_5A"), "2024-01-31");
  EXPECT_STREQ(section.child_value("P_5B"), "0.00");  // -0.0005 rounds to even
}

// A text column of type M (a memo) is written with its text from the table's memo file, not as
// its block pointer; a rows table whose memo file is missing is refused with the reason.
TEST_F(TableData, MemoColumnsGiveTheirTexts) {
  WriteLedger(2, 0);
  std::vector<tools::DbfColumn> columns = tools::RowColumns(2);
  // The last column, K17, becomes a memo: ten characters that hold a block number in the memo file
  // instead of the text.
  columns.back() = {"K17", 'M', 10};
  // "Łódź" as Windows-1250 stores it, as the run's standard 3 reads a table naming no code page.
  const std::string polish =
      "\xA3\xF3"
      "d\x9F";
  std::vector<std::string> pointers;
  // Fills `pointers` with the block pointer of each text, in the order of the texts, so this has
  // to run before the rows are built.
  const std::string memo = tools::MemoFileBytes(
      tools::MemoFormat::kDbase3, {"Uwagi do zapisu, " + polish, "Druga uwaga"}, pointers);
  // 0x83 marks a dBase III table that has a memo file, matching the format of the memo bytes
  // above.
  tools::DbfWriter table(columns, 0, 0x83);
  for (int k1 = 1; k1 <= 3; ++k1) {
    std::vector<std::string> values(columns.size());
    values[0] = std::to_string(k1);
    values[1] = tools::DbfWriter::Date(2024, 1, k1);
    // K3 to K6 must not be blank, or the schema check would report them and a summary would
    // appear.
    values[2] = values[3] = values[4] = values[5] = "x";
    // The third row has no pointer and has to come out with an empty K_17, not with the text of
    // another row.
    values.back() = k1 <= 2 ? pointers[static_cast<std::size_t>(k1 - 1)] : "";
    table.AddRow(values);
  }
  tools::WriteTable(Table("KPWIERSZ").string(), table.Finish());
  // The memo file is found by the table's name, so it lies beside it and differs in the extension
  // alone.
  tools::WriteTable((fs::path(Ledger()) / "KPWIERSZ.dbt").string(), memo);

  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_FALSE(fs::exists(Summary())) << ReadFile(Summary());
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((Out() + "JPKKP001.xml").c_str()));
  std::vector<std::string> k17;
  for (const pugi::xml_node row : doc.child("JPK").children("PKPIRWiersz"))
    k17.push_back(row.child_value("K_17"));
  EXPECT_EQ(k17, (std::vector<std::string>{"Uwagi do zapisu, Łódź", "Druga uwaga", ""}));

  fs::remove(fs::path(Ledger()) / "KPWIERSZ.dbt");
  // The log is searched below for the reason, so the entries of the first run must not be in it.
  fs::remove(LogFile());
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_EQ(ReadFile(Summary()), SummaryFor("1203: Błąd otwarcia bazy"));
  EXPECT_NE(ReadFile(LogFile()).find("its memo file (.dbt or .fpt) is missing"), std::string::npos);
}

// Amounts stored with more than two decimals are rounded once, from the stored digits, to the two
// written; the control section's sums are those of the amounts as written, so they add up.
TEST_F(TableData, AmountsAreRoundedOnceAndTheControlSumsAddUpToTheRows) {
  WriteLedger(3, 0);
  const std::vector<tools::DbfColumn> columns = tools::RowColumns(3, {20, 6});
  // Looks columns up by name, since those inserted in variant 3 shift the indexes. An unknown name
  // fails the test but still returns 0, so the row is filled further and the failure is reported
  // with that name.
  const auto at = [&](const char* name) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i].name == name) return i;
    }
    ADD_FAILURE() << "no column " << name;
    return std::size_t{0};
  };
  // K9 and K9A stored, and as they are written.
  const struct {
    // writtenK9A is null where the amount rounds to zero, because K_9A is then left out. Rounding
    // twice would show: 1.234999 would go through 1.2350 to 1.24, and 0.005049 through 0.0050 to
    // 0.00, instead of 1.23 and 0.01.
    const char *k9, *k9a, *writtenK9, *writtenK9A;
  } rows[] = {
      {"0.004", "0.004", "0.00", nullptr},      {"0.004", "0.004", "0.00", nullptr},
      {"0.004", "0.004", "0.00", nullptr},      {"1.234999", "0.005049", "1.23", "0.01"},
      {"0.005049", "1.234999", "0.01", "1.23"}, {"-0.005", "-2.5", "0.00", "-2.50"},
  };
  tools::DbfWriter table(columns);
  int k1 = 0;
  for (const auto& r : rows) {
    std::vector<std::string> values(columns.size());
    values[at("K1")] = std::to_string(++k1);
    values[at("K2")] = tools::DbfWriter::Date(2024, 1, k1);
    // The texts that a row of this variant needs to pass the schema; the remaining columns stay
    // blank.
    for (const char* text : {"K3A", "K5A", "K5B", "K6"}) values[at(text)] = "x";
    // K_9 = K_7 + K_8 holds as written: K7 is rounded as K9 is.
    values[at("K7")] = r.k9;
    values[at("K9")] = r.k9;
    values[at("K9A")] = r.k9a;
    table.AddRow(values);
  }
  tools::WriteTable(Table("KPWIERSZ").string(), table.Finish());

  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_FALSE(fs::exists(Summary())) << ReadFile(Summary());
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((Out() + "JPKKP001.xml").c_str()));
  const pugi::xml_node root = doc.child("JPK");
  std::size_t i = 0;
  for (const pugi::xml_node row : root.children("PKPIRWiersz")) {
    // Stops before rows[i] is read past its end if the document has too many rows. Too few are
    // caught by the comparison after the loop.
    ASSERT_LT(i, std::size(rows));
    SCOPED_TRACE(i + 1);
    EXPECT_STREQ(row.child_value("K_9"), rows[i].writtenK9);
    // child_value gives "" both for a missing element and for an empty one, so the presence of
    // K_9A has to be checked separately.
    EXPECT_EQ(static_cast<bool>(row.child("K_9A")), rows[i].writtenK9A != nullptr);
    EXPECT_STREQ(row.child_value("K_9A"), rows[i].writtenK9A != nullptr ? rows[i].writtenK9A : "");
    ++i;
  }
  EXPECT_EQ(i, std::size(rows));
  // The written amounts give 1.23 + 0.01 = 1.24. The stored ones would add up to 1.247048 and
  // round to 1.25, a total that does not match the rows.
  EXPECT_STREQ(root.child("PKPIRCtrl").child_value("SumaPrzychodow"), "1.24");
  // Here 0.01 + 1.23 - 2.50 = -1.26, while the stored digits would give -1.247952 and so -1.25.
  EXPECT_STREQ(root.child("PKPIRCtrl").child_value("SumaPrzychodow2"), "-1.26");
}

}  // namespace
}  // namespace ledgerix
