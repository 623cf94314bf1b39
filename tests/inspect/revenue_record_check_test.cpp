// The own checks of a revenue record (JPK_EWP(4)) as --check follows it: the rules an export
// applies, the facts gathered, and the rows dealt between the two validators.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/unicode.h"
#include "inspect/file_check.h"
#include "testing/file_check_run.h"

namespace ledgerix {
namespace {

using ::testing::IsEmpty;
using testing_support::CheckShared;
using testing_support::CheckWhole;
using testing_support::FindingLines;
using testing_support::LineOf;
using testing_support::TotalOf;

// Values of a row that differ from a plain one; nullopt leaves the element out.
using RowValues = std::map<std::string, std::optional<std::string>>;

// A record for 2026, one element a line, its rows plain (K_1 counting from 1, entered and earned
// on 2026-03-12, 100.00 at 15%) but for the changes given; the control values right unless given.
struct Record {
  std::string from = "2026-01-01";
  std::string to = "2026-12-31";
  bool person = true;
  std::string nip = "1234563218";
  std::vector<RowValues> rows;
  // Left unset, the count and the sum are worked out by Text(). A value given here goes in as it
  // stands, which is how a case states a wrong control value.
  std::optional<std::string> rowCount;
  std::optional<std::string> revenueSum;

  // Writes the record from top to bottom in one pass, the rows before the control values because
  // the sum is gathered while the rows go out. Values are inserted without escaping, so a case
  // that needs well-formed XML must not give text holding "<" or "&".
  std::string Text() const {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/"
        "2024/10/30/10301/\" xmlns:etd=\"urn:etd\">\n<Naglowek>\n<DataOd>" +
        from + "</DataOd>\n<DataDo>" + to +
        "</DataDo>\n</Naglowek>\n<Podmiot1 rola=\"Podatnik\">\n";
    // The NIP of a natural person carries the etd prefix and that of a firm does not, so a search
    // for "<NIP>" finds a line in the second form alone.
    if (person) {
      xml += "<OsobaFizyczna>\n<etd:NIP>" + nip + "</etd:NIP>\n<etd:ImiePierwsze>Katarzyna";
      xml += "</etd:ImiePierwsze>\n<etd:Nazwisko>Zielińska</etd:Nazwisko>\n</OsobaFizyczna>\n";
    } else {
      xml += "<OsobaNiefizyczna>\n<NIP>" + nip + "</NIP>\n<PelnaNazwa>Zielińska Handel";
      xml += "</PelnaNazwa>\n</OsobaNiefizyczna>\n";
    }
    xml += "</Podmiot1>\n";
    Grosze sum = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The plain values come first and the row's own changes overwrite them, so a case lists just
      // what differs. K_1 follows the position: the row at index 2 gets "3" unless told otherwise.
      RowValues values = {{"K_1", std::to_string(i + 1)},
                          {"K_2", "2026-03-12"},
                          {"K_3", "2026-03-12"},
                          {"K_4", "FV/1"},
                          {"K_8", "100.00"},
                          {"K_9", "15"}};
      for (const auto& [name, value] : rows[i]) values[name] = value;
      xml += "<EWPWiersz>\n";
      // The fixed list sets the order of the elements, and a name outside it is dropped without a
      // word. K_5, K_6 and K_7 have no plain value, so they appear when a row gives them.
      for (const char* name : {"K_1", "K_2", "K_3", "K_4", "K_5", "K_6", "K_7", "K_8", "K_9"}) {
        const auto found = values.find(name);
        if (found == values.end() || !found->second) continue;
        xml += std::string("<") + name + ">" + *found->second + "</" + name + ">\n";
        Grosze amount = 0;
        // A K_8 that does not read as an amount adds nothing: rows of "1,00" and "100.00" give a
        // sum of 100.00.
        if (found->first == "K_8" && ReadGrosze(*found->second, amount) == AmountRead::kAmount)
          sum += amount;
      }
      xml += "</EWPWiersz>\n";
    }
    xml += "<EWPCtrl>\n<LiczbaWierszy>" + rowCount.value_or(std::to_string(rows.size()));
    xml += "</LiczbaWierszy>\n<SumaPrzychodow>" + revenueSum.value_or(Utf16ToUtf8(GroszeText(sum)));
    xml += "</SumaPrzychodow>\n</EWPCtrl>\n</JPK>\n";
    return xml;
  }
};

// A record with the findings expected of it, in the order the check lists them. An empty list
// means that the record must give none.
struct FindingCase {
  const char* name;
  Record record;
  // Each finding: the line holding this text, then the rest of FindingLine() after "LINE ".
  std::vector<std::pair<std::string, std::string>> findings;
};

std::vector<FindingCase> FindingCases() {
  std::vector<FindingCase> cases;
  const auto add = [&](const char* name, Record record,
                       std::vector<std::pair<std::string, std::string>> findings) {
    cases.push_back({name, std::move(record), std::move(findings)});
  };
  Record plain;
  // The cases below copy these three plain rows. Assigning rows replaces all of them, so a case
  // may end up with fewer.
  plain.rows.resize(3);
  add("a clean record; K_8 stands alone in its row", plain, {});

  Record removed = plain;
  // The numbers run 1, 2, 4. The finding belongs to the row after the gap: 3 is its position, the
  // first 4 its number in K_1, and the element with its value follows.
  removed.rows = {{}, {}, {{"K_1", "4"}}};
  add("a row removed", removed,
      {{"<K_1>4<", "3 4 K_1 4: K_1 nie następuje po 2 (poprzedni wiersz)"}});

  Record count = plain;
  // A finding outside the rows has 0 as its row and an empty row number, hence the two spaces
  // after the 0.
  count.rowCount = "4";
  add("LiczbaWierszy wrong", count,
      {{"<LiczbaWierszy>", "0  LiczbaWierszy 4: liczba wierszy to 3"}});

  Record sum = plain;
  // The negative amount lowers the sum: 100.00 - 25.50 + 100.00 = 174.50.
  sum.rows = {{}, {{"K_8", "-25.50"}}, {}};
  sum.revenueSum = "225.00";
  add("SumaPrzychodow wrong, summed from K_8", sum,
      {{"<SumaPrzychodow>", "0  SumaPrzychodow 225.00: suma K_8 wierszy to 174.50"}});

  Record dates = plain;
  // The first row is one day before the period and the second one day after it. The third falls on
  // DataDo itself and gives no finding, as the period includes its last day.
  dates.rows = {{{"K_3", "2025-12-31"}}, {{"K_2", "2027-01-01"}}, {{"K_3", "2026-12-31"}}};
  add("K_2 and K_3 outside the period", dates,
      {{"<K_3>2025-12-31<", "1 1 K_3 2025-12-31: data spoza okresu 2026-01-01..2026-12-31"},
       {"<K_2>2027-01-01<", "2 2 K_2 2027-01-01: data spoza okresu 2026-01-01..2026-12-31"}});

  Record ksef = plain;
  // The two numbers differ in their last character alone, so the first shows that a right checksum
  // passes and the second that a wrong one is reported.
  ksef.rows = {{{"K_5", "1234563218-20260312-01000047B3C1-EF"}},
               {{"K_5", "1234563218-20260312-01000047B3C1-EE"}}};
  add("a KSeF number in K_5 whose checksum fails", ksef,
      {{"-EE</K_5>",
        "2 2 K_5 1234563218-20260312-01000047B3C1-EE: błędna suma kontrolna numeru KSeF"}});

  Record nip = plain;
  nip.person = false;
  // The weights 6, 5, 7, 2, 3, 4, 5, 6, 7 over the first nine digits give 118, and 118 mod 11 is
  // 8. The last digit must therefore be 8, and 9 fails.
  nip.nip = "1234563219";
  add("the taxpayer's NIP", nip, {{"<NIP>", "0  NIP 1234563219: błędna cyfra kontrolna NIP"}});

  Record late = plain;
  // The rows of 2026-03-12 now lie before DataOd, yet the reversed period is the one finding: with
  // no usable period there is nothing to hold the dates against.
  late.from = "2027-01-01";
  add("DataOd after DataDo, and then no date is out of the period", late,
      {{"<DataDo>", "0  DataDo 2026-12-31: DataOd 2027-01-01 jest późniejsza niż DataDo"}});

  Record counterparty = plain;
  // The number is the one refused as the taxpayer's NIP above. Here it passes even with the
  // country given as PL.
  counterparty.rows = {{{"K_6", "PL"}, {"K_7", "1234563219"}}};
  add("K_7 is the schema's to judge: the ledger's rule for K_4B is not applied", counterparty, {});

  Record notAmount = plain;
  // The rows that can be read come to 100.00, far from 999.00, but a total with an unreadable part
  // proves nothing about the control value.
  notAmount.rows = {{{"K_8", "1,00"}}, {}};
  notAmount.revenueSum = "999.00";
  add("a control sum over a value that is no amount is left to the schema", notAmount, {});
  return cases;
}

TEST(RevenueRecordCheck, AppliesTheExportsRules) {
  for (const FindingCase& c : FindingCases()) {
    SCOPED_TRACE(c.name);
    const std::string xml = c.record.Text();
    FileCheck check;
    CheckWhole(xml, check);
    std::vector<std::string> expected;
    // The line is looked up in the text just built, so changes to the record's frame need no new
    // numbers in the cases. Each piece must therefore pick out the line meant.
    for (const auto& [piece, rest] : c.findings)
      expected.push_back(std::to_string(LineOf(xml, piece)) + " " + rest);
    EXPECT_EQ(FindingLines(check), expected);
    EXPECT_EQ(check.findingCount(), static_cast<std::int64_t>(expected.size()));
    for (const FileFinding& f : check.findings()) {
      if (f.row > 0) {
        EXPECT_EQ(f.section, u"EWPWiersz");
      }
      if (f.element == u"LiczbaWierszy" || f.element == u"SumaPrzychodow") {
        EXPECT_EQ(f.section, u"EWPCtrl");
      }
    }
  }
}

// The facts: the taxpayer, the period, the rows, K_8 summed, the months by K_2 (not K_3), and the
// revenue at each rate in the schema's order, rates off the list (or none) apart.
TEST(RevenueRecordCheck, GathersRevenueByMonthAndRate) {
  Record record;
  // The first row is entered in January and earned in February, which tells K_2 from K_3. The
  // others bring a rate with spaces around it, a negative amount, a rate off the list, no rate, an
  // unreadable amount and an unreadable date.
  record.rows = {{{"K_2", "2026-01-31"}, {"K_3", "2026-02-01"}, {"K_8", "10.00"}, {"K_9", "3"}},
                 {{"K_8", "20.00"}, {"K_9", " 8.5 "}},
                 {{"K_8", "-5.25"}, {"K_9", "8.5"}},
                 {{"K_8", "7.00"}, {"K_9", "7"}},
                 {{"K_8", "1.00"}, {"K_9", std::nullopt}},
                 {{"K_8", "x"}, {"K_9", "17"}},
                 {{"K_2", "bad"}, {"K_8", "2.00"}, {"K_9", "17"}}};
  FileCheck check;
  CheckWhole(record.Text(), check);
  const FileFacts& facts = check.facts();
  EXPECT_TRUE(facts.revenueRecord());
  EXPECT_EQ(facts.taxpayerName, u"Katarzyna Zielińska");
  EXPECT_EQ(facts.taxpayerNip, u"1234563218");
  EXPECT_EQ(facts.dateFrom + u".." + facts.dateTo, u"2026-01-01..2026-12-31");
  EXPECT_EQ(facts.rows, 7);
  ASSERT_EQ(facts.totals.size(), 1u);
  // In grosze: 10.00 + 20.00 - 5.25 + 7.00 + 1.00 + 2.00 = 34.75. The "x" adds nothing but marks
  // the total incomplete.
  EXPECT_EQ(TotalOf(facts, "K_8"), 3475);
  EXPECT_TRUE(facts.totals[0].incomplete);
  std::vector<std::string> months;
  for (const MonthTotals& m : facts.months) {
    months.push_back(std::to_string(m.year * 100 + m.month) + " " +
                     Utf16ToUtf8(GroszeText(m.revenue)) + " " + Utf16ToUtf8(GroszeText(m.costs)));
  }
  // March is 20.00 - 5.25 + 7.00 + 1.00 = 22.75. The 2.00 of the row dated "bad" belongs to no
  // month, so the months together fall short of the K_8 total by that much.
  EXPECT_EQ(months, (std::vector<std::string>{"202601 10.00 0.00", "202603 22.75 0.00"}));
  std::vector<std::string> rates;
  for (const RateTotal& r : facts.rates) {
    rates.push_back((r.rate.empty() ? "off" : r.rate) + " " + std::to_string(r.basisPoints) + " " +
                    std::to_string(r.rows) + " " + Utf16ToUtf8(GroszeText(r.revenue)) +
                    (r.incomplete ? " incomplete" : ""));
  }
  // The row with "x" still counts among the two rows at 17 and marks that rate incomplete. At 8.5
  // the sum is 20.00 - 5.25 = 14.75, and the 7.00 and 1.00 without a listed rate make the 8.00 at
  // the end.
  EXPECT_EQ(rates, (std::vector<std::string>{"17 1700 2 2.00 incomplete", "8.5 850 2 14.75",
                                             "3 300 1 10.00", "off 0 2 8.00"}));
  EXPECT_THAT(FindingLines(check), IsEmpty());
}

// All a check found and gathered, lines aside.
std::vector<std::string> Outcome(const FileCheck& check) {
  std::vector<std::string> out;
  for (FileFinding f : check.findings()) {
    // The finding is a copy, so clearing its line leaves the check as it was.
    f.line = 0;
    out.push_back(testing_support::FindingLine(f) + " in " + Utf16ToUtf8(f.section));
  }
  const FileFacts& facts = check.facts();
  // at(0) throws if no K_8 total was gathered, so two empty readings cannot pass as equal.
  out.push_back("count " + std::to_string(check.findingCount()) + ", rows " +
                std::to_string(facts.rows) + ", K_8 " +
                Utf16ToUtf8(GroszeText(facts.totals.at(0).total)));
  for (const MonthTotals& m : facts.months)
    out.push_back(std::to_string(m.year * 100 + m.month) + " " +
                  Utf16ToUtf8(GroszeText(m.revenue)));
  for (const RateTotal& r : facts.rates)
    out.push_back(r.rate + " " + std::to_string(r.rows) + " " + Utf16ToUtf8(GroszeText(r.revenue)));
  return out;
}

// The rows dealt between the validators in shares of any size give what one reading gives; a
// break of the numbering where two shares meet lies in "EWPWiersz".
TEST(RevenueRecordCheck, FindsTheSameWhateverTheSharesOfRows) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const FindingCase& c : FindingCases()) texts.emplace_back(c.name, c.record.Text());
  Record mixed;
  // The numbering breaks at several places, such as 3 to 5 and the repeated 6, so that shares of
  // different sizes have breaks both inside them and where they meet.
  for (const char* k1 : {"1", "2", "3", "5", "6", "6", "7", "x", "9", "10"})
    mixed.rows.push_back({{"K_1", k1}, {"K_9", k1[0] == '6' ? "3" : "15"}});
  // One date outside the period, one row in a second month and a control sum of 0.00 against
  // 1000.00 add findings and facts that must also survive the dealing.
  mixed.rows[2]["K_3"] = "2025-01-01";
  mixed.rows[8]["K_2"] = "2026-05-01";
  mixed.revenueSum = "0.00";
  texts.emplace_back("breaks of the numbering and other findings here and there", mixed.Text());
  std::ifstream in(std::string(LEDGERIX_TESTS_DIR) + "/golden/revenue_record.xml",
                   std::ios::binary);
  std::stringstream golden;
  golden << in.rdbuf();
  texts.emplace_back("the golden record", golden.str());

  for (const auto& [name, xml] : texts) {
    SCOPED_TRACE(name);
    for (const std::size_t keep : {100, 2}) {
      FileCheck whole(keep);
      CheckWhole(xml, whole);
      // Each size gets a fresh check, compared with the single whole reading made under the same
      // keep.
      for (const std::size_t shareRows : {0, 1, 2, 3}) {
        SCOPED_TRACE("keep " + std::to_string(keep) + ", shares of " + std::to_string(shareRows));
        FileCheck shared(keep);
        CheckShared(xml, kRevenueRecordVariant, shareRows, shared);
        EXPECT_EQ(Outcome(shared), Outcome(whole));
      }
    }
  }
}

}  // namespace
}  // namespace ledgerix
