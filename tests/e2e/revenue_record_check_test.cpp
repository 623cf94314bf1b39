// Looking into a revenue record (JPK_EWP(4)) with --check and --summary: the verdict, the
// findings with their lines and the exit code, and the page with the revenue at each rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testing/run.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

namespace fs = std::filesystem;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TempDir;

// The golden record with a moment of making (the golden files leave it out).
std::string Record() {
  std::string document =
      testing_support::ReadFile(fs::path(LEDGERIX_TESTS_DIR) / "golden" / "revenue_record.xml");
  const std::string blank = "<DataWytworzeniaJPK></DataWytworzeniaJPK>";
  // The golden file has to hold the empty element exactly as `blank` spells it. If it does not,
  // find gives npos and replace throws std::out_of_range, so the test fails here and does not go
  // on with an undated record.
  document.replace(document.find(blank), blank.size(),
                   "<DataWytworzeniaJPK>2027-02-10T10:00:00</DataWytworzeniaJPK>");
  return document;
}

// The document with the first occurrence of each `from` replaced by its `to`.
struct Edit {
  // Edits here close `from` with the "<" or ">" after the value, so "<LiczbaWierszy>3<" cannot
  // match a longer number such as 30.
  std::string from, to;
};
// Edits run in order, each searching the result of the one before from its start. The same edit
// given twice therefore changes the first two occurrences, which is how a start tag and its end
// tag are both renamed. `bytes` is a copy, so the caller's record stays as it was.
std::string Edited(std::string bytes, const std::vector<Edit>& edits) {
  for (const Edit& e : edits) {
    const std::size_t at = bytes.find(e.from);
    EXPECT_NE(at, std::string::npos) << e.from;
    // A text not found has already failed the test above. The guard keeps replace from throwing on
    // npos, so the remaining edits and checks still run.
    if (at != std::string::npos) bytes.replace(at, e.from.size(), e.to);
  }
  return bytes;
}

// The "\n" is dropped and a last line without one still counts, so output compares equal with or
// without a final line end. An empty line stays as an empty string.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The record's rows replaced by `count` rows of 1.00 at 3%, numbered from 1 but for the one
// numbered `missing`, left out; the control section fitted to them.
std::string ManyRows(int count, int missing) {
  // Numbering starts at 1, so `missing` 0 leaves nothing out.
  std::string document = Record();
  const std::size_t first = document.find("  <EWPWiersz>");
  // Both positions include the two blanks of indentation: the new rows bring their own and the
  // control section keeps its own.
  const std::size_t end = document.find("  <EWPCtrl>");
  std::string rows;
  int written = 0;
  for (int k = 1; k <= count; ++k) {
    if (k == missing) continue;
    ++written;
    // Eight lines to a row, with the optional K_5, K_6, K_7 and K_10 left out. The line of a
    // finding depends on this number.
    rows += "  <EWPWiersz>\r\n    <K_1>" + std::to_string(k) +
            "</K_1>\r\n    <K_2>2026-05-04</K_2>\r\n    <K_3>2026-05-04</K_3>\r\n"
            "    <K_4>RK</K_4>\r\n    <K_8>1.00</K_8>\r\n    <K_9>3</K_9>\r\n  </EWPWiersz>\r\n";
  }
  document.replace(first, end - first, rows);
  // Each row is worth 1.00, so the number of rows is also their sum: 600 rows with 257 left out
  // give 599 and 599.00. The texts replaced are the golden record's own totals, so they must
  // change together with that file.
  return Edited(document, {{"<LiczbaWierszy>3<", "<LiczbaWierszy>" + std::to_string(written) + "<"},
                           {"<SumaPrzychodow>19310.50<",
                            "<SumaPrzychodow>" + std::to_string(written) + ".00<"}});
}

TEST(RevenueRecordCheckCommand, FindingsWithTheirLinesAndExitCodes) {
  const std::string record = Record();
  // The second row, from its start tag to the third's.
  const std::size_t second = record.rfind("  <EWPWiersz>", record.find("<K_1>2<"));
  // rfind goes back from the row's K_1 to the nearest start tag before it. Cutting from one start
  // tag to the next leaves the document well formed.
  const std::string secondRow =
      record.substr(second, record.rfind("  <EWPWiersz>", record.find("<K_1>3<")) - second);
  const struct Case {
    const char* name;
    std::string document;
    // A schema finding and a wrong sum both give 1; only the counts in the last line tell them
    // apart.
    int exitCode;
    std::vector<std::string> lines;  // every line printed, exactly
  } cases[] = {
      {"a clean record",
       record,
       0,
       {"Wynik: JPK_EWP (4), 3 wiersze: zgodny ze schematem, sumy kontrolne i rachunki się "
        "zgadzają"}},
      {"a row removed",
       Edited(record, {{secondRow, ""}}),
       1,
       {"Wiersz K_1 3, linia 34: K_1 = \"3\": K_1 nie następuje po 1 (poprzedni wiersz)",
        "Linia 43: LiczbaWierszy = \"3\": liczba wierszy to 2",
        "Linia 44: SumaPrzychodow = \"19310.50\": suma K_8 wierszy to 14450.50",
        "Wynik: JPK_EWP (4): 3 niezgodności (ze schematem: 0, w sumach i rachunkach: 3)"}},
      {"LiczbaWierszy wrong",
       Edited(record, {{"<LiczbaWierszy>3<", "<LiczbaWierszy>4<"}}),
       1,
       {"Linia 51: LiczbaWierszy = \"4\": liczba wierszy to 3",
        "Wynik: JPK_EWP (4): 1 niezgodność (ze schematem: 0, w sumach i rachunkach: 1)"}},
      {"SumaPrzychodow wrong",
       Edited(record, {{"<SumaPrzychodow>19310.50<", "<SumaPrzychodow>19310.05<"}}),
       1,
       {"Linia 52: SumaPrzychodow = \"19310.05\": suma K_8 wierszy to 19310.50",
        "Wynik: JPK_EWP (4): 1 niezgodność (ze schematem: 0, w sumach i rachunkach: 1)"}},
      {"K_3 outside the period",
       Edited(record, {{"<K_3>2026-04-30<", "<K_3>2027-01-02<"}}),
       1,
       {"Wiersz K_1 3, linia 44: K_3 = \"2027-01-02\": data spoza okresu 2026-01-01..2026-12-31",
        "Wynik: JPK_EWP (4): 1 niezgodność (ze schematem: 0, w sumach i rachunkach: 1)"}},
      {"a KSeF number whose checksum fails",
       Edited(record, {{"-01000047B3C1-EF<", "-01000047B3C1-EE<"}}),
       1,
       {"Wiersz K_1 1, linia 27: K_5 = \"1234563218-20260312-01000047B3C1-EE\": błędna suma "
        "kontrolna numeru KSeF",
        "Wynik: JPK_EWP (4): 1 niezgodność (ze schematem: 0, w sumach i rachunkach: 1)"}},
      {"a rate not in the list is the schema's finding",
       Edited(record, {{"<K_9>8.5<", "<K_9>8,5<"}}),
       1,
       {"Wiersz K_1 2, linia 39: K_9 = \"8,5\": niezgodność ze schematem: Element 'K_9': [facet "
        "'enumeration'] The value '8,5' is not an element of the set {'17', '15', '14', '12.5', "
        "'12', '10', ...}.",
        "Wynik: JPK_EWP (4): 1 niezgodność (ze schematem: 1, w sumach i rachunkach: 0)"}},
      {"the ledger's control section in a record",
       Edited(record, {{"EWPCtrl>", "PKPIRCtrl>"}, {"EWPCtrl>", "PKPIRCtrl>"}}),
       1,
       {"Linia 50: PKPIRCtrl: niezgodność ze schematem: Element 'PKPIRCtrl': This element is not "
        "expected. Expected is one of ( EWPWiersz, EWPCtrl ).",
        "Wynik: JPK_EWP (4): 1 niezgodność (ze schematem: 1, w sumach i rachunkach: 0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    dir.WriteFile("plik.xml", c.document);
    const RunResult result = RunProgram(LEDGERIX_BINARY, {"--check", "plik.xml"}, dir.path());
    EXPECT_EQ(result.exitCode, c.exitCode);
    // Findings belong to standard output, so standard error stays empty even when the exit code is
    // 1.
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(Lines(result.standardOutput), c.lines);
  }
}

// The rows dealt between the two validating threads (rows 257 to 512 are the second's): a row
// left out where their shares meet is found at its line, as in the ledger.
TEST(RevenueRecordCheckCommand, NumberingIsFollowedAcrossTheValidatorsShares) {
  const std::string clean = ManyRows(600, 0);
  // With 257 left out, row 258 is the 257th in the file and so the first of the second share,
  // while its predecessor, 256, is the last of the first. The totals are fitted to 599 rows, which
  // leaves the break in numbering as the only finding.
  const std::string gap = ManyRows(600, 257);
  const std::size_t at = gap.find("<K_1>258<");
  const std::string line = std::to_string(1 + std::count(gap.begin(), gap.begin() + at, '\n'));
  const struct Case {
    std::string document;
    int exitCode;
    std::vector<std::string> lines;
  } cases[] = {
      {clean,
       0,
       {"Wynik: JPK_EWP (4), 600 wierszy: zgodny ze schematem, sumy kontrolne i rachunki "
        "się zgadzają"}},
      {gap,
       1,
       {"Wiersz K_1 258, linia " + line +
            ": K_1 = \"258\": K_1 nie następuje po 256 (poprzedni "
            "wiersz)",
        "Wynik: JPK_EWP (4): 1 niezgodność (ze schematem: 0, w sumach i rachunkach: 1)"}},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    dir.WriteFile("plik.xml", c.document);
    const RunResult result = RunProgram(LEDGERIX_BINARY, {"--check", "plik.xml"}, dir.path());
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(Lines(result.standardOutput), c.lines);
  }
}

// The page of the record: the revenue at each rate with the lump sum it gives, the totals, and
// revenue alone by month.
TEST(RevenueRecordSummaryCommand, ShowsTheRevenueAtEachRate) {
  const TempDir dir;
  // The third row's rate changes from 3 to 5.5, which also puts a decimal comma in its label.
  dir.WriteFile("plik.xml", Edited(Record(), {{"<K_9>3<", "<K_9>5.5<"}}));
  const RunResult result =
      RunProgram(LEDGERIX_BINARY, {"--summary", "plik.xml", "strona.html"}, dir.path());
  // Without a successful run there is no page to read, so the test stops here and shows what the
  // program printed.
  ASSERT_EQ(result.exitCode, 0) << result.standardOutput;
  const std::string page = testing_support::ReadFile(dir / "strona.html");
  const auto row = [](const std::string& rate, const std::string& rows, const std::string& revenue,
                      const std::string& lump) {
    // The loop below changes only blanks that follow a digit, so those inside the tags, as in "<td
    // class", stay. The text starts with "<", so there is a character before any blank found.
    std::string out = "<th scope=\"row\">" + rate + "</th><td class=\"amount\">" + rows +
                      "</td><td class=\"amount\">" + revenue +
                      "\u00A0zł</td><td class=\"amount\">" + lump + "\u00A0zł</td></tr>";
    // Thousands apart by a no-break space.
    for (std::size_t at = out.find(' '); at != std::string::npos; at = out.find(' ', at + 1))
      if (out[at - 1] >= '0' && out[at - 1] <= '9') out.replace(at, 1, "\u00A0");
    return out;
  };
  // The total is the sum of the rounded amounts above it: 1 845,00 + 413,10 + 118,28 = 2 376,38.
  std::vector<std::string> expected = {
      row("15%", "1", "12 300,00", "1 845,00"),  // 12 300.00 at 15%
      row("8,5%", "1", "4 860,00", "413,10"),    // at 8.5%
      // 2 150.50 at 5.5%: 118.2775, a lump sum rounded to the grosz
      row("5,5%", "1", "2 150,50", "118,28"), row("Razem", "3", "19 310,50", "2 376,38")};
  // Each search starts where the last text was found, so the rows must stand in this order, with
  // the total after the rates.
  std::size_t from = 0;
  for (const std::string& text : expected) {
    const std::size_t at = page.find(text, from);
    ASSERT_NE(at, std::string::npos) << text;
    from = at;
  }
  EXPECT_NE(page.find("<h1>Podsumowanie pliku JPK_EWP(4)</h1>"), std::string::npos);
  EXPECT_NE(page.find("K_8 (Kwota przychodu w PLN)"), std::string::npos);
  // The first two rows fall in March and the third in April, so these two months have bars.
  EXPECT_NE(page.find("class=\"bar revenue\" data-month=\"2026-03\""), std::string::npos);
  EXPECT_NE(page.find("class=\"bar revenue\" data-month=\"2026-04\""), std::string::npos);
  EXPECT_EQ(page.find("class=\"bar costs\""), std::string::npos);
  // The word is looked for in the whole page, so no heading, legend or table may hold it.
  EXPECT_EQ(page.find("Koszty"), std::string::npos);
}

}  // namespace
}  // namespace ledgerix
