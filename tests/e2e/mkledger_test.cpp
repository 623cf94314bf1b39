// The sample ledger tool's command line: a wrong argument is refused before anything is written;
// the tables of a KPIR ledger and of a revenue record, read back by the table engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "dbf/table.h"
#include "ledger_writer.h"
#include "platform/codepage.h"
#include "rules/check_digits.h"
#include "testing/run.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;

// Each case runs the tool in a new, empty directory and checks three things together: the exit
// code, which stream carries the text, and that nothing was left behind. The cases with two
// conflicting options come in both orders where order could matter, so a check made only while the
// second option is parsed would not pass by luck.
TEST(Mkledger, ArgumentsAreCheckedBeforeAnythingIsWritten) {
  const struct Case {
    std::vector<std::string> args;
    // 0 when help is asked for, even after other options, and 2 for a refused command line.
    int exitCode;
    bool usage;  // the usage on standard output
  } cases[] = {
      {{"--help"}, 0, true},
      {{"ledger", "--rows", "3", "--help"}, 0, true},
      {{}, 2, false},
      {{"--rows", "3"}, 2, false},  // an option where the directory belongs
      {{"ledger", "--rowz", "3"}, 2, false},
      {{"ledger", "--rows"}, 2, false},
      {{"ledger", "--rows", "abc"}, 2, false},
      {{"ledger", "--rows", "12abc"}, 2, false},
      {{"ledger", "--rows", ""}, 2, false},
      {{"ledger", "--rows", "-1"}, 2, false},
      {{"ledger", "--rows", "99999999999999999999"}, 2, false},
      {{"ledger", "--deleted", "x"}, 2, false},
      {{"ledger", "--variant", "4"}, 2, false},
      {{"ledger", "--standard", "0"}, 2, false},
      {{"ledger", "--standard", "5"}, 2, false},
      {{"ledger", "--varied", "--variant"}, 2, false},
      {{"ledger", "--module"}, 2, false},
      {{"ledger", "--module", "EWP"}, 2, false},
      {{"ledger", "--module", "ew"}, 2, false},
      {{"ledger", "--module", "EW", "--variant", "3"}, 2, false},  // a variant is the ledger's
      {{"ledger", "--variant", "1", "--module", "EW"}, 2, false},
      {{"ledger", "--rates-as-text"}, 2, false},  // the rates are the revenue record's
      {{"ledger", "--module", "KP", "--rates-as-text"}, 2, false},
      {{"ledger", "--year", "1999"}, 2, false},
      {{"ledger", "--module", "EW", "--year", "2026"}, 2, false},  // the record's year is fixed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const TempDir dir;
    const auto result = RunProgram(LEDGERIX_MKLEDGER, c.args, dir.path());
    EXPECT_EQ(result.exitCode, c.exitCode);
    // Compared with == so that it holds in both directions: help must begin with the usage, and a
    // refusal must not print it on standard output.
    EXPECT_EQ(result.standardOutput.starts_with("usage: mkledger"), c.usage);
    // An error says what is wrong on standard error; help is no error.
    EXPECT_EQ(result.standardError.starts_with("mkledger: "), c.exitCode != 0)
        << result.standardError;
    // The listing covers the target too, so an empty "ledger" directory made before the refusal
    // would also fail the case.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
  }
}

// All the ledger's options are given at once, so the case also shows that they can be combined;
// only the set of tables depends on the variant.
TEST(Mkledger, GoodArgumentsWriteTheTablesOfTheVariant) {
  for (const char* variant : {"1", "2", "3"}) {
    SCOPED_TRACE(variant);
    const TempDir dir;
    const auto result = RunProgram(LEDGERIX_MKLEDGER,
                                   {"ledger", "--variant", variant, "--rows", "3", "--standard",
                                    "2", "--deleted", "1", "--varied", "--shuffle", "--company"},
                                   dir.path());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput + result.standardError, "");
    std::vector<std::string> tables = {"KPINFO.dbf", "KPNAGL.dbf", "KPPODM1.dbf"};
    // The std::string makes this a comparison of the text; two const char* would compare
    // addresses. The comparison below minds order, so KPSPIS has to be added before KPWIERSZ.
    if (variant != std::string("1")) tables.push_back("KPSPIS.dbf");
    tables.push_back("KPWIERSZ.dbf");
    EXPECT_EQ(testing_support::EntryNames(dir / "ledger"), tables);
  }
}

// The two runs differ only in the directory name and "--module KP". Comparing whole files byte for
// byte also requires the tool to be deterministic: the same options must give the same bytes,
// shuffled rows included.
TEST(Mkledger, ModuleKpWritesTheLedgerAsWithoutTheOption) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{},
        {"--variant", "2", "--rows", "30", "--deleted", "4"},
        {"--variant", "3", "--rows", "30", "--varied", "--shuffle", "--company", "--standard",
         "1"}}) {
    SCOPED_TRACE(::testing::PrintToString(options));
    const TempDir dir;
    std::vector<std::string> plain = {"plain"}, kp = {"kp", "--module", "KP"};
    plain.insert(plain.end(), options.begin(), options.end());
    kp.insert(kp.end(), options.begin(), options.end());
    // Both runs must succeed before the files are compared: with no tables in "plain" the loop
    // over its names would check nothing.
    ASSERT_EQ(RunProgram(LEDGERIX_MKLEDGER, plain, dir.path()).exitCode, 0);
    ASSERT_EQ(RunProgram(LEDGERIX_MKLEDGER, kp, dir.path()).exitCode, 0);
    const auto names = testing_support::EntryNames(dir / "plain");
    EXPECT_EQ(testing_support::EntryNames(dir / "kp"), names);
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      EXPECT_EQ(ReadFile(dir / "kp" / name), ReadFile(dir / "plain" / name));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The revenue record (--module EW).

// A table as the engine reads it: each column as "NAME TYPE", the decimals of the number columns,
// and the rows' values as texts (numbers as stored, dates as YYYY-MM-DD, logicals as "True").
struct ReadBack {
  std::vector<std::string> columns;
  // Holds number columns only, so at() throws for a column stored as text.
  std::map<std::string, int> decimals;
  std::vector<std::map<std::string, std::string>> rows;
  // Records marked deleted are counted here and are not among the rows: a table written with 60
  // rows and 7 deleted gives 60 rows and a count of 7.
  std::int32_t deleted = 0;
};

// Reads a whole table into memory. A caller that names an order column gets the rows sorted by it;
// one that names none gets them as they are stored. The order is set before the file is opened.
ReadBack Read(const fs::path& path, const char16_t* order = u"") {
  TUniTable table;
  table.IndexFieldNames = order;
  table.OpenFile(testing_support::PathText(path));
  ReadBack read;
  for (const TField& f : table.Fields()) {
    const std::string name = Utf16ToUtf8(f.FieldName());
    read.columns.push_back(name + " " + f.DataType());
    if (f.DataType() == 'N') read.decimals[name] = f.Decimals();
  }
  for (table.First(); !table.Eof(); table.Next()) {
    // Values are keyed by column name, so rows of two tables can be compared with == and a single
    // column can be erased before comparing.
    auto& row = read.rows.emplace_back();
    for (const TField& f : table.Fields())
      row[Utf16ToUtf8(f.FieldName())] = Utf16ToUtf8(f.AsString());
  }
  read.deleted = table.DeletedCount();
  return read;
}

// Writes a revenue record with mkledger into dir/"record".
void WriteRecord(const TempDir& dir, std::vector<std::string> options) {
  // The directory has to be the first argument, as the tool refuses an option in its place; the
  // caller's options therefore follow these three.
  options.insert(options.begin(), {"record", "--module", "EW"});
  const auto result = RunProgram(LEDGERIX_MKLEDGER, options, dir.path());
  // A failed ASSERT leaves only this helper, not the calling test, which goes on and then fails on
  // the missing tables.
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardOutput + result.standardError, "");
}

// A number as a number column ("12.50") or a text ("12,5", " 3 ") holds it, in hundredths; -1 for
// anything else.
long long Hundredths(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  if (first == std::string::npos) return -1;
  const std::string value = text.substr(first, last - first + 1);
  const auto point = value.find_first_of(".,");
  const std::string whole = value.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : value.substr(point + 1);
  // Pads a short or absent fraction with zeros, and cuts a longer one to two digits without
  // rounding.
  fraction.resize(2, '0');
  const std::string digits = whole + fraction;
  // Fifteen digits fit well within a long long, so stoll cannot throw for overflow. A text without
  // a digit before the point, such as ",5", is refused here.
  if (whole.empty() || digits.size() > 15 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  return std::stoll(digits);
}

TEST(MkledgerRevenueRecord, WritesTheThreeTablesWithTheirColumns) {
  std::vector<std::string> subject;
  // The expected columns are taken from the ledger writer's own list, so a column added there is
  // expected here too, in the same order.
  for (const auto& c : tools::SubjectColumns(3)) {
    if (c.name != "ROLNIK") subject.push_back(c.name + " " + c.type);
  }
  for (const bool asText : {false, true}) {
    SCOPED_TRACE(asText ? "rates as text" : "rates as numbers");
    const TempDir dir;
    WriteRecord(dir, asText ? std::vector<std::string>{"--rows", "3", "--rates-as-text"}
                            : std::vector<std::string>{"--rows", "3"});
    EXPECT_EQ(testing_support::EntryNames(dir / "record"),
              (std::vector<std::string>{"EWNAGL.dbf", "EWPODM1.dbf", "EWWIERSZ.dbf"}));

    const ReadBack header = Read(dir / "record" / "EWNAGL.dbf");
    EXPECT_EQ(header.columns, (std::vector<std::string>{"DWYTW D", "WARFORM N", "DOD D", "DDO D",
                                                        "KODURZEDU C", "CELZLOZ N"}));
    ASSERT_EQ(header.rows.size(), 1u);
    const auto& h = header.rows[0];
    EXPECT_EQ(h.at("WARFORM"), "4");
    EXPECT_EQ(h.at("CELZLOZ"), "1");
    EXPECT_EQ(h.at("KODURZEDU"), "1471");
    // Dates written YYYY-MM-DD sort as texts in the order of the calendar, so string comparison is
    // enough.
    EXPECT_TRUE(h.at("DOD").starts_with("2026-") && h.at("DDO").starts_with("2026-") &&
                h.at("DOD") <= h.at("DDO"))
        << h.at("DOD") << " " << h.at("DDO");

    // The subject table has the columns of the ledger's variant-3 one but ROLNIK.
    EXPECT_EQ(Read(dir / "record" / "EWPODM1.dbf").columns, subject);

    const ReadBack rows = Read(dir / "record" / "EWWIERSZ.dbf");
    EXPECT_EQ(rows.columns,
              (std::vector<std::string>{"K1 N", "K2 D", "K3 D", "K4 C", "K5 C", "K6 C", "K7 C",
                                        "K8 N", asText ? "K9 C" : "K9 N", "K10 C"}));
    EXPECT_EQ(rows.decimals.at("K8"), 2);
    // With rates as text K9 is a character column and has no entry among the decimals.
    if (!asText) {
      EXPECT_EQ(rows.decimals.at("K9"), 2);
    }
    EXPECT_EQ(rows.rows.size(), 3u);
  }
}

// Checks the content row by row and gathers, over the whole table, the rates, document kinds and
// counts of optional values, which are judged after the loop.
TEST(MkledgerRevenueRecord, RowsHoldValidNumbersEveryRateAndDatesOfThePeriod) {
  const struct Case {
    const char* name;
    std::vector<std::string> options;
    bool varied;
    long deleted;
  } cases[] = {
      {"simple", {"--rows", "60", "--deleted", "2"}, false, 2},
      {"varied", {"--rows", "60", "--varied"}, true, 0},
      {"varied, shuffled, a company",
       {"--rows", "60", "--varied", "--shuffle", "--company", "--deleted", "7"},
       true,
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    WriteRecord(dir, c.options);
    const auto header = Read(dir / "record" / "EWNAGL.dbf").rows.at(0);
    const std::string nip = Read(dir / "record" / "EWPODM1.dbf").rows.at(0).at("NIP");
    EXPECT_TRUE(NipHolds(std::string_view(nip))) << nip;

    // Sorted by K1 so that the shuffled case can be checked like the others: row n must then hold
    // the number n + 1, which rules out gaps and duplicates.
    const ReadBack table = Read(dir / "record" / "EWWIERSZ.dbf", u"K1");
    ASSERT_EQ(table.rows.size(), 60u);
    EXPECT_EQ(table.deleted, c.deleted);
    std::set<long long> rates;
    std::set<std::string> documentKinds;
    int ksef = 0, countries = 0, remarks = 0;
    for (std::size_t n = 0; n < table.rows.size(); ++n) {
      const auto& row = table.rows[n];
      SCOPED_TRACE(row.at("K1"));
      EXPECT_EQ(row.at("K1"), std::to_string(n + 1));
      // Earned, then entered, both within the period.
      EXPECT_LE(header.at("DOD"), row.at("K3"));
      EXPECT_LE(row.at("K3"), row.at("K2"));
      EXPECT_LE(row.at("K2"), header.at("DDO"));
      // Also catches a malformed amount, for which Hundredths gives -1.
      EXPECT_GT(Hundredths(row.at("K8")), 0) << row.at("K8");
      rates.insert(Hundredths(row.at("K9")));
      documentKinds.insert(row.at("K4").substr(0, 3));
      const std::string& number = row.at("K5");
      if (!number.empty()) {
        ++ksef;
        // The number's own checksum is tested first; its beginning is then tied to the other
        // tables below.
        EXPECT_TRUE(KsefChecksumHolds(std::string_view(number))) << number;
        // Issued by the taxpayer on the day the revenue was earned.
        std::string day = row.at("K3");
        std::erase(day, '-');
        // The first 20 characters are the ten digits of the NIP, a hyphen, the eight digits of the
        // date and a hyphen. For K3 "2026-03-07" the date part is "20260307".
        EXPECT_EQ(number.substr(0, 20), nip + "-" + day + "-");
      }
      const std::string &country = row.at("K6"), &taxId = row.at("K7");
      // A country and a tax number come together or not at all.
      EXPECT_EQ(country.empty(), taxId.empty());
      if (country == "PL") {
        EXPECT_TRUE(NipHolds(std::string_view(taxId))) << taxId;
      }
      // A foreign number begins with its country's code, while a Polish one is the bare NIP
      // checked above.
      if (!country.empty() && country != "PL") {
        EXPECT_EQ(taxId.substr(0, 2), country);
      }
      countries += !country.empty();
      remarks += !row.at("K10").empty();
    }
    // Equality of the sets means that every rate occurs in the 60 rows and no other does; an
    // unreadable rate would add -1 and fail. This holds for the simple record as well.
    EXPECT_EQ(rates, std::set<long long>(std::begin(tools::kEwRates), std::end(tools::kEwRates)));
    if (c.varied) {
      // On some rows only.
      EXPECT_GT(ksef, 0);
      EXPECT_LT(ksef, 60);
      EXPECT_GT(countries, 0);
      EXPECT_LT(countries, 60);
      EXPECT_GT(remarks, 0);
      EXPECT_LT(remarks, 60);
      // Both kinds must occur, and no third.
      EXPECT_EQ(documentKinds, (std::set<std::string>{"FV/", "RK/"}));
    }
  }
}

// The two records differ only in "--shuffle", so sorting the shuffled one by K1 must give back the
// other's stored order.
TEST(MkledgerRevenueRecord, ShuffledRowsAreTheOrderedOnes) {
  const TempDir ordered, shuffled;
  WriteRecord(ordered, {"--rows", "40", "--varied", "--deleted", "3"});
  WriteRecord(shuffled, {"--rows", "40", "--varied", "--deleted", "3", "--shuffle"});
  const fs::path table = fs::path("record") / "EWWIERSZ.dbf";
  EXPECT_EQ(Read(shuffled.path() / table, u"K1").rows, Read(ordered.path() / table).rows);
  // Without this the test would also pass if the option did nothing.
  EXPECT_NE(Read(shuffled.path() / table).rows, Read(ordered.path() / table).rows);
}

// Compares the bytes as stored, not the decoded texts, because the subject is the encoding each
// standard gives. Standards 3 and 4 share a code page and differ here only in the kind of
// taxpayer.
TEST(MkledgerRevenueRecord, TaxpayerIsAPersonOrACompanyWithLettersOfTheStandard) {
  const struct Case {
    const char* standard;
    int codePage;
    bool company;
  } cases[] = {{"1", 620, false}, {"2", 852, true}, {"3", 1250, false}, {"4", 1250, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.standard) + (c.company ? " company" : " person"));
    const TempDir dir;
    std::vector<std::string> options = {"--rows", "1", "--standard", c.standard};
    if (c.company) options.push_back("--company");
    WriteRecord(dir, options);
    TUniTable table;
    table.OpenFile(testing_support::PathText(dir / "record" / "EWPODM1.dbf"));
    const auto stored = [&](const char16_t* column) {
      std::string bytes(table.FieldByName(column).Raw());
      // Drops the blanks that fill the column. For a wholly blank value the search gives npos, and
      // npos + 1 wraps to 0, so everything is erased and the result is empty.
      return bytes.erase(bytes.find_last_not_of(' ') + 1);
    };
    EXPECT_TRUE(NipHolds(std::string_view(stored(u"NIP"))));
    if (c.company) {
      EXPECT_EQ(
          stored(u"NAZWA"),
          platform::EncodeCodePage(c.codePage, u"Usługi Ogrodnicze Żak i Wspólnicy Spółka Jawna"));
      // The joined text is empty only if all three columns are, so a company has no first name,
      // surname or birth date.
      EXPECT_EQ(stored(u"IMIE") + stored(u"NAZWISKO") + stored(u"DATAUR"), "");
    } else {
      EXPECT_EQ(stored(u"IMIE"), platform::EncodeCodePage(c.codePage, u"Małgorzata"));
      EXPECT_EQ(stored(u"NAZWISKO"), platform::EncodeCodePage(c.codePage, u"Wąsik"));
      EXPECT_FALSE(table.FieldByName(u"DATAUR").IsNull());
      // A person has a value in NAZWA too, beside the two name columns.
      EXPECT_FALSE(stored(u"NAZWA").empty());
    }
    EXPECT_FALSE(table.FieldByName(u"KASOWY").IsNull());
  }
}

// Neither record is shuffled, so both are read in stored order and row n of one is compared with
// row n of the other.
TEST(MkledgerRevenueRecord, RatesAsTextAreTheRatesOfTheNumberColumn) {
  const TempDir numbers, texts;
  WriteRecord(numbers, {"--rows", "30", "--varied"});
  WriteRecord(texts, {"--rows", "30", "--varied", "--rates-as-text"});
  const fs::path path = fs::path("record") / "EWWIERSZ.dbf";
  const ReadBack asNumbers = Read(numbers.path() / path), asTexts = Read(texts.path() / path);
  ASSERT_EQ(asTexts.rows.size(), asNumbers.rows.size());
  std::set<std::string> forms;
  for (std::size_t n = 0; n < asTexts.rows.size(); ++n) {
    // Copies, because K9 is erased from each below.
    auto text = asTexts.rows[n], number = asNumbers.rows[n];
    SCOPED_TRACE(text.at("K9"));
    // The texts differ in form, "12,5" against "12.50", so they are compared as amounts: both give
    // 1250.
    EXPECT_EQ(Hundredths(text.at("K9")), Hundredths(number.at("K9")));
    // Kept as read, blanks and comma included, to check afterwards that these forms really occur.
    forms.insert(text.at("K9"));
    // Nothing else differs.
    text.erase("K9");
    number.erase("K9");
    EXPECT_EQ(text, number);
  }
  // A decimal comma, and blanks before a rate (those after it the engine does not read).
  EXPECT_TRUE(forms.contains("12,5") && forms.contains("8,5") && forms.contains(" 3"));
}

}  // namespace
}  // namespace ledgerix
