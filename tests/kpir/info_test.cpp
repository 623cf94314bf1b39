#include "kpir/info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbf_writer.h"
#include "ledger_writer.h"
#include "testing/jpk_sections.h"

namespace ledgerix {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using testing_support::Children;
using testing_support::Elements;
using testing_support::SectionLedger;
using tools::DbfWriter;

DbfWriter InfoTable() {
  return DbfWriter(tools::InfoColumns());
}

// Three records stored out of the order of "LP"; the first in that order carries a date and an
// amount of its own that must never reach the document, and later records carry "P1" to "P4"
// that must not either.
void WriteThreeRecords(SectionLedger& ledger) {
  DbfWriter t = InfoTable();
  t.AddRow({"3", "9.99", "9.99", "9.99", "9.99", DbfWriter::Date(2024, 12, 31), "-7.50"});
  t.AddRow(
      {"1", "1500.00", "0.00", "-20.05", "123456789.99", DbfWriter::Date(1999, 1, 1), "111.11"});
  t.AddRow({"2", "8.88", "8.88", "8.88", "8.88", DbfWriter::Date(2024, 1, 1), "0.00"});
  ledger.Write("KPINFO", t);
}

TEST(InfoSection, VariantOneAddsNumberedPairsOfTheLaterRecords) {
  SectionLedger ledger;
  WriteThreeRecords(ledger);
  TUniTable& table = ledger.Open(ledger.module.mdInfo, u"LP");
  bool result = false;
  const auto doc = ledger.Document([&](TXML& xml) { result = TInfo(table).Zapisz2XML(xml); });
  EXPECT_TRUE(result);
  const auto info = Elements(doc->child("JPK"), "PKPIRInfo");
  ASSERT_EQ(info.size(), 1u);
  EXPECT_THAT(Children(info[0]),
              ElementsAre(Pair("P_1", "1500.00"), Pair("P_2", "0.00"), Pair("P_3", "-20.05"),
                          Pair("P_4", "123456789.99"), Pair("P_5A", "2024-01-01"),
                          Pair("P_5B", "0.00"), Pair("P_6A", "2024-12-31"), Pair("P_6B", "-7.50")));
  EXPECT_THAT(Children(doc->child("JPK")), ElementsAre(Pair("PKPIRInfo", "")));
}

TEST(InfoSection, VariantTwoWritesTheFirstRecordOnly) {
  SectionLedger ledger;
  WriteThreeRecords(ledger);
  TUniTable& table = ledger.Open(ledger.module.mdInfo, u"LP");
  bool result = false;
  const auto doc = ledger.Document([&](TXML& xml) {
    result = TInfo2(table).Zapisz2XML(xml);
    xml.AddField(u"Next", u"", u"");  // the element was closed: this follows it
  });
  EXPECT_TRUE(result);
  EXPECT_THAT(Children(doc->child("JPK").child("PKPIRInfo")),
              ElementsAre(Pair("P_1", "1500.00"), Pair("P_2", "0.00"), Pair("P_3", "-20.05"),
                          Pair("P_4", "123456789.99")));
  EXPECT_THAT(Children(doc->child("JPK")), ElementsAre(Pair("PKPIRInfo", ""), Pair("Next", "")));
}

TEST(InfoSection, OneRecordOfZeroAmountsGivesTheFourAmountsInBothVariants) {
  SectionLedger ledger;
  DbfWriter t = InfoTable();
  t.AddRow({"1", "0", "0", "0", "", DbfWriter::Date(2024, 5, 5), "5"});
  ledger.Write("KPINFO", t);
  TUniTable& table = ledger.Open(ledger.module.mdInfo, u"LP");
  const auto doc = ledger.Document([&](TXML& xml) {
    EXPECT_TRUE(TInfo(table).Zapisz2XML(xml));
    EXPECT_TRUE(TInfo2(table).Zapisz2XML(xml));
  });
  const auto info = Elements(doc->child("JPK"), "PKPIRInfo");
  ASSERT_EQ(info.size(), 2u);
  for (const pugi::xml_node element : info) {
    EXPECT_THAT(Children(element), ElementsAre(Pair("P_1", "0.00"), Pair("P_2", "0.00"),
                                               Pair("P_3", "0.00"), Pair("P_4", "0.00")));
  }
}

// The report run logs the empty table (1205) when the section tells it so; the section itself
// writes no log entry.
TEST(InfoSection, EmptyTableWritesNothingAndGivesFalse) {
  for (const bool variantTwo : {false, true}) {
    SCOPED_TRACE(variantTwo ? "TInfo2" : "TInfo");
    SectionLedger ledger;
    DbfWriter t = InfoTable();
    t.AddRow({"1", "1.00"}, /*deleted=*/true);  // a deleted record is no record
    ledger.Write("KPINFO", t);
    TUniTable& table = ledger.Open(ledger.module.mdInfo, u"LP");
    bool result = true;
    const auto doc = ledger.Document([&](TXML& xml) {
      result = variantTwo ? TInfo2(table).Zapisz2XML(xml) : TInfo(table).Zapisz2XML(xml);
    });
    EXPECT_FALSE(result);
    EXPECT_THAT(Children(doc->child("JPK")), IsEmpty());
  }
}

}  // namespace
}  // namespace ledgerix
