/*
 * Checks how the records of a KPWIERSZ table become PKPIRWiersz elements, and the row count and
 * revenue sum kept beside them, for the writers of both form variants. A test fills Row values,
 * passes them through Add into a DbfWriter, stores the table in a SectionLedger and hands that to
 * WalkRows, which returns the parsed document with the totals. The table has to be written to the
 * ledger before it is opened. One test drives TPotokWierszy directly with a made-up source of
 * rows, so that batch borders, failures and early stops can be placed exactly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/unicode.h"
#include "dbf_writer.h"
#include "jpk/rows1.h"
#include "jpk/rows2.h"
#include "ledger_writer.h"
#include "platform/codepage.h"
#include "support/text.h"
#include "testing/jpk_sections.h"
#include "testing/letter_standard.h"

namespace ledgerix {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Pair;
using testing_support::Children;
using testing_support::Elements;
using testing_support::LetterStandardScope;
using testing_support::SectionLedger;
using tools::DbfWriter;
using Leaves = std::vector<std::pair<std::string, std::string>>;

// One record of KPWIERSZ as stored; the table holds the columns of both form variants, so that
// either rows writer can walk it.
struct Row {
  // The defaults make a record that either writer accepts, with all amounts zero, so a test sets
  // only what it is about.
  std::string K1 = "1";
  std::string K2 = DbfWriter::Date(2024, 1, 15);
  std::array<std::string, 4> texts = {"FV 1/2024", "Kowalski", "ul. Polna 1", "Sprzedaz"};
  // Stored as K7 to K15 in this order, so index 2 is K9, the revenue that the writers sum.
  std::array<std::string, 9> amounts = {"0", "0", "0", "0", "0", "0", "0", "0", "0"};
  // Variant 1 reads K16 and none of the three after it; variant 2 reads those three and passes
  // over K16.
  std::string K16;
  std::string K16A;
  std::string K16B = "0";
  std::string K17;
};

DbfWriter RowsTable(std::uint8_t languageDriver = 0) {
  // Amounts wide enough for four decimals and the largest amounts.
  return DbfWriter(tools::RowColumnsOfBothVariants({20, 4}), languageDriver);
}

// Values go in by position: 2 + 4 + 9 + 4 = 19 of them, which must stay in the order of the
// table's columns, or a value lands in a neighbouring one.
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
  // Starts at a count that no walk can give, so that a walk that never got as far as setting it
  // cannot pass for one of an empty table.
  std::int32_t rows = -1;
  Amount sum = -1;
  std::vector<pugi::xml_node> elements;  // the row elements, in document order
  // The nodes above are handles into this document and own nothing. Holding it by pointer keeps it
  // in place, and the nodes usable, when a Walk is moved.
  std::unique_ptr<pugi::xml_document> doc;
};

template <class Writer>
Walk WalkRows(SectionLedger& ledger) {
  TUniTable& table = ledger.Open(ledger.module.mdWiersz, u"K1");
  Walk walk;
  walk.doc = ledger.Document([&](TXML& xml) {
    Writer writer(table);
    walk.result = writer.Zapisz2XML(xml);
    // The totals belong to the writer, which lives only inside this callback, so they are copied
    // out here, after the writing has filled them.
    walk.rows = writer.DajLWierszy();
    walk.sum = writer.DajSumPrzych();
    xml.AddField(u"Next", u"", u"");  // every row element was closed: this follows them
  });
  const pugi::xml_node root = walk.doc->child("JPK");
  walk.elements = Elements(root, "PKPIRWiersz");
  EXPECT_STREQ(root.last_child().name(), "Next");
  for (const pugi::xml_node row : walk.elements) {
    EXPECT_STREQ(row.attribute("typ").value(), "G");
    EXPECT_EQ(std::distance(row.attributes_begin(), row.attributes_end()), 1);
  }
  return walk;
}

// The walks of the writers of both variants over the same table, variant 1 first.
std::array<Walk, 2> WalkBothVariants(SectionLedger& ledger) {
  // A braced list is evaluated from left to right, so the walk of variant 1 is finished before
  // that of variant 2 starts.
  return {WalkRows<TWiersze>(ledger), WalkRows<TWiersze2>(ledger)};
}

TEST(LedgerRows, VariantOneWritesEveryColumnOfEveryRowInTheOrderOfK1) {
  SectionLedger ledger;
  DbfWriter table = RowsTable();
  Row five;
  five.K1 = "5";
  five.K16 = "   ";  // blank: no K_16
  Row one;
  one.K2 = DbfWriter::Date(2024, 2, 29);
  // Blanks, tabs and control characters at the ends are to go, while blanks inside a text stay.
  // The second text is nothing but blanks and still gives an empty K_4, unlike a blank K16, which
  // gives no leaf.
  one.texts = {"\t FV 1/2024\x01 ", "   ", " Firma \"A&B\" <sp. j.> ", "usluga"};
  one.amounts = {"1.00", "-2.50", "3.10", "4.00", "5.5", "6.0001", "7.005", "8.015", "9999999.99"};
  one.K16 = " \x02uwaga 1\t";
  Row two;
  two.K1 = "2";
  two.amounts[2] = "0.20";
  // Filled to show that variant 1 passes them over: this row must end at K_15, with 15 leaves.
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
  // Amounts count in ten-thousandths, so 3.30 is 33000.
  EXPECT_EQ(walk.sum, 33000);  // 3.10 + 0.20 + 0
  ASSERT_EQ(walk.elements.size(), 3u);
  // Two places are written, with a half going to the even digit: 7.005 gives 7.00 and 8.015 gives
  // 8.02.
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

// K16B decides over two leaves: when it is zero both K_16A and K_16B are left out, even with a
// text in K16A. Otherwise K_16B is written, and K_16A too if its text is not blank. K_17 depends
// on its own text alone.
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
      {"x", "0.0001", "", {{"K_16A", "x"}, {"K_16B", "0.00"}}},  // not zero, though it rounds so
  };
  SectionLedger ledger;
  DbfWriter table = RowsTable();
  int number = 0;
  for (const Case& c : cases) {
    Row r;
    // K1 follows the order of the cases, so element i of the walk belongs to cases[i].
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
  EXPECT_EQ(walk.rows, 7);
  // Six of the seven rows have 1.05, which is 10500. Row 6 has no revenue but a K16B of 100, which
  // would show if it were added.
  EXPECT_EQ(walk.sum, 6 * 10500);
  ASSERT_EQ(walk.elements.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    const Leaves children = Children(walk.elements[i]);
    // Stops here if leaves are missing, since index 14 and the range from 15 on would reach past
    // the end.
    ASSERT_GE(children.size(), 15u);
    EXPECT_THAT(children[14], Pair("K_15", "0.00"));
    EXPECT_EQ(Leaves(children.begin() + 15, children.end()), cases[i].tail);
  }
}

// 0.10, 0.20 and 0.30 have no exact binary form, and the last value is a single unit that rounding
// to two places would drop. In units: 1000 + 2000 + 3000 - 10000 + 1 = -3999.
TEST(LedgerRows, RevenueSumIsExactAndSignedInBothVariants) {
  SectionLedger ledger;
  DbfWriter table = RowsTable();
  int number = 0;
  for (const char* k9 : {"0.10", "0.20", "0.30", "-1.00", "0.0001"}) {
    Row r;
    r.K1 = std::to_string(++number);
    r.amounts[2] = k9;
    Add(table, r);
  }
  ledger.Write("KPWIERSZ", table);
  for (const Walk& walk : WalkBothVariants(ledger)) {
    EXPECT_TRUE(walk.result);
    EXPECT_EQ(walk.rows, 5);
    EXPECT_EQ(walk.sum, -3999);  // exactly: 0.60 - 1.00 + 0.0001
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
    // The number is repeated in K1, K3 and K9, so a value that slipped into another row shows.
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
    // The whole parts add up to n(n + 1)/2 and the .01 of each row to n hundredths. With n = 5
    // that would be 15 * 10000 + 5 * 100 = 150500, or 15.05. Amount{kRows} makes the
    // multiplication run in the wider type.
    EXPECT_EQ(walk.sum, Amount{kRows} * (kRows + 1) / 2 * 10000 + Amount{kRows} * 100);
    ASSERT_EQ(walk.elements.size(), static_cast<std::size_t>(kRows));
    for (int i = 0; i < kRows; ++i) {
      const pugi::xml_node row = walk.elements[static_cast<std::size_t>(i)];
      const std::string number = std::to_string(i + 1);
      ASSERT_EQ(row.child_value("K_1"), number);
      EXPECT_EQ(row.child_value("K_3"), "FV " + number);
      EXPECT_EQ(row.child_value("K_9"), number + ".01");
      // The index counts from 0, so 1 is the writer of variant 2, which reads K17.
      const bool remark = variant == 1 && (i + 1) % 2 == 0;
      EXPECT_EQ(std::string(row.child_value("K_17")), remark ? "parzysty" : "");
      // child_value gives an empty text both for a missing leaf and for an empty one; this check
      // tells them apart.
      EXPECT_EQ(static_cast<bool>(row.child("K_17")), remark);
    }
  }
}

// The preparing thread's rows reach the writer in order and whole; an error of the preparing
// reaches it after the rows before it, wherever in a batch it falls; a row left half prepared
// is never given out; and a writer that stops early stops the thread.
TEST(RowPipeline, GivesEveryPreparedRowThenTheError) {
  struct Case {
    int rows;       // the rows there are
    int batch;      // rows in a batch
    int failsAt;    // the row whose preparing fails, -1 for none
    int readsUpTo;  // the writer stops after this many rows, -1 to read on
  };
  // The sizes cover no row, one exactly full batch, and a batch plus one row. Failures fall on the
  // very first row, on the last row of a batch (row 3 of 0 to 3) and on the first of the next (row
  // 4). The cases of 100000 rows stop with far more rows left than were read.
  const Case kCases[] = {
      {0, 4, -1, -1}, {4, 4, -1, -1}, {5, 4, -1, -1},     {1000, 7, -1, -1},  {10, 4, 0, -1},
      {10, 4, 3, -1}, {10, 4, 4, -1}, {1000, 7, 500, -1}, {100000, 4, -1, 5}, {100000, 4, -1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows by " << c.batch << ", fails at "
                                    << c.failsAt << ", reads up to " << c.readsUpTo);
    std::vector<std::string> written;
    bool failed = false;
    SectionLedger ledger;
    const auto doc = ledger.Document([&](TXML& xml) {
      TPotokWierszy potok(
          [&, next = 0](TPaczkaWierszy& paczka) mutable {
            if (next == c.rows) return false;
            const std::u16string number = Utf8ToUtf16(std::to_string(next));
            paczka.Zacznij();
            paczka.Dodaj(u"K_1", number);
            // Thrown after K_1 was added and before Zamknij, so the batch holds an unfinished row,
            // which Wiersze must not count.
            if (next == c.failsAt) throw Error(u"row " + number);
            paczka.DodajKwote(u"K_9", next * Amount{10000} + 100);
            // The revenue given here is the bare number, not the K_9 amount with its .01, so
            // Przychod is seen to return this value and not the leaf's.
            paczka.Zamknij(next);
            ++next;
            return true;
          },
          static_cast<std::size_t>(c.batch));
      try {
        while (const TPaczkaWierszy* paczka = potok.Nastepna()) {
          for (std::size_t i = 0; i < paczka->Wiersze(); ++i) {
            // Leaving the callback destroys potok while its thread may still be preparing rows.
            // With a limit of 0 this happens before anything is written.
            if (static_cast<int>(written.size()) == c.readsUpTo) return;
            // The size of written is the row's number over all batches, while i starts again from
            // 0 in each batch.
            EXPECT_EQ(paczka->Przychod(i), static_cast<Amount>(written.size()));
            paczka->Zapisz2XML(xml, i, u"typ^G");
            written.push_back(std::to_string(written.size()));
          }
        }
      } catch (const Error& e) {
        failed = true;
        EXPECT_EQ(e.message(), u"row " + Utf8ToUtf16(std::to_string(c.failsAt)));
      }
    });
    EXPECT_EQ(failed, c.failsAt >= 0);
    // A stop limit comes first, then the failing row, then the row count. Rows count from 0, so a
    // failure at row 4 leaves four rows written, 0 to 3.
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

// Having no rows counts as success, with totals of 0 in place of the -1 that Walk starts from.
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

// The columns from K3 on are absent, so the only record cannot be completed, and it is not counted
// although K1 and K2 are there.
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

// In units the amount is 9 * 10^18, below the signed 64-bit limit of about 9.22 * 10^18, and two
// of them are over it. The error therefore comes with the second row and leaves the totals as the
// first row made them.
TEST(LedgerRows, RevenueSumBeyondTheAmountRangeIsAnError) {
  // 900,000,000,000,000.0000 is an amount; twice that is not.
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
    const Amount one = (k9[0] == '-' ? -1 : 1) * 9'000'000'000'000'000'000;
    ledger.Document([&](TXML& xml) {
      TWiersze writer(rows);
      EXPECT_THROW(writer.Zapisz2XML(xml), Error);
      EXPECT_EQ(writer.DajLWierszy(), 1);
      EXPECT_EQ(writer.DajSumPrzych(), one);
      // A new writer begins with totals of its own and walks the same open table from its first
      // row, wherever the failed walk left it.
      TWiersze2 writer2(rows);
      EXPECT_THROW(writer2.Zapisz2XML(xml), Error);
      EXPECT_EQ(writer2.DajLWierszy(), 1);
      EXPECT_EQ(writer2.DajSumPrzych(), one);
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
    // Must not be zero: variant 2 would then leave out K_16A, and its letters could not be
    // compared.
    r.K16B = "1";
    r.K16A = bytes;
    r.K17 = bytes;
    Add(table, r);
    ledger.Write("KPWIERSZ", table);
    // Standard 4 converts nothing, so the text expected there is the plain Windows-1250 reading of
    // the bytes, even where that does not give the original letters.
    const std::string asStored = Utf16ToUtf8(platform::DecodeCodePage(1250, bytes));
    for (const int standard : {stored, 4}) {
      SCOPED_TRACE("stored in " + std::to_string(stored) + ", run standard " +
                   std::to_string(standard));
      // The writers are not handed a standard, so it has to be in force before the walks start and
      // until they are done.
      LetterStandardScope guard(standard);
      const std::string expected = standard == 4 ? asStored : letters;
      const auto [one, two] = WalkBothVariants(ledger);
      ASSERT_EQ(one.elements.size(), 1u);
      ASSERT_EQ(two.elements.size(), 1u);
      EXPECT_EQ(one.elements[0].child("K_5").text().get(), expected);
      EXPECT_EQ(one.elements[0].child("K_16").text().get(), expected);
      EXPECT_EQ(two.elements[0].child("K_5").text().get(), expected);
      EXPECT_EQ(two.elements[0].child("K_16A").text().get(), expected);
      EXPECT_EQ(two.elements[0].child("K_17").text().get(), expected);
    }
  }
}

}  // namespace
}  // namespace ledgerix
