// What dbfdump prints for small tables, compared with committed output: the table line, every
// field type as the converter reads it (blank, unreadable, deleted), and the walk in the order
// of a column.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dbf_writer.h"
#include "platform/codepage.h"
#include "testing/golden.h"
#include "testing/run.h"
#include "testing/stored_values.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

using testing_support::DoubleBytes;
using testing_support::LittleEndian;
using tools::DbfWriter;

// A Visual FoxPro table in code page 852 with a column of every type: a row of values, a blank
// row, a deleted record, and a row of values that cannot be read (and texts JSON escapes).
std::string EveryType() {
  DbfWriter writer({{"NAME", 'C', 12},
                    {"QTY", 'N', 8, 2},
                    {"RATE", 'F', 6, 2},
                    {"DAY", 'D', 8},
                    {"PAID", 'L', 1},
                    {"PRICE", 'Y', 8, 4},
                    {"COUNT", 'I', 4},
                    {"RATIO", 'B', 8, 2},
                    {"STAMP", 'T', 8}},
                   0x64, 0x30);
  writer.AddRow({platform::EncodeCodePage(852, u"Zażółć gęś"), "12.50", "-1.5",
                 DbfWriter::Date(2024, 3, 15), "T", LittleEndian(123456, 8), LittleEndian(-2, 4),
                 DoubleBytes(2500.55), LittleEndian(2460341, 4) + LittleEndian(45'000'000, 4)});
  writer.AddRow({});
  writer.AddRow({"deleted", "1"}, true);
  writer.AddRow(
      {"a\"b\\c\x01", "1,50", "*****", "20230229", "X", "", "", "", std::string(8, '\0')});
  return writer.Finish();
}

// A table in Windows-1250 whose rows follow neither the order of NAME (ties, Polish letters)
// nor that of AMOUNT (fractions, an unreadable amount), with a deleted record among them.
std::string Unordered() {
  DbfWriter writer({{"NAME", 'C', 10}, {"AMOUNT", 'N', 10, 2}, {"DAY", 'D', 8}}, 0xC8);
  const auto row = [&](std::u16string name, const char* amount, int day, bool deleted = false) {
    writer.AddRow({platform::EncodeCodePage(1250, name), amount, DbfWriter::Date(2024, 1, day)},
                  deleted);
  };
  row(u"Żaba", "10.25", 1);
  row(u"abc", "3.50", 2);
  row(u"Łódź", "-7.10", 3);
  row(u"zzz", "0.01", 4, true);
  row(u"abc", "3.5", 5);
  row(u"Ala", "1e2", 6);
  row(u"", "12 34", 7);
  return writer.Finish();
}

TEST(Dbfdump, PrintsTablesAsCommitted) {
  const struct Case {
    const char* golden;
    std::function<std::string()> table;
    std::vector<std::string> order;  // the ORDER_COLUMN argument, if any
  } cases[] = {
      {"golden/dbfdump_every_type.jsonl", EveryType, {}},
      {"golden/dbfdump_by_name.jsonl", Unordered, {"name"}},
      {"golden/dbfdump_by_amount.jsonl", Unordered, {"AMOUNT"}},
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    std::vector<std::string> args = {dir.WriteFile("table.dbf", c.table()).string()};
    args.insert(args.end(), c.order.begin(), c.order.end());
    const auto dump = testing_support::RunProgram(LEDGERIX_DBFDUMP, args, dir.path());
    EXPECT_EQ(dump.exitCode, 0);
    EXPECT_EQ(dump.standardError, "");
    // Windows writes the line ends of standard output as CR LF; the output has no other CR.
    std::string output;
    for (const char ch : dump.standardOutput) {
      if (ch != '\r') output.push_back(ch);
    }
    testing_support::CompareWithGolden(output, c.golden);
  }
}

}  // namespace
}  // namespace ledgerix
