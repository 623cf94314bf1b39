#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/concurrency/thread_start.h"
#include "base/error.h"
#include "base/unicode.h"
#include "dbf_writer.h"
#include "jpk/formats.h"
#include "kpir/rows1.h"
#include "kpir/rows2.h"
#include "kpir/rows3.h"
#include "ledger_writer.h"
#include "platform/codepage.h"
#include "support/text.h"
#include "testing/jpk_sections.h"
#include "testing/section_document.h"

namespace ledgerix {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Pair;
using testing_support::Children;
using testing_support::Elements;
using testing_support::SectionLedger;
using tools::DbfWriter;
using Leaves = std::vector<std::pair<std::string, std::string>>;

// One record of KPWIERSZ as stored; the table holds the columns of both form variants, so that
// either rows writer can walk it.
struct Row {
  std::string K1 = "1";
  std::string K2 = DbfWriter::Date(2024, 1, 15);
  std::array<std::string, 4> texts = {"FV 1/2024", "Kowalski", "ul. Polna 1", "Sprzedaz"};
  std::array<std::string, 9> amounts = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};
  std::string K16;
  std::string K16A;
  std::string K16B = "0";
  std::string K17;
};

DbfWriter RowsTable(std::uint8_t languageDriver = 0) {
  // Amounts wide enough for four decimals and the largest amounts.
  return DbfWriter(tools::RowColumnsOfBothVariants({20, 4}), languageDriver);
}

void Add(DbfWriter& table, const Row& r) {
  std::vector<std::string> values = {r.K1, r.K2};
  values.insert(values.end(), r.texts.begin(), r.texts.end());
  values.insert(values.end(), r.amounts.begin(), r.amounts.end());
  values.insert(values.end(), {r.K16, r.K16A, r.K16B, r.K17});
  table.AddRow(values);
}

// The outcome of one walk of a rows writer over the ledger's KPWIERSZ.
struct Walk {
  bool result = false;
  std::int32_t rows = -1;
  AmountSum sum = -1;
  std::optional<AmountSum> sum2;
  std::vector<pugi::xml_node> elements;  // the row elements, in document order
  std::unique_ptr<pugi::xml_document> doc;
};

template <class Writer>
Walk WalkRows(SectionLedger& ledger, std::int32_t standard = 2) {
  TUniTable& table = ledger.Open(ledger.module.mdWiersz, u"K1");
  Walk walk;
  walk.doc = ledger.Document([&](TXML& xml) {
    Writer writer(table);
    writer.UstawStandard(standard);
    walk.result = writer.Zapisz2XML(xml);
    walk.rows = writer.DajLWierszy();
    walk.sum = writer.DajSumPrzych();
    walk.sum2 = writer.DajSumPrzych2();
    xml.AddField(u"Next", u"", u"");  // every row element was closed: this follows them
  });
  const pugi::xml_node root = walk.doc->child("JPK");
  walk.elements = Elements(root, "PKPIRWiersz");
  EXPECT_STREQ(root.last_child().name(), "Next");
  // Variants 1 and 2 mark each row typ="G"; variant 3 has no attribute.
  constexpr bool typed = !std::is_same_v<Writer, TWiersze3>;
  for (const pugi::xml_node row : walk.elements) {
    EXPECT_STREQ(row.attribute("typ").value(), typed ? "G" : "");
    EXPECT_EQ(std::distance(row.attributes_begin(), row.attributes_end()), typed ? 1 : 0);
  }
  return walk;
}

// The walks of the writers of both variants over the same table, variant 1 first.
std::array<Walk, 2> WalkBothVariants(SectionLedger& ledger, std::int32_t standard = 2) {
  return {WalkRows<TWiersze>(ledger, standard), WalkRows<TWiersze2>(ledger, standard)};
}

TEST(LedgerRows, VariantOneWritesEveryColumnOfEveryRowInTheOrderOfK1) {
  SectionLedger ledger;
  DbfWriter table = RowsTable();
  Row five;
  five.K1 = "5";
  five.K16 = "   ";  // blank: no K_16
  Row one;
  one.K2 = DbfWriter::Date(2024, 2, 29);
  one.texts = {"\t FV 1/2024\x01 ", "   ", " Firma \"A&B\" <sp. j.> ", "usluga"};
  one.amounts = {"1.00", "-2.50", "3.10", "4.00", "5.5", "6.0001", "7.005", "8.015", "9999999.99"};
  one.K16 = " \x02uwaga 1\t";
  Row two;
  two.K1 = "2";
  two.amounts[2] = "0.20";
  two.K16A = "not read in variant 1";
  two.K16B = "5";
  two.K17 = "nor this";
  Add(table, five);
  Add(table, one);
  Add(table, two);
  ledger.Write("KPWIERSZ", table);
  const Walk walk = WalkRows<TWiersze>(ledger);
  EXPECT_TRUE(walk.result);
  EXPECT_EQ(walk.rows, 3);
  EXPECT_EQ(walk.sum, 33000);  // 3.10 + 0.20 + 0
  ASSERT_EQ(walk.elements.size(), 3u);
  EXPECT_THAT(Children(walk.elements[0]),
              ElementsAre(Pair("K_1", "1"), Pair("K_2", "2024-02-29"), Pair("K_3", "FV 1/2024"),
                          Pair("K_4", ""), Pair("K_5", "Firma \"A&B\" <sp. j.>"),
                          Pair("K_6", "usluga"), Pair("K_7", "1.00"), Pair("K_8", "-2.50"),
                          Pair("K_9", "3.10"), Pair("K_10", "4.00"), Pair("K_11", "5.50"),
                          Pair("K_12", "6.00"), Pair("K_13", "7.00"), Pair("K_14", "8.02"),
                          Pair("K_15", "9999999.99"), Pair("K_16", "uwaga 1")));
  const Leaves zero = {{"K_1", "5"},        {"K_2", "2024-01-15"},  {"K_3", "FV 1/2024"},
                       {"K_4", "Kowalski"}, {"K_5", "ul. Polna 1"}, {"K_6", "Sprzedaz"},
                       {"K_7", "0.00"},     {"K_8", "0.00"},        {"K_9", "0.00"},
                       {"K_10", "0.00"},    {"K_11", "0.00"},       {"K_12", "0.00"},
                       {"K_13", "0.00"},    {"K_14", "0.00"},       {"K_15", "0.00"}};
  EXPECT_THAT(Children(walk.elements[1]).at(0), Pair("K_1", "2"));
  EXPECT_EQ(Children(walk.elements[1]).size(), 15u);
  EXPECT_THAT(Children(walk.elements[2]), ElementsAreArray(zero));
}

TEST(LedgerRows, VariantTwoWritesK16AndK17OnlyWhereTheyApply) {
  struct Case {
    const char* K16A;
    const char* K16B;
    const char* K17;
    Leaves tail;  // the children after K_15
  };
  const Case cases[] = {
      {"zwrot", "0", "", {}},
      {"zwrot", "0.00", "   ", {}},
      {"   ", "12.5", "", {{"K_16B", "12.50"}}},
      {" zwrot ", "-3.20", "", {{"K_16A", "zwrot"}, {"K_16B", "-3.20"}}},
      {"", "0", " uwagi ", {{"K_17", "uwagi"}}},
      {"a", "100", "b", {{"K_16A", "a"}, {"K_16B", "100.00"}, {"K_17", "b"}}},
      {"x", "0.0049", "", {}},  // written as 0.00, so zero
      {"x", "0.005001", "", {{"K_16A", "x"}, {"K_16B", "0.01"}}},
  };
  SectionLedger ledger;
  DbfWriter table = RowsTable();
  int number = 0;
  for (const Case& c : cases) {
    Row r;
    r.K1 = std::to_string(++number);
    r.K16 = "not read in variant 2";
    r.K16A = c.K16A;
    r.K16B = c.K16B;
    r.K17 = c.K17;
    r.amounts[2] = number == 6 ? "0" : "1.05";  // K9; K16B is never part of the sum
    Add(table, r);
  }
  ledger.Write("KPWIERSZ", table);
  const Walk walk = WalkRows<TWiersze2>(ledger);
  EXPECT_TRUE(walk.result);
  EXPECT_EQ(walk.rows, 8);
  EXPECT_EQ(walk.sum, 7 * 10500);
  ASSERT_EQ(walk.elements.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    const Leaves children = Children(walk.elements[i]);
    ASSERT_GE(children.size(), 15u);
    EXPECT_THAT(children[14], Pair("K_15", "0.00"));
    EXPECT_EQ(Leaves(children.begin() + 15, children.end()), cases[i].tail);
  }
}

// Each amount is rounded once, from its stored digits to the two places written, and the sum is
// that of the amounts as written, so that the control section adds up to its rows.
TEST(LedgerRows, RevenueSumIsTheSumOfTheAmountsAsWrittenInEveryVariant) {
  SectionLedger ledger;
  DbfWriter table = RowsTable();
  const std::pair<const char*, const char*> k9s[] = {
      {"0.004", "0.00"},  {"0.004", "0.00"},    {"0.004", "0.00"}, {"1.234999", "1.23"},
      {"-1.00", "-1.00"}, {"0.005049", "0.01"}, {"0.10", "0.10"},  {"-0.005", "0.00"}};
  int number = 0;
  for (const auto& [stored, written] : k9s) {
    Row r;
    r.K1 = std::to_string(++number);
    r.amounts[2] = stored;
    Add(table, r);
  }
  ledger.Write("KPWIERSZ", table);
  const auto [one, two] = WalkBothVariants(ledger);
  const Walk three = WalkRows<TWiersze3>(ledger);
  for (const Walk* walk : {&one, &two, &three}) {
    EXPECT_TRUE(walk->result);
    EXPECT_EQ(walk->rows, 8);
    EXPECT_EQ(walk->sum, 3400);           // 1.23 - 1.00 + 0.01 + 0.10
    EXPECT_EQ(walk->sum2, std::nullopt);  // no row has K9A
    ASSERT_EQ(walk->elements.size(), std::size(k9s));
    for (std::size_t i = 0; i < std::size(k9s); ++i)
      EXPECT_EQ(walk->elements[i].child_value("K_9"), std::string(k9s[i].second));
  }
}

// Rows are prepared a batch at a time on a thread of their own: a table of several batches,
// with a last batch that is not full, comes out whole, in order, with every value of its row.
TEST(LedgerRows, TableOfManyBatchesKeepsEveryRowInOrder) {
  SectionLedger ledger;
  DbfWriter table = RowsTable();
  constexpr int kRows = 3 * static_cast<int>(TPotokWierszy::kWierszyPaczki) + 5;
  for (int number = kRows; number >= 1; --number) {  // stored in reverse: the order sorts them
    Row r;
    r.K1 = std::to_string(number);
    r.texts[0] = "FV " + std::to_string(number);
    r.amounts[2] = std::to_string(number) + ".01";
    r.K17 = number % 2 == 0 ? "parzysty" : "";
    Add(table, r);
  }
  ledger.Write("KPWIERSZ", table);
  const std::array<Walk, 2> walks = WalkBothVariants(ledger);
  for (std::size_t variant = 0; variant < walks.size(); ++variant) {
    const Walk& walk = walks[variant];
    SCOPED_TRACE(variant + 1);
    ASSERT_EQ(walk.rows, kRows);
    EXPECT_EQ(walk.sum, Amount{kRows} * (kRows + 1) / 2 * 10000 + Amount{kRows} * 100);
    ASSERT_EQ(walk.elements.size(), static_cast<std::size_t>(kRows));
    for (int i = 0; i < kRows; ++i) {
      const pugi::xml_node row = walk.elements[static_cast<std::size_t>(i)];
      const std::string number = std::to_string(i + 1);
      ASSERT_EQ(row.child_value("K_1"), number);
      EXPECT_EQ(row.child_value("K_3"), "FV " + number);
      EXPECT_EQ(row.child_value("K_9"), number + ".01");
      const bool remark = variant == 1 && (i + 1) % 2 == 0;
      EXPECT_EQ(std::string(row.child_value("K_17")), remark ? "parzysty" : "");
      EXPECT_EQ(static_cast<bool>(row.child("K_17")), remark);
    }
  }
}

// The preparing thread's rows reach the writer in order and whole; an error of the preparing
// reaches it after the rows before it, wherever in a batch it falls; a row left half prepared
// is never given out; and a writer that stops early stops the thread. Where no thread starts,
// the writer prepares the rows itself, with the same outcome.
TEST(RowPipeline, GivesEveryPreparedRowThenTheError) {
  struct Case {
    int rows;       // the rows there are
    int batch;      // rows in a batch
    int failsAt;    // the row whose preparing fails, -1 for none
    int readsUpTo;  // the writer stops after this many rows, -1 to read on
  };
  const Case kCases[] = {
      {0, 4, -1, -1}, {4, 4, -1, -1}, {5, 4, -1, -1},     {1000, 7, -1, -1},  {10, 4, 0, -1},
      {10, 4, 3, -1}, {10, 4, 4, -1}, {1000, 7, 500, -1}, {100000, 4, -1, 5}, {100000, 4, -1, 0},
  };
  for (const bool threads : {true, false}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message()
                   << c.rows << " rows by " << c.batch << ", fails at " << c.failsAt
                   << ", reads up to " << c.readsUpTo << (threads ? "" : ", no thread"));
      std::vector<std::string> written;
      bool failed = false;
      SectionLedger ledger;
      const auto doc = ledger.Document([&](TXML& xml) {
        std::optional<concurrency::RefuseThreads> refused;
        if (!threads) refused.emplace();
        TPotokWierszy potok(
            [&, next = 0](TPaczkaWierszy& paczka) mutable {
              if (next == c.rows) return false;
              const std::u16string number = Utf8ToUtf16(std::to_string(next));
              paczka.Zacznij();
              paczka.Dodaj(u"K_1", number);
              if (next == c.failsAt) throw Error(u"row " + number);
              paczka.DodajKwote(u"K_9", next * Amount{10000} + 100);
              paczka.Zamknij(next);
              ++next;
              return true;
            },
            static_cast<std::size_t>(c.batch));
        try {
          while (const TPaczkaWierszy* paczka = potok.Nastepna()) {
            for (std::size_t i = 0; i < paczka->Wiersze(); ++i) {
              if (static_cast<int>(written.size()) == c.readsUpTo) return;
              EXPECT_EQ(paczka->Przychod(i), static_cast<Amount>(written.size()));
              paczka->Zapisz2XML(xml, i, u"PKPIRWiersz", u"typ^G");
              written.push_back(std::to_string(written.size()));
            }
          }
        } catch (const Error& e) {
          failed = true;
          EXPECT_EQ(e.message(), u"row " + Utf8ToUtf16(std::to_string(c.failsAt)));
        }
      });
      EXPECT_EQ(failed, c.failsAt >= 0);
      const int expected = c.readsUpTo >= 0 ? c.readsUpTo : c.failsAt >= 0 ? c.failsAt : c.rows;
      ASSERT_EQ(written.size(), static_cast<std::size_t>(expected));
      const std::vector<pugi::xml_node> rows = Elements(doc->child("JPK"), "PKPIRWiersz");
      ASSERT_EQ(rows.size(), written.size());
      for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].child_value("K_1"), written[i]);
        EXPECT_EQ(rows[i].child_value("K_9"), written[i] + ".01");
      }
    }
  }
}

TEST(LedgerRows, EmptyTableWritesNoRowAndCountsNothing) {
  SectionLedger ledger;
  DbfWriter table = DbfWriter({{"K1", 'N', 6}});  // no record is read, so no column either
  ledger.Write("KPWIERSZ", table);
  for (const Walk& walk : WalkBothVariants(ledger)) {
    EXPECT_TRUE(walk.result);
    EXPECT_EQ(walk.rows, 0);
    EXPECT_EQ(walk.sum, 0);
    EXPECT_THAT(walk.elements, IsEmpty());
  }
}

TEST(LedgerRows, MissingColumnRaisesAnError) {
  SectionLedger ledger;
  DbfWriter table = DbfWriter({{"K1", 'N', 6}, {"K2", 'D', 8}});
  table.AddRow({"1", DbfWriter::Date(2024, 1, 1)});
  ledger.Write("KPWIERSZ", table);
  TUniTable& rows = ledger.Open(ledger.module.mdWiersz, u"K1");
  ledger.Document([&](TXML& xml) {
    TWiersze2 writer(rows);
    EXPECT_THROW(writer.Zapisz2XML(xml), Error);
    EXPECT_EQ(writer.DajLWierszy(), 0);
  });
}

// A revenue sum beyond the range of one amount is kept exactly: the rows are all written and
// summed.
TEST(LedgerRows, RevenueSumBeyondTheAmountRangeIsKeptExactly) {
  // 900,000,000,000,000.0000 is an amount; three times that is not.
  for (const char* k9 : {"900000000000000.0000", "-900000000000000.0000"}) {
    SCOPED_TRACE(k9);
    SectionLedger ledger;
    DbfWriter table = RowsTable();
    for (const char* k1 : {"1", "2", "3"}) {
      Row r;
      r.K1 = k1;
      r.amounts[2] = k9;
      Add(table, r);
    }
    ledger.Write("KPWIERSZ", table);
    TUniTable& rows = ledger.Open(ledger.module.mdWiersz, u"K1");
    const AmountSum three = AmountSum{k9[0] == '-' ? -3 : 3} * 9'000'000'000'000'000'000;
    ledger.Document([&](TXML& xml) {
      TWiersze writer(rows);
      EXPECT_TRUE(writer.Zapisz2XML(xml));
      EXPECT_EQ(writer.DajLWierszy(), 3);
      EXPECT_TRUE(writer.DajSumPrzych() == three);
      EXPECT_EQ(SumaJPK(writer.DajSumPrzych()),
                k9[0] == '-' ? u"-2700000000000000.00" : u"2700000000000000.00");
    });
  }
}

// A description stored in each character standard comes out as the Polish letters themselves
// when the run names that standard, and exactly as stored with standard 4.
TEST(LedgerRows, PolishLettersOfEveryStandardReachTheDocument) {
  const std::string letters = "Źródło: zażółć gęślą jaźń ĄĆĘŁŃÓŚŻŹ";
  for (int stored = 1; stored <= 3; ++stored) {
    const std::string bytes = testing_support::PolishBytes(letters, stored);
    SectionLedger ledger;
    DbfWriter table = RowsTable();  // no language driver: read as Windows-1250
    Row r;
    r.texts[2] = " " + bytes + " ";
    r.K16 = bytes;
    r.K16B = "1";
    r.K16A = bytes;
    r.K17 = bytes;
    Add(table, r);
    ledger.Write("KPWIERSZ", table);
    const std::string asStored = Utf16ToUtf8(platform::DecodeCodePage(1250, bytes));
    for (const int standard : {stored, 4}) {
      SCOPED_TRACE("stored in " + std::to_string(stored) + ", run standard " +
                   std::to_string(standard));
      const std::string expected = standard == 4 ? asStored : letters;
      const auto [one, two] = WalkBothVariants(ledger, standard);
      ASSERT_EQ(one.elements.size(), 1u);
      ASSERT_EQ(two.elements.size(), 1u);
      EXPECT_EQ(one.elements[0].child("K_5").text().get(), expected);
      EXPECT_EQ(one.elements[0].child("K_16").text().get(), expected);
      EXPECT_EQ(two.elements[0].child("K_5").text().get(), expected);
      EXPECT_EQ(two.elements[0].child("K_16A").text().get(), expected);
      EXPECT_EQ(two.elements[0].child("K_17").text().get(), expected);
      // Variant 3 takes its address from K5 when the table has no K5B.
      const Walk three = WalkRows<TWiersze3>(ledger, standard);
      ASSERT_EQ(three.elements.size(), 1u);
      EXPECT_EQ(three.elements[0].child("K_5B").text().get(), expected);
      EXPECT_EQ(three.elements[0].child("K_16A").text().get(), expected);
      EXPECT_EQ(three.elements[0].child("K_17").text().get(), expected);
    }
  }
}

// Variant 3 reads its own columns where the table has them, column by column (a blank one is
// written blank, not filled from variant 2's), and the columns of variant 2 where it lacks them;
// its optional leaves appear only with a value, K_9A and K_14A only when not written as 0.00.
TEST(LedgerRows, VariantThreeTakesItsColumnsOrElseThoseOfVariantTwo) {
  // The columns of variant 3 that a case's table has, beside K1 to K15, K16A, K16B and K17.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> extra;  // column, stored value
    Leaves leaves;  // the row's leaves up to K_15, without the amounts of zero
    std::optional<Amount> sum2;
  };
  const Leaves today = {{"K_1", "1"},         {"K_2", "2024-01-15"},   {"K_3A", "FV 1/2024"},
                        {"K_5A", "Kowalski"}, {"K_5B", "ul. Polna 1"}, {"K_6", "Sprzedaz"},
                        {"K_9", "10.00"}};
  const Case cases[] = {
      {"a ledger of today's shape", {}, today, std::nullopt},
      {"every column of variant 3 filled",
       {{"K3A", "FV 1/2024/A"},
        {"K3B", " 1234563218-20240115-0A1B2C-3D4E5F-6A "},
        {"K4A", "DE"},
        {"K4B", "DE123456789"},
        {"K5A", "Muller GmbH"},
        {"K5B", "Berlin"},
        {"K9A", "2.50"},
        {"K14A", "-1.25"}},
       {{"K_1", "1"},
        {"K_2", "2024-01-15"},
        {"K_3A", "FV 1/2024/A"},
        {"K_3B", "1234563218-20240115-0A1B2C-3D4E5F-6A"},
        {"K_4A", "DE"},
        {"K_4B", "DE123456789"},
        {"K_5A", "Muller GmbH"},
        {"K_5B", "Berlin"},
        {"K_6", "Sprzedaz"},
        {"K_9", "10.00"},
        {"K_9A", "2.50"},
        {"K_14A", "-1.25"}},
       25000},
      {"columns of variant 3 that are blank, or amounts that are written as 0.00",
       {{"K3A", "  "},
        {"K3B", "  "},
        {"K4A", ""},
        {"K4B", " "},
        {"K5A", ""},
        {"K5B", "Berlin"},
        {"K9A", "0.0049"},
        {"K14A", "-0.005"}},
       {{"K_1", "1"},
        {"K_2", "2024-01-15"},
        {"K_3A", ""},
        {"K_5A", ""},
        {"K_5B", "Berlin"},
        {"K_6", "Sprzedaz"},
        {"K_9", "10.00"}},
       std::nullopt},
      {"the second revenue just above 0.00",
       {{"K9A", "0.0051"}},
       [&] {
         Leaves l = today;
         l.emplace_back("K_9A", "0.01");
         return l;
       }(),
       100},  // 0.0051 is read as written, 0.01
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tools::DbfColumn> columns = tools::RowColumns(2, {20, 4});
    Row r;
    r.amounts[2] = "10";
    std::vector<std::string> values = {r.K1, r.K2};
    values.insert(values.end(), r.texts.begin(), r.texts.end());
    values.insert(values.end(), r.amounts.begin(), r.amounts.end());
    values.insert(values.end(), {r.K16A, r.K16B, r.K17});
    for (const auto& [column, value] : c.extra) {
      const bool amount = column.starts_with("K9") || column.starts_with("K14");
      columns.push_back(amount ? tools::DbfColumn{column, 'N', 20, 4}
                               : tools::DbfColumn{column, 'C', 40});
      values.push_back(value);
    }
    DbfWriter table(columns);
    table.AddRow(values);
    SectionLedger ledger;
    ledger.Write("KPWIERSZ", table);
    const Walk walk = WalkRows<TWiersze3>(ledger);
    EXPECT_TRUE(walk.result);
    EXPECT_EQ(walk.rows, 1);
    EXPECT_EQ(walk.sum, 100000);
    EXPECT_EQ(walk.sum2, c.sum2);
    ASSERT_EQ(walk.elements.size(), 1u);
    Leaves written;
    for (const auto& leaf : Children(walk.elements[0])) {
      if (leaf.second != "0.00") written.push_back(leaf);
    }
    EXPECT_EQ(written, c.leaves);
  }
}

// The second revenue is summed over the rows that wrote it, apart from the first; the second
// cost is in no sum. K_16A, K_16B and K_17 follow as in variant 2.
TEST(LedgerRows, VariantThreeSumsTheSecondRevenueOfTheRowsThatWroteIt) {
  std::vector<tools::DbfColumn> columns = tools::RowColumns(3, {20, 4});
  DbfWriter table(columns);
  const auto row = [&](const char* k1, const char* k9, const char* k9a, const char* k14a) {
    std::vector<std::string> values(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::string& name = columns[i].name;
      if (name == "K1") values[i] = k1;
      if (name == "K2") values[i] = DbfWriter::Date(2024, 3, 1);
      if (name == "K3A" || name == "K5A" || name == "K5B" || name == "K6") values[i] = "x";
      if (name == "K9") values[i] = k9;
      if (name == "K9A") values[i] = k9a;
      if (name == "K14A") values[i] = k14a;
      if (name == "K16A") values[i] = "ulga";
      if (name == "K16B") values[i] = std::string(k1) == "2" ? "7" : "";
      if (name == "K17") values[i] = "uwagi";
    }
    table.AddRow(values);
  };
  row("1", "100", "1.10", "");
  row("2", "200", "", "3");
  row("3", "300", "-0.35", "");
  SectionLedger ledger;
  ledger.Write("KPWIERSZ", table);
  const Walk walk = WalkRows<TWiersze3>(ledger);
  EXPECT_EQ(walk.rows, 3);
  EXPECT_EQ(walk.sum, 6000000);
  EXPECT_EQ(walk.sum2, 7500);  // 1.10 - 0.35
  ASSERT_EQ(walk.elements.size(), 3u);
  EXPECT_EQ(testing_support::ChildNames(walk.elements[1]),
            "K_1 K_2 K_3A K_5A K_5B K_6 K_7 K_8 K_9 K_10 K_11 K_12 K_13 K_14 K_14A K_15 K_16A "
            "K_16B K_17");
}

}  // namespace
}  // namespace ledgerix
