/*
 * Checks that TSpisy turns an inventory table into PKPIRSpis elements, one for a record and sorted
 * by LP, and that a table without records is no failure. The tests write the table into a
 * SectionLedger, open it by LP, run the writer inside the ledger's document callback and then
 * compare the parsed result.
 */
#include "kpir/inventory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

DbfWriter InventoryTable() {
  return DbfWriter(tools::InventoryColumns());
}

TEST(InventorySection, OneElementPerRecordInTheOrderOfLp) {
  SectionLedger ledger;
  DbfWriter t = InventoryTable();
  t.AddRow({"3", DbfWriter::Date(2024, 12, 31), "-1.25"});
  t.AddRow({"1", DbfWriter::Date(2024, 1, 1), "1500.50"});
  t.AddRow({"2", DbfWriter::Date(2024, 6, 30), "0.00"});
  ledger.Write("KPSPIS", t);
  TUniTable& table = ledger.Open(ledger.module.mdSpis, u"LP");
  table.Next();  // the walk starts from the first record whatever is current
  bool result = false;
  const auto doc = ledger.Document([&](TXML& xml) {
    TSpisy spisy(table);
    result = spisy.Zapisz2XML(xml);
    // Lands beside the inventory elements only if the last of them was closed; otherwise it would
    // end up inside that one.
    xml.AddField(u"Next", u"", u"");
  });
  EXPECT_TRUE(result);
  const pugi::xml_node root = doc->child("JPK");
  // An element that holds only child elements has no text of its own, hence the empty second
  // values; dates and amounts are compared below.
  EXPECT_THAT(Children(root), ElementsAre(Pair("PKPIRSpis", ""), Pair("PKPIRSpis", ""),
                                          Pair("PKPIRSpis", ""), Pair("Next", "")));
  const auto entries = Elements(root, "PKPIRSpis");
  const std::pair<const char*, const char*> expected[] = {
      {"2024-01-01", "1500.50"}, {"2024-06-30", "0.00"}, {"2024-12-31", "-1.25"}};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_STREQ(entries[i].attribute("typ").value(), "G");
    EXPECT_EQ(std::distance(entries[i].attributes_begin(), entries[i].attributes_end()), 1);
    EXPECT_THAT(Children(entries[i]),
                ElementsAre(Pair("P_5A", expected[i].first), Pair("P_5B", expected[i].second)));
  }
}

TEST(InventorySection, EmptyTableWritesNothingAndSucceeds) {
  SectionLedger ledger;
  DbfWriter t = InventoryTable();
  ledger.Write("KPSPIS", t);
  TUniTable& table = ledger.Open(ledger.module.mdSpis, u"LP");
  // Starts as false, so that the true expected below can only come from the writer.
  bool result = false;
  const auto doc = ledger.Document([&](TXML& xml) { result = TSpisy(table).Zapisz2XML(xml); });
  EXPECT_TRUE(result);
  EXPECT_THAT(Children(doc->child("JPK")), IsEmpty());
}

}  // namespace
}  // namespace ledgerix
