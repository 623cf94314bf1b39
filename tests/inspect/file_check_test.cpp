/*
 * Builds small JPK documents in memory, runs them through a FileCheck and compares its findings,
 * totals, months and taxpayer data with what is expected. A Document holds what differs from a
 * plain, consistent file, and its Text() writes the XML with control values that match the rows
 * unless a case overrides them, so a case yields just the findings it provokes. The table from
 * FindingCases() serves two tests: one compares the findings with their expected text, the other
 * splits the same documents into shares of rows and demands the outcome of an unsplit run.
 */
#include "inspect/file_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "testing/file_check_run.h"

namespace ledgerix {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::CheckShared;
using testing_support::LineOf;
using testing_support::TotalOf;

void Check(const std::string& xml, FileCheck& check) {
  testing_support::CheckWhole(xml, check);
}
std::string Line(const FileFinding& f) {
  return testing_support::FindingLine(f);
}
std::vector<std::string> Lines(const FileCheck& check) {
  return testing_support::FindingLines(check);
}

// Indexed by variant - 1, so the order must stay that of the variants: Text() writes the namespace
// from here and the expected variant is derived from it.
const char* const kNamespaces[] = {
    "http://jpk.mf.gov.pl/wzor/2016/03/09/03096/",
    "http://jpk.mf.gov.pl/wzor/2016/10/26/10262/",
    "http://jpk.mf.gov.pl/wzor/2024/10/30/10302/",
};

// Values of a row that differ from a plain one; nullopt leaves the element out.
using RowValues = std::map<std::string, std::optional<std::string>>;

// A document of a variant, one element a line, its rows made of plain values (K_1 counting
// from 1, dated 2024-01-15, 10.00 of revenue and 4.00 of costs) with the changes given.
struct Document {
  int variant = 3;
  std::string from = "2024-01-01";
  std::string to = "2024-01-31";
  bool person = false;  // in variant 3: a person rather than a company
  // Used by variant 3 alone; Text() writes a fixed NIP for variants 1 and 2.
  std::string nip = "5261040828";
  std::vector<RowValues> rows;
  // When these are empty, Text() works the values out from the rows, so a case that changes a row
  // need not adjust them.
  std::optional<std::string> rowCount;  // the control values; by default right
  std::optional<std::string> revenueSum;
  std::optional<std::string> revenueSum2;
  bool withoutRevenueSum2 = false;

  // The amount columns Text() writes, in order and separated by spaces; K_9A and K_14A exist in
  // variant 3 only.
  std::string Columns() const {
    if (variant == 3) return "K_7 K_8 K_9 K_9A K_10 K_11 K_12 K_13 K_14 K_14A K_15";
    return "K_7 K_8 K_9 K_10 K_11 K_12 K_13 K_14 K_15";
  }

  // Puts each element on a line of its own, which lets a test name a finding's line by searching
  // for a piece of text. The order of the sections matters too: the period comes before the rows
  // it is compared with, and the control values follow the rows they sum up.
  std::string Text() const {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JPK xmlns=\"";
    xml += kNamespaces[variant - 1];
    xml += "\" xmlns:etd=\"urn:etd\">\n<Naglowek>\n<DataOd>" + from + "</DataOd>\n<DataDo>" + to +
           "</DataDo>\n</Naglowek>\n<Podmiot1>\n";
    // Variants 1 and 2 keep the taxpayer's data in the etd namespace inside IdentyfikatorPodmiotu.
    // Variant 3 has a person or a company instead, and the company's elements carry no prefix.
    if (variant != 3) {
      xml += "<IdentyfikatorPodmiotu>\n<etd:NIP>1234563218</etd:NIP>\n";
      xml += "<etd:PelnaNazwa>Zakład Żółć</etd:PelnaNazwa>\n</IdentyfikatorPodmiotu>\n";
      xml += "<AdresPodmiotu>\n<etd:Miejscowosc>Łódź</etd:Miejscowosc>\n</AdresPodmiotu>\n";
    } else if (person) {
      xml += "<OsobaFizyczna>\n<etd:NIP>" + nip + "</etd:NIP>\n<etd:ImiePierwsze>Łukasz";
      xml += "</etd:ImiePierwsze>\n<etd:Nazwisko>Żółć</etd:Nazwisko>\n</OsobaFizyczna>\n";
    } else {
      xml += "<OsobaNiefizyczna>\n<NIP>" + nip + "</NIP>\n<PelnaNazwa>Spółka \"Gęśla\"";
      xml += "</PelnaNazwa>\n</OsobaNiefizyczna>\n";
    }
    xml += "</Podmiot1>\n<PKPIRInfo>\n<P_1>1.00</P_1>\n</PKPIRInfo>\n";
    // Sums of K_9 and K_9A as actually written, which become the default control values.
    Grosze sum = 0;
    Grosze sum2 = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Plain values agree with each other: K_7 + K_8 = 10.00 = K_9, and K_13 = 4.00 = K_14 with
      // K_12 written as 0.00. Changing one amount therefore breaks one rule, unless the case
      // changes its partner too.
      RowValues values = {{"K_1", std::to_string(i + 1)},
                          {"K_2", "2024-01-15"},
                          {"K_7", "10.00"},
                          {"K_8", "0.00"},
                          {"K_9", "10.00"},
                          {"K_13", "4.00"},
                          {"K_14", "4.00"}};
      // A change replaces a plain value or adds a column. A nullopt is stored as well, so that a
      // column left out on purpose differs from one not mentioned.
      for (const auto& [name, value] : rows[i]) values[name] = value;
      xml += "<PKPIRWiersz>\n";
      // The KSeF number and the counterparty's identifiers only where a case gives them.
      std::istringstream names(std::string("K_1 K_2 K_3B K_4A K_4B ").append(Columns()));
      for (std::string name; names >> name;) {
        auto found = values.find(name);
        const bool optional = name == "K_3B" || name == "K_4A" || name == "K_4B";
        // Three outcomes: a column in the map takes its entry, which may be nullopt; an optional
        // column not in the map is left out; another amount column becomes 0.00. So {"K_8",
        // nullopt} drops K_8, while an unmentioned K_10 is written as 0.00.
        const std::optional<std::string> value = found != values.end() ? found->second
                                                 : optional            ? std::nullopt
                                                            : std::optional<std::string>("0.00");
        if (!value) continue;
        xml += "<" + name + ">" + *value + "</" + name + ">\n";
        Grosze amount = 0;
        // A text that is no amount adds nothing, so the default control sum covers the readable
        // values only.
        if (name == "K_9" && ReadGrosze(*value, amount) == AmountRead::kAmount) sum += amount;
        if (name == "K_9A" && ReadGrosze(*value, amount) == AmountRead::kAmount) sum2 += amount;
      }
      xml += "</PKPIRWiersz>\n";
    }
    xml += "<PKPIRCtrl>\n<LiczbaWierszy>";
    xml += rowCount.value_or(std::to_string(rows.size()));
    xml += "</LiczbaWierszy>\n<SumaPrzychodow>";
    xml += revenueSum.value_or(Utf16ToUtf8(GroszeText(sum)));
    xml += "</SumaPrzychodow>\n";
    if (variant == 3 && !withoutRevenueSum2) {
      xml += "<SumaPrzychodow2>";
      xml += revenueSum2.value_or(Utf16ToUtf8(GroszeText(sum2)));
      xml += "</SumaPrzychodow2>\n";
    }
    xml += "</PKPIRCtrl>\n</JPK>\n";
    return xml;
  }
};

// An unknown column records a failure before returning false; without that, a misspelt name would
// satisfy EXPECT_FALSE.
bool Incomplete(const FileFacts& facts, const std::string& column) {
  for (const ColumnTotal& total : facts.totals) {
    if (total.element == column) return total.incomplete;
  }
  ADD_FAILURE() << column;
  return false;
}

TEST(FileCheck, FindsNothingInACleanDocumentOfEachVariant) {
  for (int variant : {1, 2, 3}) {
    SCOPED_TRACE(variant);
    Document doc;
    doc.variant = variant;
    doc.rows.resize(3);
    FileCheck check;
    Check(doc.Text(), check);
    EXPECT_THAT(Lines(check), IsEmpty());
    EXPECT_EQ(check.findingCount(), 0);
    EXPECT_EQ(check.facts().variant, variant);
    EXPECT_EQ(check.facts().rows, 3);
    // Three plain rows of 10.00 and 4.00, in hundredths: 3 x 1000 and 3 x 400.
    EXPECT_EQ(TotalOf(check.facts(), "K_9"), 3000);
    EXPECT_EQ(TotalOf(check.facts(), "K_14"), 1200);
  }
}

TEST(FileCheck, TotalsEveryAmountColumnInSchemaOrder) {
  // K_16B is expected in variants 2 and 3 although Text() never writes it: the list of totals
  // follows the variant, not the elements met.
  const std::pair<int, std::vector<std::string>> cases[] = {
      {1, {"K_7", "K_8", "K_9", "K_10", "K_11", "K_12", "K_13", "K_14", "K_15"}},
      {2, {"K_7", "K_8", "K_9", "K_10", "K_11", "K_12", "K_13", "K_14", "K_15", "K_16B"}},
      {3,
       {"K_7", "K_8", "K_9", "K_9A", "K_10", "K_11", "K_12", "K_13", "K_14", "K_14A", "K_15",
        "K_16B"}},
  };
  for (const auto& [variant, columns] : cases) {
    Document doc;
    doc.variant = variant;
    // K_11 gives 150 - 25 = 125. K_15 is 0.00 in the first row and "7" in the second, which reads
    // as 700.
    doc.rows = {{{"K_11", "1.50"}}, {{"K_11", "-0.25"}, {"K_15", "7"}}};
    FileCheck check;
    Check(doc.Text(), check);
    std::vector<std::string> names;
    for (const ColumnTotal& total : check.facts().totals) names.push_back(total.element);
    EXPECT_EQ(names, columns);
    EXPECT_EQ(TotalOf(check.facts(), "K_11"), 125);
    EXPECT_EQ(TotalOf(check.facts(), "K_15"), 700);
  }
}

struct FindingCase {
  const char* name;
  Document doc;
  // The finding: the line holding this text, then the rest of Line() after "LINE ".
  std::vector<std::pair<std::string, std::string>> findings;
};

// The expected text reads: row, the row's K_1, element, value, then the message. In "3 5 K_1 5"
// the third row carries number 5. Findings outside the rows have row 0 and an empty K_1, hence the
// two spaces after the 0.
std::vector<FindingCase> FindingCases() {
  std::vector<FindingCase> cases;
  // Takes the document by value, so each case keeps its own copy while the shared doc gets new
  // rows for the next one.
  auto add = [&](const char* name, Document doc,
                 std::vector<std::pair<std::string, std::string>> findings) {
    cases.push_back({name, std::move(doc), std::move(findings)});
  };
  Document doc;
  doc.rows = {{}, {{"K_9", "12.00"}}, {}};
  add("K_9 is not K_7 + K_8", doc,
      {{"<K_9>12.00</K_9>", "2 2 K_9 12.00: K_9 różni się od K_7 + K_8 = 10.00"}});

  doc.rows = {{{"K_12", "3.00"}, {"K_13", "7.00"}, {"K_14", "9.99"}}};
  add("K_14 is not K_12 + K_13", doc,
      {{"<K_14>9.99</K_14>", "1 1 K_14 9.99: K_14 różni się od K_12 + K_13 = 10.00"}});

  // The first row shows that a missing K_8 is no finding in itself, since 10.00 + 0 still equals
  // K_9; the second differs only because K_9 is 15.00.
  doc.rows = {{{"K_8", std::nullopt}}, {{"K_8", std::nullopt}, {"K_9", "15.00"}}};
  add("a missing K_8 counts as 0", doc,
      {{"<K_9>15.00</K_9>", "2 2 K_9 15.00: K_9 różni się od K_7 + K_8 = 10.00"}});

  // With no K_9 element to point at, the finding takes the line of the row's opening tag and shows
  // an empty value.
  doc.rows = {{{"K_9", std::nullopt}}};
  add("a missing K_9 counts as 0 and is found on its row", doc,
      {{"<PKPIRWiersz>", "1 1 K_9 : K_9 różni się od K_7 + K_8 = 10.00"}});

  // Unlike a missing value, an unreadable one is not taken as 0: the second row's K_9 of 10.00 is
  // not compared with K_7 + K_8 at all. Nor is the control sum compared, as K_9 has no full total.
  doc.rows = {{{"K_9", "abc"}}, {{"K_7", "1.234"}}};
  add("a value that is no amount is the schema's to report", doc, {});

  // Each row is compared with the one before it, not with its position. 6 after 5 is therefore
  // right, and the gap before 5 is found once instead of on each later row.
  doc.rows = {{{"K_1", "1"}}, {{"K_1", "2"}}, {{"K_1", "5"}}, {{"K_1", "6"}}, {{"K_1", "3"}}};
  add("K_1 does not rise by one", doc,
      {{"<K_1>5</K_1>", "3 5 K_1 5: K_1 nie następuje po 2 (poprzedni wiersz)"},
       {"<K_1>3</K_1>", "5 3 K_1 3: K_1 nie następuje po 6 (poprzedni wiersz)"}});

  // 7 follows "x" and 3 follows a row without K_1, so neither has a number to be compared with; 4
  // after 3 is again checked and right.
  doc.rows = {{{"K_1", "1"}},          {{"K_1", "x"}}, {{"K_1", "7"}},
              {{"K_1", std::nullopt}}, {{"K_1", "3"}}, {{"K_1", "4"}}};
  add("a K_1 that is no number, or none, starts the numbering anew", doc, {});

  // Both ends belong to the period, so 2024-01-31 passes. 2024-13-01 is not a date and gives no
  // finding here.
  doc.rows = {{{"K_2", "2024-02-01"}},
              {{"K_2", "2023-12-31"}},
              {{"K_2", "2024-01-31"}},
              {{"K_2", "2024-13-01"}}};
  add("dates outside the period", doc,
      {{"<K_2>2024-02-01</K_2>", "1 1 K_2 2024-02-01: data spoza okresu 2024-01-01..2024-01-31"},
       {"<K_2>2023-12-31</K_2>", "2 2 K_2 2023-12-31: data spoza okresu 2024-01-01..2024-01-31"}});
  // Back to a single plain row. The cases below change copies, so this one stays their common
  // starting point.
  doc.rows = {{}};

  // The rows dated 2024-01-15 and 2024-03-01 would each lie outside one of the two dates, yet the
  // reversed period gives one finding and switches the comparison off.
  Document late = doc;
  late.from = "2024-02-01";
  // Rows enough for each validator to have some: the period is found once all the same.
  late.rows = {{{"K_2", "2024-03-01"}}, {}, {}, {}, {}};
  add("DataOd after DataDo, and then no date is out of the period", late,
      {{"<DataDo>", "0  DataDo 2024-01-31: DataOd 2024-02-01 jest późniejsza niż DataDo"}});

  Document count = doc;
  count.rows.resize(6);
  count.rowCount = "7";
  add("the count of rows", count, {{"<LiczbaWierszy>", "0  LiczbaWierszy 7: liczba wierszy to 6"}});

  // The rows add up to 10.00 + 10.00 in K_9 and 0.00 + 1.00 in K_9A, so both overridden control
  // values are wrong and each is reported separately.
  Document sums = doc;
  sums.rows = {{}, {{"K_9A", "1.00"}}};
  sums.revenueSum = "123.45";
  sums.revenueSum2 = "0.00";
  add("the control sums", sums,
      {{"<SumaPrzychodow>", "0  SumaPrzychodow 123.45: suma K_9 wierszy to 20.00"},
       {"<SumaPrzychodow2>", "0  SumaPrzychodow2 0.00: suma K_9A wierszy to 1.00"}});

  // Every amount the schema allows, and every sum of them, is checked exactly.
  Document large = doc;
  large.rows = {{{"K_7", "123456789012345678"}, {"K_9", "123456789012345678"}}};
  large.revenueSum = "123456789012345678";
  add("an amount of 18 digits is checked", large, {});

  // One such amount is 9223372036854775800 hundredths, just under the 64-bit limit, so the second
  // takes the sum past it. The correct total has to appear in the message.
  Document wide = doc;
  wide.rows = {{{"K_7", "92233720368547758"}, {"K_9", "92233720368547758"}},
               {{"K_7", "92233720368547758"}, {"K_9", "92233720368547758"}}};
  wide.revenueSum = "1.00";
  add("a sum beyond 64 bits is checked", wide,
      {{"<SumaPrzychodow>", "0  SumaPrzychodow 1.00: suma K_9 wierszy to 184467440737095516.00"}});

  // Two large amounts up and two down end at 0.00, which is also the control value Text() writes.
  // A sum that wrapped or stuck at a limit on the way could report a false difference.
  Document back = doc;
  back.rows = {{{"K_7", "92233720368547758"}, {"K_9", "92233720368547758"}},
               {{"K_7", "92233720368547758"}, {"K_9", "92233720368547758"}},
               {{"K_7", "-92233720368547758"}, {"K_9", "-92233720368547758"}},
               {{"K_7", "-92233720368547758"}, {"K_9", "-92233720368547758"}}};
  add("a running sum beyond 64 bits whose total is small is right", back, {});

  // The missing element has no line of its own, so the finding points at the control section. It
  // depends on the rows having a K_9A sum, here 1.00; without such rows there would be nothing to
  // miss.
  Document withoutSum2 = doc;
  withoutSum2.rows = {{}, {{"K_9A", "1.00"}}};
  withoutSum2.withoutRevenueSum2 = true;
  add("rows with K_9A and no SumaPrzychodow2", withoutSum2,
      {{"<PKPIRCtrl>",
        "0  SumaPrzychodow2 : brak SumaPrzychodow2, choć wiersze mają K_9A (suma 1.00)"}});

  // For 526104082 the weights 6, 5, 7, 2, 3, 4, 5, 6, 7 give 162, and 162 mod 11 = 8. A NIP ending
  // in 8 is therefore right and this one, ending in 9, fails.
  Document nip = doc;
  nip.nip = "5261040829";
  add("the taxpayer's NIP fails its check digit", nip,
      {{"<NIP>", "0  NIP 5261040829: błędna cyfra kontrolna NIP"}});

  // Only numbers marked PL in K_4A are checked as a NIP, so "123" under DE passes. The last row
  // has the right digits, but its hyphens give the message about ten digits rather than the one
  // about the check digit.
  Document counterparty = doc;
  counterparty.rows = {{{"K_4A", "PL"}, {"K_4B", "5261040829"}},
                       {{"K_4A", "DE"}, {"K_4B", "123"}},
                       {{"K_4A", "PL"}, {"K_4B", "5261040828"}},
                       {{"K_4A", "PL"}, {"K_4B", "526-104-08-28"}}};
  add("a Polish counterparty's NIP", counterparty,
      {{"<K_4B>5261040829", "1 1 K_4B 5261040829: błędna cyfra kontrolna NIP"},
       {"<K_4B>526-", "4 4 K_4B 526-104-08-28: NIP nie składa się z 10 cyfr"}});

  // The first two numbers differ only in their last character, so one passes and the other fails
  // on the checksum alone.
  Document ksef = doc;
  ksef.rows = {{{"K_3B", "5265877635-20250826-0100001AF629-AF"}},
               {{"K_3B", "5265877635-20250826-0100001AF629-AE"}},
               {{"K_3B", "5265877635-20250826-010000-1AF629-AE"}}};
  add("a KSeF number whose checksum fails (the form with a fourth hyphen has none)", ksef,
      {{"-AE</K_3B>",
        "2 2 K_3B 5265877635-20250826-0100001AF629-AE: błędna suma kontrolna numeru "
        "KSeF"}});

  // The readable part of K_9 is 10.00 and the control value 999.00. No difference is reported,
  // because the sum cannot be known with one value unreadable.
  Document notAmount = doc;
  notAmount.rows = {{{"K_9", "1,00"}}, {}};
  notAmount.revenueSum = "999.00";
  add("a control sum over a value that is no amount is left to the schema", notAmount, {});
  return cases;
}

// Line numbers are looked up in the generated text rather than written in the cases, so a change
// to the layout in Text() does not invalidate them. Findings must also come in the order listed,
// with none extra.
TEST(FileCheck, FindsWhatIsWrongWithTheRowsAndTheControlSection) {
  for (const FindingCase& c : FindingCases()) {
    SCOPED_TRACE(c.name);
    const std::string xml = c.doc.Text();
    FileCheck check;
    Check(xml, check);
    std::vector<std::string> expected;
    for (const auto& [piece, rest] : c.findings) {
      expected.push_back(std::to_string(LineOf(xml, piece)) + " " + rest);
    }
    EXPECT_EQ(Lines(check), expected);
    EXPECT_EQ(check.findingCount(), static_cast<std::int64_t>(expected.size()));
  }
}

// All a check found and gathered, lines aside.
std::vector<std::string> Outcome(const FileCheck& check) {
  std::vector<std::string> out;
  // Copied, not referenced, because the line is cleared before the finding is turned into text.
  for (FileFinding f : check.findings()) {
    f.line = 0;
    out.push_back(Line(f) + " in " + Utf16ToUtf8(f.section));
  }
  const FileFacts& facts = check.facts();
  out.push_back("count " + std::to_string(check.findingCount()) + ", rows " +
                std::to_string(facts.rows));
  for (const ColumnTotal& t : facts.totals) {
    out.push_back(t.element + " " + Utf16ToUtf8(GroszeText(t.total)) +
                  (t.incomplete ? " incomplete" : ""));
  }
  for (const MonthTotals& m : facts.months) {
    // Year and month become one number: March 2024 gives 202403.
    out.push_back(std::to_string(m.year * 100 + m.month) + " " +
                  Utf16ToUtf8(GroszeText(m.revenue)) + " " + Utf16ToUtf8(GroszeText(m.costs)));
  }
  out.push_back(Utf16ToUtf8(facts.taxpayerName + u" " + facts.taxpayerNip + u" " + facts.dateFrom +
                            u".." + facts.dateTo));
  return out;
}

// Runs each text whole and then in shares of rows, and expects equal outcomes. What spans rows is
// at stake: a break in K_1 needs the number of the row before, sums and months need all rows, and
// the findings have to come in the same order.
TEST(FileCheck, FindsTheSameWhateverTheSharesOfRows) {
  std::vector<std::pair<std::string, Document>> docs;
  for (const FindingCase& c : FindingCases()) docs.emplace_back(c.name, c.doc);
  Document doc;
  // The jump from 4 to 6 breaks the numbering; "x" restarts it. 2024-02-01 lies one day after the
  // period, so these rows also have a date finding each.
  for (const char* k1 : {"1", "2", "3", "4", "6", "7", "8", "8", "9", "x", "11", "12"}) {
    doc.rows.push_back({{"K_1", k1}, {"K_2", "2024-02-01"}});
  }
  doc.rows[6]["K_9"] = "1.00";
  // Replaces the whole row, so its date returns to 2024-01-15, within the period. K_1 is gone, and
  // K_14 no longer equals K_13.
  doc.rows[7] = {{"K_1", std::nullopt}, {"K_14", "1.00"}};
  doc.revenueSum = "0.00";
  docs.emplace_back("breaks of the numbering and other findings here and there", doc);
  Document person = doc;
  person.person = true;
  // Makes a third month: January comes from the replaced eighth row, February from most of the
  // others, and March from this one.
  person.rows[3]["K_2"] = "2024-03-01";
  docs.emplace_back("a person, and months", person);

  std::vector<std::pair<std::string, std::string>> texts;
  for (const auto& [name, d] : docs) texts.emplace_back(name, d.Text());
  // Rows after another child of the root: they come to both validators, and the first owns them.
  std::string after = doc.Text();
  std::size_t third = 0;
  // The end tag with its line break has 15 characters, so after three rounds the position is just
  // behind the third row.
  for (int i = 0; i < 3; ++i) third = after.find("</PKPIRWiersz>\n", third) + 15;
  after.insert(third, "<PKPIRInfo>\n<P_1>1.00</P_1>\n</PKPIRInfo>\n");
  texts.emplace_back("rows after the run of rows", after);
  // The rows' tags under a prefix of the variant's namespace, bound on the root.
  std::string prefixed = doc.Text();
  for (const std::string from : {"<PKPIRWiersz", "</PKPIRWiersz"}) {
    // PKPIRWiersz has 11 letters; cutting them off leaves "<" or "</", after which the prefix goes
    // in. The search resumes behind the replacement.
    const std::string to = from.substr(0, from.size() - 11) + "p:PKPIRWiersz";
    for (std::size_t at = prefixed.find(from); at != std::string::npos;
         at = prefixed.find(from, at + to.size()))
      prefixed.replace(at, from.size(), to);
  }
  // The prefix must be bound to the namespace of variant 3, the default of Document; bound to
  // another, these tags would not be the variant's rows.
  prefixed.replace(prefixed.find("<JPK "), 5,
                   std::string("<JPK xmlns:p=\"") + kNamespaces[2] + "\" ");
  texts.emplace_back("rows under a prefix", prefixed);
  for (const char* file : {"variant1.xml", "variant3.xml"}) {
    std::ifstream in(std::string(LEDGERIX_TESTS_DIR) + "/golden/" + file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    texts.emplace_back(file, bytes.str());
  }

  for (const auto& [name, xml] : texts) {
    SCOPED_TRACE(name);
    // CheckShared is given the variant, but the list holds only names and texts, so it is
    // recovered from the namespace in the text.
    const int variant = xml.find(kNamespaces[0]) != std::string::npos   ? 1
                        : xml.find(kNamespaces[1]) != std::string::npos ? 2
                                                                        : 3;
    // With 100 the findings of these documents can be compared at length; with 2 the shares must
    // agree on which two come first, while the full count stays the same.
    for (const std::size_t keep : {100, 2}) {
      FileCheck whole(keep);
      Check(xml, whole);
      for (const std::size_t shareRows : {0, 1, 2, 3}) {
        SCOPED_TRACE("keep " + std::to_string(keep) + ", shares of " + std::to_string(shareRows));
        FileCheck shared(keep);
        CheckShared(xml, variant, shareRows, shared);
        EXPECT_EQ(Outcome(shared), Outcome(whole));
      }
    }
  }
}

// Five rows with K_9 = 11.00 against 10.00 give five findings, and the wrong row count a sixth.
// The limit of 2 cuts the list but not findingCount().
TEST(FileCheck, KeepsTheFirstFindingsAndCountsThemAll) {
  Document doc;
  for (int i = 0; i < 5; ++i) doc.rows.push_back({{"K_9", "11.00"}});
  doc.rowCount = "4";
  FileCheck check(2);
  Check(doc.Text(), check);
  EXPECT_EQ(check.findingCount(), 6);
  ASSERT_EQ(check.findings().size(), 2u);
  EXPECT_EQ(check.findings()[0].row, 1);
  EXPECT_EQ(check.findings()[1].row, 2);
}

// A total is exact for every amount the schema allows; only a value that is no amount leaves
// its column's total incomplete.
TEST(FileCheck, KeepsTotalsExactAndMarksThoseItCannotKnow) {
  // The other rows add their plain values: K_7 ends in 678 + 3 x 10 = 708, and K_13 is twice
  // 92233720368547758 plus 2 x 4.
  Document doc;
  doc.rows = {{{"K_7", "123456789012345678"}},
              {{"K_9", "x"}},
              {{"K_13", "92233720368547758"}},
              {{"K_13", "92233720368547758"}}};
  FileCheck check;
  Check(doc.Text(), check);
  EXPECT_FALSE(Incomplete(check.facts(), "K_7"));
  EXPECT_EQ(GroszeText(TotalOf(check.facts(), "K_7")), u"123456789012345708.00");
  EXPECT_TRUE(Incomplete(check.facts(), "K_9"));
  EXPECT_EQ(GroszeText(TotalOf(check.facts(), "K_9")), u"30.00");  // the sum of the others
  EXPECT_FALSE(Incomplete(check.facts(), "K_13"));
  EXPECT_EQ(GroszeText(TotalOf(check.facts(), "K_13")), u"184467440737095524.00");
  EXPECT_FALSE(Incomplete(check.facts(), "K_8"));
}

TEST(FileCheck, GathersTheFactsOfEachVariant) {
  struct Case {
    int variant;
    bool person;
    const char16_t* name;
    const char16_t* nip;
  };
  const Case cases[] = {
      {1, false, u"Zakład Żółć", u"1234563218"},
      {2, false, u"Zakład Żółć", u"1234563218"},
      {3, false, u"Spółka \"Gęśla\"", u"5261040828"},
      {3, true, u"Łukasz Żółć", u"5261040828"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.name));
    Document doc;
    doc.variant = c.variant;
    doc.person = c.person;
    // The spaces around the date must not reach dateFrom.
    doc.from = " 2024-01-01 ";
    // January has the second row: 10.00 and 4.00. March has the first and last: 5.00 + 10.00 =
    // 1500 hundredths of revenue and 4.00 + 1.25 = 525 of costs, counted although outside the
    // period. The row with the bad date is in facts.rows but in no month.
    doc.rows = {{{"K_2", "2024-03-05"}, {"K_9", "5.00"}, {"K_7", "5.00"}},
                {{"K_2", "2024-01-31"}},
                {{"K_2", "bad"}},
                {{"K_2", "2024-03-01"}, {"K_13", "1.25"}, {"K_14", "1.25"}}};
    FileCheck check;
    Check(doc.Text(), check);
    const FileFacts& facts = check.facts();
    EXPECT_EQ(facts.taxpayerName, c.name);
    EXPECT_EQ(facts.taxpayerNip, c.nip);
    EXPECT_EQ(facts.dateFrom, u"2024-01-01");
    EXPECT_EQ(facts.dateTo, u"2024-01-31");
    EXPECT_EQ(facts.rows, 4);
    // Asserted because the lines below index two months. They are ordered by date, although a
    // March row comes first in the document.
    ASSERT_EQ(facts.months.size(), 2u);
    EXPECT_EQ(facts.months[0].year, 2024);
    EXPECT_EQ(facts.months[0].month, 1);
    EXPECT_EQ(facts.months[0].revenue, 1000);
    EXPECT_EQ(facts.months[0].costs, 400);
    EXPECT_EQ(facts.months[1].month, 3);
    EXPECT_EQ(facts.months[1].revenue, 1500);
    EXPECT_EQ(facts.months[1].costs, 525);
  }
}

TEST(FileCheck, KnowsAJpkPkpirRootByItsNamespace) {
  for (int variant : {1, 2, 3}) EXPECT_EQ(VariantOfNamespace(kNamespaces[variant - 1]), variant);
  EXPECT_EQ(VariantOfNamespace(""), 0);
  EXPECT_EQ(VariantOfNamespace("http://jpk.mf.gov.pl/wzor/2016/10/26/10261/"), 0);

  // The namespace differs from variant 2 in its last digit only. The root is then unknown, and its
  // PKPIRWiersz child is not counted as a row.
  FileCheck other;
  Check("<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2016/10/26/10261/\"><PKPIRWiersz/></JPK>", other);
  EXPECT_EQ(other.facts().variant, 0);
  EXPECT_EQ(other.facts().rootName, u"{http://jpk.mf.gov.pl/wzor/2016/10/26/10261/}JPK");
  EXPECT_EQ(other.facts().rows, 0);

  FileCheck plain;
  Check(std::string("<Faktura/>"), plain);
  EXPECT_EQ(plain.facts().variant, 0);
  // An element without a namespace gets empty braces, so the two kinds of root name keep one form.
  EXPECT_EQ(plain.facts().rootName, u"{}Faktura");
}

TEST(FileCheck, KeepsTheFirstBytesOfAHugeText) {
  Document doc;
  doc.variant = 2;
  // Three mebibytes each: K_9 is too long for an amount, while K_1 is still 2 once its trailing
  // spaces are ignored, so the numbering is unbroken.
  doc.rows = {{{"K_9", std::string(3 << 20, '1')}},
              {{"K_1", std::string("2").append(3 << 20, ' ')}}};
  std::string xml = doc.Text();
  const std::string name = "<etd:PelnaNazwa>Zakład Żółć";
  xml.insert(xml.find(name) + name.size(), std::string(3 << 20, 'z'));
  FileCheck check;
  Check(xml, check);
  // The long K_9 is no amount: the schema reports it, and its column cannot be totalled.
  EXPECT_THAT(Lines(check), IsEmpty());
  EXPECT_TRUE(Incomplete(check.facts(), "K_9"));
  const std::u16string& shown = check.facts().taxpayerName;
  // 200 characters kept and the ellipsis, the same cut as for other displayed values; the real
  // name at the front survives.
  EXPECT_EQ(shown.size(), 201u);
  EXPECT_EQ(shown.substr(0, 11), u"Zakład Żółć");
  EXPECT_EQ(shown.back(), u'…');
}

TEST(FileCheck, FindsNothingInTheGoldenDocuments) {
  for (const char* file :
       {"variant1.xml", "variant2.xml", "variant3.xml", "variant3_company.xml"}) {
    SCOPED_TRACE(file);
    std::ifstream in(std::string(LEDGERIX_TESTS_DIR) + "/golden/" + file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string xml = bytes.str();
    FileCheck check;
    Check(xml, check);
    EXPECT_THAT(Lines(check), IsEmpty());
    const FileFacts& facts = check.facts();
    EXPECT_NE(facts.variant, 0);
    // Reads an element's text straight from the file, independently of the check: the 2 skips the
    // angle brackets of the opening tag, and the value ends at the next "<".
    const auto control = [&](const std::string& element) {
      const std::size_t at = xml.find("<" + element + ">") + element.size() + 2;
      return xml.substr(at, xml.find('<', at) - at);
    };
    EXPECT_EQ(std::to_string(facts.rows), control("LiczbaWierszy"));
    // Compared as text, so the golden control sums have to be written with exactly two decimals.
    EXPECT_EQ(Utf16ToUtf8(GroszeText(TotalOf(facts, "K_9"))), control("SumaPrzychodow"));
    if (facts.variant == 3) {
      EXPECT_EQ(Utf16ToUtf8(GroszeText(TotalOf(facts, "K_9A"))), control("SumaPrzychodow2"));
    }
    for (const ColumnTotal& total : facts.totals) EXPECT_FALSE(total.incomplete) << total.element;
    EXPECT_FALSE(facts.taxpayerName.empty());
    EXPECT_EQ(facts.taxpayerNip, u"1234563218");
    EXPECT_FALSE(facts.months.empty());
  }
}

}  // namespace
}  // namespace ledgerix
