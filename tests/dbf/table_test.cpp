#include "dbf/table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/concurrency/thread_start.h"
#include "base/error.h"
#include "base/unicode.h"
#include "dbf/dbf_file.h"
#include "dbf/values.h"
#include "dbf_writer.h"
#include "memo_writer.h"
#include "platform/scratch_file.h"
#include "testing/stored_values.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

using testing_support::DoubleBytes;
using testing_support::LittleEndian;
using testing_support::TempDir;
using tools::DbfColumn;
using tools::DbfWriter;

// Opens a table held in memory; the bytes must outlive the table.
void OpenBytes(TUniTable& table, const std::string& bytes, const std::u16string& order = {}) {
  table.IndexFieldNames = order;
  table.OpenSource(dbf::MemorySource(bytes), u"test");
}

std::vector<std::u16string> Walk(TUniTable& table, const char16_t* column) {
  std::vector<std::u16string> values;
  for (table.First(); !table.Eof(); table.Next())
    values.push_back(table.FieldByName(column).AsString());
  return values;
}

// The record number in the file of each row of a walk.
std::vector<std::int32_t> RecordNumbers(TUniTable& table) {
  std::vector<std::int32_t> numbers;
  for (table.First(); !table.Eof(); table.Next()) numbers.push_back(table.RecNo());
  return numbers;
}

// ---------------------------------------------------------------------------------------------
// Conversions of one stored value.

struct Conversion {
  const char* name;
  char type;
  int length;
  int decimals;
  std::string stored;
  std::u16string text;
  std::int32_t integer;
  Amount amount;
  DateTime date;
  bool null;
};

class ConversionTest : public ::testing::TestWithParam<Conversion> {};

TEST_P(ConversionTest, ReadsTheValueAsEveryType) {
  const Conversion& c = GetParam();
  DbfWriter writer({{"V", c.type, c.length, c.decimals}});
  writer.AddRow({c.stored});
  const std::string bytes = writer.Finish();
  TUniTable table;
  OpenBytes(table, bytes);
  ASSERT_EQ(table.RecordCount(), 1);
  const TField& f = table.FieldByName(u"v");
  EXPECT_EQ(f.AsString(), c.text);
  EXPECT_EQ(f.AsInteger(), c.integer);
  EXPECT_EQ(f.AsCurrency(), c.amount);
  EXPECT_EQ(f.AsDateTime(), c.date);
  EXPECT_EQ(f.IsNull(), c.null);
}

// An amount read to fewer places is rounded once from the stored digits, 1.234999 to 1.23; one
// that does not fit is unreadable.
TEST(Values, AmountsAreRoundedOnceToThePlacesAsked) {
  struct Case {
    const char* stored;
    Amount amount;  // in ten-thousandths; 0 with `unreadable` when it does not fit
    bool unreadable;
  };
  const Case cases[] = {
      {"1.234999", 12300, false},
      {"922337203685477.59", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    DbfWriter writer({{"V", 'N', 24, 20}});
    writer.AddRow({c.stored});
    const std::string bytes = writer.Finish();
    TUniTable table;
    OpenBytes(table, bytes);
    const TField& f = table.FieldByName(u"V");
    EXPECT_EQ(f.AsCurrency(2), c.amount);
    EXPECT_EQ(f.UnreadableCount(), c.unreadable ? 1 : 0);
  }
}

// A value read in a type its column does not hold is unreadable (taken as empty, and counted),
// and so is a whole number stored with a fraction (read rounded); blanks and a logical's unknown
// "?" are merely empty.
TEST(Values, ReadsInAnotherTypeOrWithALostFractionAreCounted) {
  struct Case {
    const char* name;
    DbfColumn column;
    const char* stored;
    std::function<std::int64_t(const TField&)> read;
    std::int64_t value;
    bool unreadable;
  };
  const auto integer = [](const TField& f) { return std::int64_t{f.AsInteger()}; };
  const auto amount = [](const TField& f) { return std::int64_t{f.AsCurrency()}; };
  const auto date = [](const TField& f) { return static_cast<std::int64_t>(f.AsDateTime()); };
  const Case cases[] = {
      {"whole number with a fraction", {"V", 'N', 9, 1}, "1.5", integer, 2, true},
      {"whole number with a zero fraction", {"V", 'N', 9, 1}, "2.0", integer, 2, false},
      {"whole number from text with a fraction", {"V", 'C', 9}, "-7.25", integer, -7, true},
      {"amount from a logical", {"V", 'L', 1}, "T", amount, 0, true},
      {"amount from an unknown logical", {"V", 'L', 1}, "?", amount, 0, false},
      {"amount from a blank logical", {"V", 'L', 1}, " ", amount, 0, false},
      {"date from a logical", {"V", 'L', 1}, "F", date, 0, true},
      {"date from a number", {"V", 'N', 8}, "20240131", date, 0, true},
      {"amount from a date", {"V", 'D', 8}, "20240131", amount, 0, true},
      {"a logical reads as a whole number", {"V", 'L', 1}, "Y", integer, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DbfWriter writer({c.column});
    writer.AddRow({c.stored});
    const std::string bytes = writer.Finish();
    TUniTable table;
    OpenBytes(table, bytes);
    const TField& f = table.FieldByName(u"V");
    EXPECT_EQ(c.read(f), c.value);
    EXPECT_EQ(f.UnreadableCount(), c.unreadable ? 1 : 0);
  }
}

// Memo columns read their texts from the memo file of each format; a pointer that names no
// block of it is unreadable (and empty), a blank one no memo; a table with memo columns needs its
// memo file, and one shorter than its header refuses the table.
TEST(Values, MemoTextsComeFromTheMemoFileOfEachFormat) {
  const std::vector<std::string> texts = {"Uwagi do zapisu\r\nlinia druga",
                                          std::string(700, 'm') + " koniec"};
  const struct {
    const char* name;
    tools::MemoFormat format;
    std::uint8_t version;
    const char16_t* file;
  } formats[] = {{"dBase III", tools::MemoFormat::kDbase3, 0x83, u"T.dbt"},
                 {"dBase IV", tools::MemoFormat::kDbase4, 0x8B, u"T.DBT"},
                 {"FoxPro", tools::MemoFormat::kFoxPro, 0xF5, u"T.fpt"}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.name);
    std::vector<std::string> pointers;
    const std::string memo = tools::MemoFileBytes(f.format, texts, pointers);
    DbfWriter writer({{"N", 'N', 2}, {"M", 'M', 10}}, 0, f.version);
    writer.AddRow({"1", pointers[0]});
    writer.AddRow({"2", pointers[1]});
    writer.AddRow({"3", ""});       // no memo
    writer.AddRow({"4", "99999"});  // beyond the file
    writer.AddRow({"5", "12ab"});   // no number
    const std::string bytes = writer.Finish();
    TUniTable table;
    table.OpenSource(dbf::MemorySource(bytes), u"T.dbf", dbf::MemorySource(memo), f.file);
    const std::vector<std::u16string> expected = {Utf8ToUtf16(texts[0]), Utf8ToUtf16(texts[1]), u"",
                                                  u"", u""};
    EXPECT_EQ(Walk(table, u"M"), expected);
    EXPECT_EQ(table.FieldByName(u"M").UnreadableCount(), 2);

    TUniTable missing;
    try {
      missing.OpenSource(dbf::MemorySource(bytes), u"T.dbf");
      ADD_FAILURE() << "opened without its memo file";
    } catch (const dbf::TableDamage& e) {
      EXPECT_EQ(e.reason(), u"its memo file (.dbt or .fpt) is missing");
    }
    const std::string cut = memo.substr(0, 100);
    TUniTable damaged;
    try {
      damaged.OpenSource(dbf::MemorySource(bytes), u"T.dbf", dbf::MemorySource(cut), f.file);
      ADD_FAILURE() << "opened with a cut memo file";
    } catch (const dbf::TableDamage& e) {
      EXPECT_EQ(e.reason(), u"the memo file is shorter than its header");
    }
  }
}

const std::string kNul8(8, '\0');

INSTANTIATE_TEST_SUITE_P(
    Values, ConversionTest,
    ::testing::Values(
        // Texts lose trailing blanks and NULs, nothing else.
        Conversion{"TextBlankPadded", 'C', 10, 0, "ABC", u"ABC", 0, 0, 0, false},
        Conversion{"TextNulPadded", 'C', 8, 0, std::string("ABC\0\0\0\0\0", 8), u"ABC", 0, 0, 0,
                   false},
        Conversion{"TextMixedPadding", 'C', 8, 0, std::string("AB \0 \0  ", 8), u"AB", 0, 0, 0,
                   false},
        Conversion{"TextLeadingBlanksKept", 'C', 8, 0, "  A B", u"  A B", 0, 0, 0, false},
        Conversion{"TextBlank", 'C', 5, 0, "", u"", 0, 0, 0, true},
        Conversion{"TextNumberReadsAsNumber", 'C', 8, 0, "12.5", u"12.5", 12, 125000, 0, false},
        // Numbers, read exactly with the blanks and NULs around them trimmed.
        Conversion{"Integer", 'N', 9, 0, "123", u"123", 123, 1230000, 0, false},
        Conversion{"NegativeAmount", 'N', 10, 2, "-12.50", u"-12.50", -12, -125000, 0, false},
        Conversion{"FloatField", 'F', 10, 3, "1.125", u"1.125", 1, 11250, 0, false},
        Conversion{"BlankNumber", 'N', 8, 2, "", u"", 0, 0, 0, true},
        Conversion{"NulNumber", 'N', 8, 2, kNul8, u"", 0, 0, 0, true},
        Conversion{"NulPaddedNumber", 'N', 8, 2, std::string("12.5\0\0\0\0", 8), u"12.5", 12,
                   125000, 0, false},
        Conversion{"OverflowStars", 'N', 6, 0, "******", u"", 0, 0, 0, true},
        // Exponent form, exact and rounded like any other value.
        Conversion{"ExponentFloatField", 'F', 13, 3, "1.3945052E+02", u"1.3945052E+02", 139,
                   1394505, 0, false},
        // Visual FoxPro's binary columns: currency, integer, double, date-time.
        Conversion{"Currency", 'Y', 8, 4, LittleEndian(123456, 8), u"12.3456", 12, 123456, 0,
                   false},
        Conversion{"CurrencyBlank", 'Y', 8, 4, "", u"", 0, 0, 0, true},
        Conversion{"BinaryInteger", 'I', 4, 0, LittleEndian(-2, 4), u"-2", -2, -20000, 0, false},
        Conversion{"BinaryIntegerWithDecimals", 'I', 2, 2, LittleEndian(314, 2), u"3.14", 3, 31400,
                   0, false},
        // 2500.55 is stored as 2500.55000000000018...: it reads exactly, then rounds.
        Conversion{"Double", 'B', 8, 2, DoubleBytes(2500.55), u"2500.55", 2501, 25005500, 0, false},
        Conversion{"DoubleInfinite", 'B', 8, 0,
                   DoubleBytes(std::numeric_limits<double>::infinity()), u"", 0, 0, 0, true},
        Conversion{"DateTime", 'T', 8, 0, LittleEndian(2460341, 4) + LittleEndian(45'000'000, 4),
                   u"2024-01-31 12:30:00", 0, 0, 45322 + 45'000'000 / 86'400'000.0, false},
        Conversion{"DateTimeMilliseconds", 'T', 8, 0,
                   LittleEndian(2415019, 4) + LittleEndian(1'001, 4), u"1899-12-30 00:00:01.001", 0,
                   0, 1'001 / 86'400'000.0, false},
        Conversion{"DateTimeBlank", 'T', 8, 0, kNul8, u"", 0, 0, 0, true},
        Conversion{"DateTimeBeyondTheDay", 'T', 8, 0,
                   LittleEndian(2460341, 4) + LittleEndian(86'400'000, 4), u"", 0, 0, 0, true},
        // Dates: days since 1899-12-30; whatever is not a real day is the zero date.
        Conversion{"Date", 'D', 8, 0, "20240131", u"2024-01-31", 0, 0, 45322, false},
        Conversion{"WideDateField", 'D', 10, 0, "  19600101", u"1960-01-01", 0, 0, 21916, false},
        Conversion{"BlankDate", 'D', 8, 0, "", u"", 0, 0, 0, true},
        Conversion{"NulDate", 'D', 8, 0, kNul8, u"", 0, 0, 0, true},
        Conversion{"NoSuchDay", 'D', 8, 0, "20230229", u"", 0, 0, 0, true},
        // Logicals.
        Conversion{"True", 'L', 1, 0, "T", u"True", 1, 0, 0, false},
        Conversion{"Yes", 'L', 1, 0, "y", u"True", 1, 0, 0, false},
        Conversion{"No", 'L', 1, 0, "N", u"False", 0, 0, 0, false},
        Conversion{"UnknownLogical", 'L', 1, 0, "?", u"", 0, 0, 0, true}),
    [](const ::testing::TestParamInfo<Conversion>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Rows, deletion and order.

// The ways a table not in order is sorted: in memory, or through scratch files, with threads or
// where no other thread starts (the runs are then cut and merged by the caller alone).
struct Pass {
  const char* name;
  bool scratch;  // sorted through scratch files rather than in memory
  bool threads;
};
constexpr Pass kPasses[] = {
    {"in memory", false, true},
    {"through scratch files", true, true},
    {"through scratch files, no thread", true, false},
};

std::string Numbered(const std::vector<std::pair<std::string, std::string>>& rows,
                     const std::vector<bool>& deleted = {}, char keyType = 'N', int keyLength = 8) {
  DbfWriter writer({{"KEY", keyType, keyLength, keyType == 'N' ? 2 : 0}, {"ID", 'C', 4}});
  for (std::size_t i = 0; i < rows.size(); ++i)
    writer.AddRow({rows[i].first, rows[i].second}, i < deleted.size() && deleted[i]);
  return writer.Finish();
}

TEST(TableRows, DeletedRecordsAreNeitherCountedNorWalked) {
  const std::string bytes =
      Numbered({{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}}, {true, false, true, false});
  TUniTable table;
  OpenBytes(table, bytes);
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(table.DeletedCount(), 2);
  EXPECT_EQ(Walk(table, u"ID"), (std::vector<std::u16string>{u"b", u"d"}));
  EXPECT_EQ(RecordNumbers(table), (std::vector<std::int32_t>{2, 4}));
  // Also through the index of an order that the file does not have.
  const std::string shuffled =
      Numbered({{"9", "a"}, {"2", "b"}, {"5", "c"}, {"1", "d"}}, {false, true, false, true});
  OpenBytes(table, shuffled, u"KEY");
  EXPECT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(Walk(table, u"ID"), (std::vector<std::u16string>{u"c", u"a"}));
  EXPECT_EQ(RecordNumbers(table), (std::vector<std::int32_t>{3, 1}));
  EXPECT_EQ(table.RecNo(), 0);  // past the last row
}

TEST(TableRows, EmptyTableIsAtItsEndAndReadsEmptyValues) {
  for (const bool allDeleted : {false, true}) {
    const std::string bytes =
        allDeleted ? Numbered({{"1", "a"}, {"2", "b"}}, {true, true}) : Numbered({});
    TUniTable table;
    OpenBytes(table, bytes, u"KEY");
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.FieldByName(u"KEY").AsInteger(), 0);
    EXPECT_EQ(table.FieldByName(u"ID").AsString(), u"");
    table.Next();
    EXPECT_TRUE(table.Eof());
  }
}

TEST(TableRows, PastTheLastRowValuesAreEmpty) {
  const std::string bytes = Numbered({{"1", "a"}});
  TUniTable table;
  OpenBytes(table, bytes);
  EXPECT_EQ(table.FieldByName(u"ID").AsString(), u"a");
  table.Next();
  EXPECT_TRUE(table.Eof());
  EXPECT_EQ(table.FieldByName(u"ID").AsString(), u"");
  table.First();
  EXPECT_EQ(table.FieldByName(u"ID").AsString(), u"a");
}

struct OrderCase {
  const char* name;
  char type;
  int length;
  std::vector<std::pair<std::string, std::string>> rows;  // key, id
  std::vector<std::u16string> expected;                   // ids in order
};

class OrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderTest, RowsFollowTheColumnTiesKeepFileOrder) {
  const OrderCase& c = GetParam();
  const std::string bytes = Numbered(c.rows, {}, c.type, c.length);
  // Sorted in memory, and through scratch files, where the walk starts on the least row that the
  // pass at opening found.
  for (const Pass& pass : kPasses) {
    SCOPED_TRACE(pass.name);
    std::optional<concurrency::RefuseThreads> refused;
    if (!pass.threads) refused.emplace();
    TUniTable table;
    if (pass.scratch) table.SortMemory = 64;
    OpenBytes(table, bytes, u"key");
    EXPECT_EQ(Walk(table, u"ID"), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Columns, OrderTest,
    ::testing::Values(
        OrderCase{"AlreadyInOrder",
                  'N',
                  8,
                  {{"1", "a"}, {"1", "b"}, {"2", "c"}, {"10", "d"}},
                  {u"a", u"b", u"c", u"d"}},
        // Each half of the file in order, but not the two together; the least row in the second.
        OrderCase{"HalvesInOrderApart",
                  'N',
                  8,
                  {{"3", "a"}, {"4", "b"}, {"5", "c"}, {"1", "d"}, {"2", "e"}, {"6", "f"}},
                  {u"d", u"e", u"a", u"b", u"c", u"f"}},
        OrderCase{"TextHalvesInOrderApart",
                  'C',
                  6,
                  {{"b", "a"}, {"c", "b"}, {"a", "c"}, {"b", "d"}},
                  {u"c", u"a", u"d", u"b"}},
        OrderCase{"NumbersByValue",
                  'N',
                  8,
                  {{"10", "a"},
                   {"9.5", "b"},
                   {"-2", "c"},
                   {"-10", "d"},
                   {"9.50", "e"},
                   {"", "f"},
                   {"0", "g"}},
                  {u"f", u"d", u"c", u"g", u"b", u"e", u"a"}},
        OrderCase{
            "DatesByValue",
            'D',
            8,
            {{"20240201", "a"}, {"20231231", "b"}, {"", "c"}, {"20240201", "d"}, {"NotADay", "e"}},
            {u"c", u"e", u"b", u"a", u"d"}},
        // Texts by code unit: "Z" (U+005A) before "a" before "Ł" (U+0141); trailing blanks do not
        // count.
        OrderCase{"TextsByCodeUnit",
                  'C',
                  6,
                  {{"\xA3od\xBC", "a"},
                   {"a", "b"},
                   {"Z", "c"},
                   {"ab", "d"},
                   {std::string("a\0\0", 3), "e"},
                   {"", "f"}},
                  {u"f", u"c", u"b", u"e", u"d", u"a"}},
        OrderCase{"LogicalsUnknownFirst",
                  'L',
                  1,
                  {{"T", "a"}, {"F", "b"}, {"?", "c"}, {"t", "d"}},
                  {u"c", u"b", u"a", u"d"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST(TableRows, OrderLargerThanOneBlockIsCompleteAndStable) {
  // Enough rows for several read blocks, in descending order with ties in pairs.
  DbfWriter writer({{"K", 'N', 6}, {"SEQ", 'N', 6}});
  const int n = 5000;
  for (int i = 0; i < n; ++i) writer.AddRow({std::to_string((n - i) / 2), std::to_string(i)});
  const std::string bytes = writer.Finish();
  TUniTable table;
  OpenBytes(table, bytes, u"K");
  int rows = 0, lastKey = -1, lastSeq = -1;
  for (table.First(); !table.Eof(); table.Next(), ++rows) {
    const int key = table.FieldByName(u"K").AsInteger();
    const int seq = table.FieldByName(u"SEQ").AsInteger();
    ASSERT_TRUE(key > lastKey || (key == lastKey && seq > lastSeq)) << "row " << rows;
    lastKey = key;
    lastSeq = seq;
  }
  EXPECT_EQ(rows, n);
}

TEST(TableRows, OrderLargerThanTheSortMemoryReadsEveryRecordWhole) {
  // Rows of about 4 KB, more of them than the sort holds in memory by default, so that it goes
  // through scratch files: the order takes rows from the two halves of the file in turn, the
  // last row belongs near the start of the order, and deleted records lie between the rows.
  std::vector<DbfColumn> columns = {{"K", 'N', 8}, {"SEQ", 'N', 6}};
  for (int p = 0; p < 16; ++p) columns.push_back({"P" + std::to_string(p), 'C', 250});
  DbfWriter writer(columns);
  const int n = 5000;
  std::vector<std::pair<int, int>> expected;  // key, seq
  for (int s = 0; s < n; ++s) {
    const int key = s == n - 1 ? 1001 : s < n / 2 ? 2 * s : 2 * (s - n / 2) + 1;
    std::vector<std::string> row = {std::to_string(key), std::to_string(s)};
    for (int p = 0; p < 16; ++p)
      row.push_back("row " + std::to_string(s) + " part " + std::to_string(p));
    writer.AddRow(row);
    if (s % 100 == 7) writer.AddRow({"0", "999999"}, true);
    expected.push_back({key, s});
  }
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  const std::string bytes = writer.Finish();
  ASSERT_GT(bytes.size(), 2 * dbf::RecordSort::kDefaultMemory);
  TUniTable table;
  OpenBytes(table, bytes, u"K");
  EXPECT_EQ(table.RecordCount(), n);
  EXPECT_EQ(table.DeletedCount(), n / 100);
  for (int pass = 0; pass < 2; ++pass) {  // a second walk merges the same runs again
    int rows = 0;
    for (table.First(); !table.Eof(); table.Next(), ++rows) {
      ASSERT_LT(rows, n);
      const int seq = expected[static_cast<std::size_t>(rows)].second;
      ASSERT_EQ(table.FieldByName(u"SEQ").AsInteger(), seq) << "row " << rows;
      ASSERT_EQ(table.FieldByName(u"K").AsInteger(),
                expected[static_cast<std::size_t>(rows)].first);
      ASSERT_EQ(table.FieldByName(u"P15").AsString(),
                u"row " + Utf8ToUtf16(std::to_string(seq)) + u" part 15");
    }
    EXPECT_EQ(rows, n);
  }
  EXPECT_GT(table.SortShape().runs, 1u);
}

// ---------------------------------------------------------------------------------------------
// Sorting with little memory: runs in scratch files, merged in levels.

// A value of an order column and its rank in the order (unreadable values first).
struct RankedValue {
  std::string stored;
  int rank;
};

struct SortColumn {
  const char* name;
  DbfColumn column;
  std::vector<RankedValue> values;
};

// Built when the suite is instantiated: a static array of these trips a false warning of GCC 12
// at -O3.
std::vector<SortColumn> SortColumns() {
  return {
      {"Numbers",
       {"KEY", 'N', 8, 2},
       {{"", 0},
        {"***", 0},
        {"1,50", 0},
        {"-10", 1},
        {"-2.5", 2},
        {"-0", 3},  // zero, whatever its sign
        {"0", 3},
        {"1", 4},
        {"1.5", 5},
        {"1.50", 5},
        {"2", 6},
        {"1E1", 7},
        {"10.00", 7}}},
      {"Dates",
       {"KEY", 'D', 8},
       {{"", 0},
        {"NotADay", 0},
        {"20241301", 0},
        {"20231231", 1},
        {"20240101", 2},
        {"20240229", 3}}},
      // Windows-1250 decoded: the bytes of "ś" (0x9C), "Ł" (0xA3) and "ł" (0xB3) order otherwise
      // than their code units U+015B, U+0141, U+0142; trailing blanks and NULs do not count.
      {"Texts",
       {"KEY", 'C', 6},
       {{"", 0},
        {"A", 1},
        {"Z", 2},
        {"a", 3},
        {std::string("a\0\0", 3), 3},
        {"ab", 4},
        {"\xA3od\xBC", 5},
        {"\xB3", 6},
        {"\x9C", 7}}},
      // A field as long as a text field goes: runs of blanks longer than one count holds, in
      // the middle, at the start and at the end of the value, and a value without blanks.
      {"LongTexts",
       {"KEY", 'C', 254},
       {{"", 0},
        {std::string(130, ' ').append("a"), 1},
        {"A", 2},
        {std::string("A").append(200, ' ').append("B"), 3},
        {"AB", 4},
        {std::string(254, 'Z'), 5}}},
      // Records of 128 bytes: runs of blanks that reach, cross and end at a multiple of 64.
      {"TextsAcrossWords",
       {"KEY", 'C', 66},
       {{"", 0},
        {std::string(66, 'q'), 1},
        {std::string(59, 'x').append("  y"), 2},
        {std::string(60, 'x').append("    y"), 3},
        {std::string(63, 'x'), 4}}},
  };
}

class SortTest : public ::testing::TestWithParam<SortColumn> {};

TEST_P(SortTest, LittleMemoryGivesTheOrderOfTheWholeTable) {
  const SortColumn& c = GetParam();
  // 3,000 rows in a shuffled order of values that repeat, with deleted records between them;
  // SEQ holds the slot. PAD is a short word, all blanks, or full: with a value without blanks
  // and SEQ with leading zeros, the record has no blank but the mark of a live record.
  DbfWriter writer({c.column, {"SEQ", 'N', 7}, {"PAD", 'C', 54}});
  const auto pad = [](int slot) {
    return slot % 3 == 0 ? std::string("pad") : std::string(slot % 3 == 1 ? 0 : 54, 'p');
  };
  std::mt19937 random(7);
  struct Row {
    int rank;
    std::int32_t recNo;
  };
  std::vector<Row> expected;
  for (int slot = 0; slot < 3000; ++slot) {
    const RankedValue& v = c.values[random() % c.values.size()];
    const bool deleted = random() % 10 == 0;
    std::string seq = std::to_string(slot);
    if (slot % 3 == 2) seq.insert(0, 7 - seq.size(), '0');
    writer.AddRow({v.stored, seq, pad(slot)}, deleted);
    if (!deleted) expected.push_back({v.rank, slot + 1});
  }
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Row& x, const Row& y) { return x.rank < y.rank; });
  const std::string bytes = writer.Finish();
  TempDir scratch;

  const struct {
    std::size_t memory;
    bool levels;  // groups of runs are merged before the walk's own merge
    bool inMemory;
  } sizes[] = {
      {4 << 10, true, false},     // about 200 runs (750 of the longest rows), two at a time
      {256 << 10, false, false},  // three to ten runs (ten of the longest rows), merged at once
      {dbf::RecordSort::kDefaultMemory, false, true},
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.memory);
    TUniTable table;
    table.SortMemory = size.memory;
    table.ScratchDirectory = scratch.text();
    OpenBytes(table, bytes, u"KEY");
    EXPECT_EQ(table.RecordCount(), static_cast<std::int32_t>(expected.size()));
    // A table larger than the memory stands on its first row before anything is sorted.
    EXPECT_EQ(table.RecNo(), expected[0].recNo);
    EXPECT_EQ(platform::ScratchFile::OpenCount(), 0);
    // Later walks merge the same runs again, also after a walk left off halfway (past the
    // rows merged ahead of it).
    for (const std::size_t stop : {expected.size(), std::size_t{2000}, expected.size()}) {
      std::size_t row = 0;
      for (table.First(); !table.Eof() && row < stop; table.Next(), ++row) {
        ASSERT_LT(row, expected.size());
        ASSERT_EQ(table.RecNo(), expected[row].recNo) << "row " << row;
        ASSERT_EQ(table.FieldByName(u"SEQ").AsInteger(), table.RecNo() - 1);
        ASSERT_EQ(Utf16ToUtf8(table.FieldByName(u"PAD").AsString()), pad(table.RecNo() - 1));
      }
      EXPECT_EQ(row, stop);
    }
    const dbf::RecordSort::Shape shape = table.SortShape();
    EXPECT_EQ(shape.runs == 0, size.inMemory);
    EXPECT_EQ(shape.levels > 0, size.levels);
    if (!size.inMemory) {
      EXPECT_GT(shape.runs, shape.levels > 0 ? shape.fanIn : 1);
    }
    EXPECT_EQ(platform::ScratchFile::OpenCount(), size.inMemory ? 0 : 1);
    // Scratch files have no names, or lose them at once, or (on Windows) the system removes
    // them when they are closed.
    EXPECT_EQ(testing_support::WithoutTemporaryNames(scratch.Names()), std::vector<std::string>{});
    table.Close();
    EXPECT_EQ(platform::ScratchFile::OpenCount(), 0);
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Columns, SortTest, ::testing::ValuesIn(SortColumns()),
                         [](const ::testing::TestParamInfo<SortColumn>& info) {
                           return info.param.name;
                         });

TEST(TableSort, ScratchFilesGoWithTheTableOnEveryPath) {
  DbfWriter writer({{"K", 'N', 6}, {"PAD", 'C', 100}});
  for (int i = 0; i < 500; ++i) writer.AddRow({std::to_string((i * 7919) % 500), "x"});
  const std::string bytes = writer.Finish();
  TempDir scratch;
  const auto open = [&](TUniTable& table) {
    table.SortMemory = 4 << 10;
    table.ScratchDirectory = scratch.text();
    OpenBytes(table, bytes, u"K");
    table.Next();  // sorts
    ASSERT_GT(platform::ScratchFile::OpenCount(), 0);
  };
  {
    TUniTable table;
    open(table);
    table.Close();
    EXPECT_EQ(platform::ScratchFile::OpenCount(), 0);
    open(table);
    OpenBytes(table, bytes, u"K");  // opened again
    EXPECT_EQ(platform::ScratchFile::OpenCount(), 0);
    open(table);
  }  // destroyed
  EXPECT_EQ(platform::ScratchFile::OpenCount(), 0);
  {
    TUniConnection connection;
    TUniTable table(&connection);
    open(table);
  }
  EXPECT_EQ(platform::ScratchFile::OpenCount(), 0);
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{});
}

TEST(TableSort, ScratchDirectoryThatCannotBeUsedFailsTheStepThatSorts) {
  DbfWriter writer({{"K", 'N', 6}, {"PAD", 'C', 100}});
  for (int i = 0; i < 500; ++i) writer.AddRow({std::to_string(500 - i), "x"});
  const std::string bytes = writer.Finish();
  TempDir dir;
  TUniConnection connection;
  connection.Database = dir.text();
  connection.Connect();
  TUniTable table(&connection, u"ROWS");
  table.SortMemory = 4 << 10;
  connection.ScratchDirectory = dir.text() + u"missing";
  OpenBytes(table, bytes, u"K");
  EXPECT_EQ(table.FieldByName(u"K").AsInteger(), 1);  // the first row needs no sort
  try {
    table.Next();
    FAIL() << "sorted without scratch files";
  } catch (const TableError& e) {
    EXPECT_EQ(e.table(), u"ROWS");
    EXPECT_THAT(Utf16ToUtf8(e.message()),
                ::testing::AllOf(::testing::HasSubstr("the rows cannot be sorted by K"),
                                 ::testing::HasSubstr(Utf16ToUtf8(dir.text()) + "missing")));
  }
  EXPECT_EQ(platform::ScratchFile::OpenCount(), 0);
  // Where the scratch files can be made, the next step sorts and the walk goes on.
  connection.ScratchDirectory = dir.text();
  table.Next();
  EXPECT_EQ(table.FieldByName(u"K").AsInteger(), 2);
  EXPECT_GT(table.SortShape().runs, 1u);
  table.Close();
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

TEST(TableRows, UnreadableValuesAreCountedOnceARecordWithTheFirstRecords) {
  // In the order of K, file records 5, 4, 3, 2, 1 and a deleted one; A is read as an amount,
  // D as a date, B as both; C is never read.
  DbfWriter writer({{"K", 'N', 2}, {"A", 'N', 6, 2}, {"D", 'D', 8}, {"B", 'N', 4}, {"C", 'N', 4}});
  writer.AddRow({"5", "1,50", "NotAYear", "", "x"});
  writer.AddRow({"4", "***", "20240131", "", "x"});
  writer.AddRow({"3", "12 34", "", "", "x"});
  writer.AddRow({"2", "", "", "", "x"});
  writer.AddRow({"1", "9E99", "", "", "x"});
  writer.AddRow({"0", "bad", "bad", "", "x"}, true);
  const std::string bytes = writer.Finish();
  TUniTable table;
  OpenBytes(table, bytes, u"K");
  for (int walk = 0; walk < 2; ++walk) {  // a second walk counts nothing again
    for (table.First(); !table.Eof(); table.Next()) {
      EXPECT_EQ(table.FieldByName(u"A").AsCurrency(), 0);
      (void)table.FieldByName(u"A").AsString();  // the same record once more
      (void)table.FieldByName(u"D").AsDateTime();
      (void)table.FieldByName(u"B").AsCurrency();
      (void)table.FieldByName(u"B").AsDateTime();
    }
    (void)table.FieldByName(u"A").AsCurrency();  // past the last row
  }
  const TField& a = table.FieldByName(u"A");
  EXPECT_EQ(a.UnreadableCount(), 4);
  ASSERT_EQ(a.UnreadableSamples().size(), 3u);
  EXPECT_EQ(a.UnreadableSamples()[0].record, 1);
  EXPECT_EQ(a.UnreadableSamples()[0].bytes, "  1,50");
  EXPECT_EQ(a.UnreadableSamples()[1].record, 2);
  EXPECT_EQ(a.UnreadableSamples()[1].bytes, "   ***");
  EXPECT_EQ(a.UnreadableSamples()[2].record, 3);
  EXPECT_EQ(table.FieldByName(u"D").UnreadableCount(), 1);
  EXPECT_EQ(table.FieldByName(u"D").UnreadableSamples()[0].bytes, "NotAYear");
  EXPECT_EQ(table.FieldByName(u"B").UnreadableCount(), 0);
  EXPECT_EQ(table.FieldByName(u"C").UnreadableCount(), 0);
  // Opening again starts the count afresh.
  OpenBytes(table, bytes);
  EXPECT_EQ(table.FieldByName(u"A").UnreadableCount(), 0);
}

TEST(TableRows, MissingColumnsRaise) {
  const std::string bytes = Numbered({{"1", "a"}});
  TUniTable table;
  EXPECT_THROW(OpenBytes(table, bytes, u"NOPE"), Error);
  EXPECT_FALSE(table.Active());
  OpenBytes(table, bytes);
  EXPECT_THROW(table.FieldByName(u"NOPE"), Error);
  EXPECT_EQ(&table.FieldByName(u"id"), &table.FieldByName(u"ID"));
}

// ---------------------------------------------------------------------------------------------
// Code pages named by the language-driver byte.

struct CodePageCase {
  const char* name;
  std::uint8_t languageDriver;
  int codePage;
  std::string stored;
  std::u16string text;
};

class CodePageTest : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageTest, TextsAreDecodedInTheNamedCodePage) {
  const CodePageCase& c = GetParam();
  DbfWriter writer({{"T", 'C', 10}}, c.languageDriver);
  writer.AddRow({c.stored});
  const std::string bytes = writer.Finish();
  TUniTable table;
  OpenBytes(table, bytes);
  EXPECT_EQ(table.CodePage(), c.codePage);
  EXPECT_EQ(table.FieldByName(u"T").AsString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    LanguageDrivers, CodePageTest,
    ::testing::Values(
        // No mark: Windows-1250 byte for byte, its undefined bytes as the control characters.
        CodePageCase{"NoMark", 0x00, 1250, "\xA3\xF3\x64\x9F \x81\x98", u"Łódź \u0081\u0098"},
        CodePageCase{"UnknownMark", 0xF0, 1250, "\xB9", u"ą"},
        CodePageCase{"Dos437", 0x01, 437, "\x81\xE1", u"üß"},
        CodePageCase{"Dos850", 0x02, 850, "\x9B\xD0", u"øð"},
        CodePageCase{"Dos852", 0x64, 852, "\xA5\x9D\xE0", u"ąŁÓ"},
        CodePageCase{"Dos866", 0x65, 866, "\x80\xAF", u"Ап"},
        CodePageCase{"Mazovia", 0x69, 620, "\x86\x9C\xA7", u"ąŁż"},
        CodePageCase{"Windows1250", 0xC8, 1250, "\xA5\xB9", u"Ąą"},
        CodePageCase{"Windows1251", 0xC9, 1251, "\xC0\xFF\x98", u"Ая\u0098"},
        CodePageCase{"Windows1252", 0x03, 1252, "\x80\xE9\x81", u"€é\u0081"}),
    [](const ::testing::TestParamInfo<CodePageCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Damaged files: a table opens only when its header and its bytes agree about the records;
// otherwise it is refused with the reason. Bytes after the counted records are no records.

std::string Sample(int rows = 3) {
  DbfWriter writer({{"NAME", 'C', 5}, {"N", 'N', 3}});
  for (int i = 1; i <= rows; ++i)
    writer.AddRow({std::string("r").append(std::to_string(i)), std::to_string(i)});
  return writer.Finish();
}

void Put16(std::string& b, std::size_t at, unsigned v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, std::size_t at, unsigned v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// Header 97 bytes (2 fields), records of 9 bytes.
constexpr std::size_t kHeader = 97;
constexpr std::size_t kRecord = 9;

struct DamageCase {
  const char* name;
  std::string (*make)();
  int rows;            // when it opens
  const char* reason;  // when it is refused
};

class DamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamageTest, OpensWithEveryCountedRecordOrRefusesWithTheReason) {
  const DamageCase& c = GetParam();
  const std::string bytes = c.make();
  for (const Pass& pass : kPasses) {
    SCOPED_TRACE(pass.name);
    std::optional<concurrency::RefuseThreads> refused;
    if (!pass.threads) refused.emplace();
    TUniTable table;
    if (pass.scratch) table.SortMemory = 64;
    if (c.reason != nullptr) {
      try {
        OpenBytes(table, bytes, u"N");
        ADD_FAILURE() << "opened with " << table.RecordCount() << " rows";
      } catch (const dbf::TableDamage& e) {
        EXPECT_EQ(Utf16ToUtf8(e.reason()), c.reason);
      }
      EXPECT_FALSE(table.Active());
      continue;
    }
    OpenBytes(table, bytes, u"N");
    ASSERT_EQ(table.RecordCount(), c.rows);
    std::vector<std::u16string> expected;
    for (int i = 1; i <= c.rows; ++i) expected.push_back(u"r" + Utf8ToUtf16(std::to_string(i)));
    EXPECT_EQ(Walk(table, u"NAME"), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamageTest,
    ::testing::Values(
        DamageCase{"Intact", [] { return Sample(); }, 3, nullptr},
        DamageCase{"NoEndMark",
                   [] {
                     std::string b = Sample();
                     b.pop_back();
                     return b;
                   },
                   3, nullptr},
        // Records after the counted ones are ignored, as are stray bytes and an end-mark slot.
        DamageCase{"CountSmallerThanFile",
                   [] {
                     std::string b = Sample();
                     Put32(b, 4, 2);
                     return b;
                   },
                   2, nullptr},
        DamageCase{"EndMarkSlotAfterTheRecords",
                   [] { return Sample() + std::string(kRecord - 1, ' ') + "12345"; }, 3, nullptr},
        DamageCase{"HeaderLengthPastTerminator",  // as Clipper writes it
                   [] {
                     std::string b = Sample();
                     b.insert(kHeader, 1, '\0');
                     Put16(b, 8, kHeader + 1);
                     return b;
                   },
                   3, nullptr},
        DamageCase{"NoTerminatorHeaderLengthRight",
                   [] {
                     std::string b = Sample();
                     b.erase(kHeader - 1, 1);
                     Put16(b, 8, kHeader - 1);
                     return b;
                   },
                   3, nullptr},
        DamageCase{"FoxProVersion",
                   [] {
                     std::string b = Sample();
                     b[0] = static_cast<char>(0xF5);
                     return b;
                   },
                   3, nullptr},
        // Cut short: fewer records than the header counts.
        DamageCase{"CountLargerThanFile",
                   [] {
                     std::string b = Sample();
                     Put32(b, 4, 5);
                     return b;
                   },
                   0, "the header counts 5 records, the file holds 3"},
        DamageCase{"CountMaximal",
                   [] {
                     std::string b = Sample();
                     Put32(b, 4, 0xFFFFFFFF);
                     return b;
                   },
                   0, "the header counts 4294967295 records, the file holds 3"},
        DamageCase{"PartialLastRecord",
                   [] {
                     std::string b = Sample();
                     b.resize(kHeader + 2 * kRecord + 4);
                     return b;
                   },
                   0, "the header counts 3 records, the file holds 2"},
        DamageCase{"EndMarkWhereARecordStarts",
                   [] {
                     std::string b = Sample();
                     b += std::string(2 * kRecord - 1, ' ');
                     Put32(b, 4, 5);
                     return b;
                   },
                   0, "record 4 of the 5 the header counts starts with the end mark 0x1A"},
        // Two end marks: the first one is named.
        DamageCase{"TwoEndMarks",
                   [] {
                     std::string b = Sample(4);
                     b[kHeader + kRecord] = 0x1A;
                     b += std::string(kRecord - 1, ' ');
                     Put32(b, 4, 5);
                     return b;
                   },
                   0, "record 2 of the 5 the header counts starts with the end mark 0x1A"},
        // Fields and record length that describe different records.
        DamageCase{"RecordLengthSmallerThanFields",
                   [] {
                     std::string b = Sample();
                     Put16(b, 10, 5);
                     return b;
                   },
                   0, "the fields make records of 9 bytes, the header says 5"},
        DamageCase{"RecordLengthLargerThanFields",
                   [] {
                     std::string b = Sample();
                     Put16(b, 10, 12);
                     return b;
                   },
                   0, "the fields make records of 9 bytes, the header says 12"},
        DamageCase{"RecordLengthZero",
                   [] {
                     std::string b = Sample();
                     Put16(b, 10, 0);
                     return b;
                   },
                   0, "the fields make records of 9 bytes, the header says 0"},
        DamageCase{"RecordLengthMaximal",
                   [] {
                     std::string b = Sample();
                     Put16(b, 10, 0xFFFF);
                     return b;
                   },
                   0, "the fields make records of 9 bytes, the header says 65535"},
        DamageCase{"FieldOfLengthZero",  // the record length still counts its bytes
                   [] {
                     std::string b = Sample();
                     b[32 + 16] = 0;
                     return b;
                   },
                   0, "the field NAME has length 0"},
        DamageCase{"FieldOfLengthZeroRecordLengthToMatch",
                   [] {
                     std::string b = Sample();
                     b[32 + 16] = 0;
                     Put16(b, 10, kRecord - 5);
                     return b;
                   },
                   0, "the field NAME has length 0"},
        // Where the records start.
        DamageCase{"HeaderLengthZero",
                   [] {
                     std::string b = Sample();
                     Put16(b, 8, 0);
                     return b;
                   },
                   0, "the header length 0 leaves no room for the field list"},
        DamageCase{"HeaderLengthBeyondFile",
                   [] {
                     std::string b = Sample();
                     Put16(b, 8, 0xFFFF);
                     return b;
                   },
                   0, "the header length 65535 lies beyond the end of the file (125 bytes)"},
        DamageCase{"NoTerminatorHeaderLengthWrong",
                   [] {
                     std::string b = Sample();
                     b.erase(kHeader - 1, 1);
                     Put16(b, 8, kHeader + kRecord);
                     return b;
                   },
                   0, "the header counts 3 records, the file holds 2"},
        DamageCase{"TruncatedHeader", [] { return Sample().substr(0, 20); }, 0,
                   "the file is too short for a table header"},
        DamageCase{"TruncatedFieldList", [] { return Sample().substr(0, 50); }, 0,
                   "the header length 97 lies beyond the end of the file (50 bytes)"},
        DamageCase{"EmptyFile", [] { return std::string(); }, 0,
                   "the file is too short for a table header"},
        DamageCase{"DBaseII",
                   [] {
                     std::string b = Sample();
                     b[0] = 0x02;
                     return b;
                   },
                   0, "not a dBase III table (version byte 0x02)"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(TableDamage, ExtendedTextLengthIsUsedOnlyWhereTheRecordLengthSaysSo) {
  // A 300-character text field stored as length 44 with 1 in the decimals byte.
  DbfWriter writer({{"LONG", 'C', 300}, {"N", 'N', 2}});
  writer.AddRow({std::string(299, 'x') + "y", "7"});
  std::string bytes = writer.Finish();
  bytes[32 + 16] = 44;
  bytes[32 + 17] = 1;
  TUniTable table;
  OpenBytes(table, bytes);
  EXPECT_EQ(table.FieldByName(u"LONG").Size(), 300u);
  EXPECT_EQ(table.FieldByName(u"LONG").AsString().size(), 300u);
  EXPECT_EQ(table.FieldByName(u"N").AsInteger(), 7);
  // Decimals on a text field that the record length does not confirm are left alone.
  DbfWriter plain({{"T", 'C', 8, 2}, {"N", 'N', 2}});
  plain.AddRow({"abc", "5"});
  const std::string plainBytes = plain.Finish();
  OpenBytes(table, plainBytes);
  EXPECT_EQ(table.FieldByName(u"T").Size(), 8u);
  EXPECT_EQ(table.FieldByName(u"N").AsInteger(), 5);
}

TEST(TableDamage, FieldNamesAreCutAtTheFirstNul) {
  DbfWriter writer({{"NAME", 'C', 4}});
  writer.AddRow({"x"});
  std::string bytes = writer.Finish();
  bytes.replace(32 + 4, 6, std::string("\0d\xAD\x04s ", 6));
  TUniTable table;
  OpenBytes(table, bytes);
  EXPECT_EQ(table.FieldByName(u"NAME").AsString(), u"x");
}

// ---------------------------------------------------------------------------------------------
// Files of a connection's directory.

TEST(TableFiles, FoundWhateverTheCaseOfTheirNames) {
  testing_support::TempDir dir;
  tools::WriteTable(dir.file("kpnagl.dbf"), Sample(1));
  tools::WriteTable(dir.file("KPPodm1.DBF"), Sample(2));
  std::filesystem::create_directory(dir.path() / "KPINFO.dbf");
  TUniConnection connection;
  TUniTable table(&connection);
  table.TableName = u"KPNAGL";
  EXPECT_THROW(table.Open(), Error);  // not connected
  connection.Database = dir.text();
  connection.Connect();
  table.Open();
  EXPECT_EQ(table.RecordCount(), 1);
  for (const char16_t* name : {u"KPPODM1", u"kppodm1", u"KPPODM1.dbf"}) {
    table.TableName = name;
    table.Open();
    EXPECT_EQ(table.RecordCount(), 2) << Utf16ToUtf8(name);
  }
  for (const char16_t* name : {u"KPINFO", u"KPWIERSZ", u"KP*", u"", u"../kpnagl"}) {
    table.TableName = name;
    EXPECT_THROW(table.Open(), Error) << Utf16ToUtf8(name);
    EXPECT_FALSE(table.Active());
  }
}

TEST(TableFiles, ConnectionNeedsADirectoryAndClosesItsTables) {
  testing_support::TempDir dir;
  tools::WriteTable(dir.file("T.dbf"), Sample(1));
  TUniConnection connection;
  connection.Database = dir.text() + u"missing/";
  EXPECT_THROW(connection.Connect(), Error);
  EXPECT_FALSE(connection.Connected());
  connection.Database = u"";
  EXPECT_THROW(connection.Connect(), Error);
  connection.Database = dir.text();
  connection.Connect();
  TUniTable a(&connection, u"T"), b(&connection, u"T");
  a.Open();
  b.Open();
  b.Close();
  b.Close();  // closing a closed table does nothing
  connection.Disconnect();
  EXPECT_FALSE(a.Active());
  EXPECT_FALSE(connection.Connected());
}

// ---------------------------------------------------------------------------------------------
// Tables of many producers: each reads completely or is refused with a message.

TEST(TableCorpus, EveryTableReadsCompletelyOrIsRefused) {
  const std::filesystem::path corpus = std::filesystem::path(LEDGERIX_SHARED_DIR) / "dbf-corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  // The tables refused, each for its reason: dBase II; a record length one byte short of its
  // fields; a field of length 0.
  const std::map<std::string, std::string> expectedRefusals = {
      {"infused-dbase_02.dbf", "not a dBase III table (version byte 0x02)"},
      {"dbasers-stations_with_deleted.dbf",
       "the fields make records of 1017 bytes, the header says 1016"},
      {"exavera-ZeroSizeColumn.dbf", "the field KRAJID has length 0"},
      // Memo columns whose memo file is not in the corpus.
      {"infused-dbase_83_missing_memo.dbf", "its memo file (.dbt or .fpt) is missing"},
      {"infused-dbase_8c.dbf", "its memo file (.dbt or .fpt) is missing"},
  };
  std::map<std::string, std::string> refusals;
  int read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".dbf") continue;
    const std::string file = entry.path().filename().string();
    SCOPED_TRACE(file);
    const std::u16string path = Utf8ToUtf16(entry.path().string());
    TUniTable table;
    try {
      table.OpenFile(path);
    } catch (const dbf::TableDamage& e) {
      refusals[file] = Utf16ToUtf8(e.reason());
      continue;
    }
    ++read;
    // File order, then the order of every column: every row is reached once, every value read,
    // and every record the header counts is a row or a deleted record.
    std::vector<std::u16string> orders = {u""};
    for (const TField& f : table.Fields()) {
      if (!f.FieldName().empty()) orders.push_back(f.FieldName());
    }
    for (const std::u16string& order : orders) {
      table.IndexFieldNames = order;
      table.OpenFile(path);
      std::int32_t rows = 0;
      for (table.First(); !table.Eof(); table.Next(), ++rows) {
        for (const TField& f : table.Fields()) {
          (void)f.AsString();
          (void)f.AsInteger();
          (void)f.AsCurrency();
          (void)f.AsDateTime();
        }
      }
      EXPECT_EQ(rows, table.RecordCount()) << Utf16ToUtf8(order);
    }
    std::string head(8, '\0');
    std::ifstream(entry.path(), std::ios::binary).read(head.data(), 8);
    const std::uint32_t counted =
        static_cast<unsigned char>(head[4]) | static_cast<unsigned char>(head[5]) << 8 |
        static_cast<unsigned char>(head[6]) << 16 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(head[7])) << 24;
    EXPECT_EQ(static_cast<std::uint32_t>(table.RecordCount() + table.DeletedCount()), counted);
  }
  EXPECT_GE(read, 50);
  EXPECT_EQ(refusals, expectedRefusals);
}

}  // namespace
}  // namespace ledgerix
