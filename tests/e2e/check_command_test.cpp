// Looking into a JPK_PKPIR file with --check: the verdict, the findings and the exit code for
// files as support staff are handed them (edited by hand, cut short, another program's).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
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

// Reads the file in binary mode so that its bytes, line ends included, arrive unchanged. A file
// that can't be opened gives an empty text rather than an error here; it shows up later as an edit
// that finds nothing or as a wrong verdict.
std::string Golden(const std::string& name) {
  std::ifstream in(fs::path(LEDGERIX_TESTS_DIR) / "golden" / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // The golden documents leave the moment of making out, as it changes from run to run.
  std::string document = bytes.str();
  // Matched as plain text, so only this exact empty element is filled. The replacement holds no
  // line break, which keeps every later line on its number in the golden file; the cases below
  // name such lines.
  const std::string blank = "<DataWytworzeniaJPK></DataWytworzeniaJPK>";
  const std::size_t at = document.find(blank);
  // A document without the empty element is returned as it was read.
  if (at != std::string::npos)
    document.replace(at, blank.size(),
                     "<DataWytworzeniaJPK>2026-12-01T10:00:00</DataWytworzeniaJPK>");
  return document;
}

// The document with the first occurrence of each `from` replaced by its `to`.
struct Edit {
  // Both are plain text, not patterns. `from` has to carry enough context to hit the intended
  // element first: "<K_9>6987.70</K_9>" reaches the first row, a bare "<K_9>" with another amount
  // in mind would not.
  std::string from, to;
};
std::string Repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Works on its own copy, so one golden text can serve many cases. The edits run in order, each on
// the result of the one before, so a later `from` can also match text that an earlier `to` brought
// in.
std::string Edited(std::string bytes, const std::vector<Edit>& edits) {
  for (const Edit& e : edits) {
    const std::size_t at = bytes.find(e.from);
    // An edit that finds nothing fails the test instead of leaving a case to check the unedited
    // document. EXPECT is used because ASSERT needs a function returning void; the guard on the
    // next line then keeps the replace from throwing on npos.
    EXPECT_NE(at, std::string::npos) << e.from;
    if (at != std::string::npos) bytes.replace(at, e.from.size(), e.to);
  }
  return bytes;
}

// Splits at '\n' only: "a\nb\n" gives two lines, with no empty one after the last line feed, and
// an empty text gives none. A '\r' stays part of its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The program runs in the test's directory, so a bare name such as "plik.xml" is found there and
// anything written to the working directory would show up there too.
RunResult Check(const TempDir& dir, const std::string& file) {
  return RunProgram(LEDGERIX_BINARY, {"--check", file}, dir.path());
}

// Each case makes one small change to a golden document and states the whole report it should lead
// to. The number of lines must match exactly while each line is compared by its beginning, so an
// unexpected extra finding fails a case even where the wording of a message is left open.
TEST(CheckCommand, FindingsAndExitCodes) {
  const std::string v2 = Golden("variant2.xml");
  const std::string v3 = Golden("variant3.xml");
  // One wrong value can break several rules. With K_9 of row 1 at 6987.71 the row no longer equals
  // K_7 + K_8 = 6987.70, and the rows sum to 124610.03 against a stated 124610.02: two findings.
  // With K_1 of row 3 at 4 the numbers run 1, 2, 4, 4, 5, 6, so both rows numbered 4 are reported,
  // while 5 follows 4 correctly.
  const struct Case {
    const char* name;
    // The 18-digit case needs exact arithmetic: 124610.02 - 6987.70 + 9999999999999999.99 =
    // 10000000000117622.31. A double has no room for the grosze at that size, so the expected sum
    // would come out wrong if amounts were added as floating point.
    std::string document;
    // 0 when nothing was found, 1 when the file was checked and has findings, 2 when it could not
    // be checked. A file that breaks off or stops being well-formed gives 2 and no findings, even
    // if the rows before that point were readable.
    int exitCode;
    // The lines printed, the verdict last; each expected line is the beginning of its line.
    std::vector<std::string> lines;
  } cases[] = {
      {"variant 1",
       Golden("variant1.xml"),
       0,
       {"Wynik: JPK_PKPIR, 6 wierszy: zgodny ze schematem, sumy kontrolne i rachunki się "
        "zgadzają"}},
      {"variant 2",
       v2,
       0,
       {"Wynik: JPK_PKPIR (2), 6 wierszy: zgodny ze schematem, sumy kontrolne i rachunki się "
        "zgadzają"}},
      {"variant 3", v3, 0, {"Wynik: JPK_PKPIR (3), "}},
      {"variant 3, a company", Golden("variant3_company.xml"), 0, {"Wynik: JPK_PKPIR (3), "}},
      {"a revenue that is not the sum of its parts, and the control sum with it",
       Edited(v2, {{"<K_9>6987.70</K_9>", "<K_9>6987.71</K_9>"}}),
       1,
       {"Wiersz K_1 1, linia 54: K_9 = \"6987.71\": K_9 różni się od K_7 + K_8 = 6987.70",
        "Linia 149: SumaPrzychodow = \"124610.02\": suma K_9 wierszy to 124610.03",
        "Wynik: JPK_PKPIR (2): 2 niezgodności (ze schematem: 0, w sumach i rachunkach: 2)"}},
      {"costs that are not the sum of their parts",
       Edited(v2, {{"<K_12>1804.43</K_12>", "<K_12>1804.42</K_12>"}}),
       1,
       {"Wiersz K_1 4, linia 110: K_14 = \"1804.43\": K_14 różni się od K_12 + K_13 = 1804.42",
        "Wynik: JPK_PKPIR (2): 1 niezgodność"}},
      {"a row count that is wrong",
       Edited(v2, {{"<LiczbaWierszy>6<", "<LiczbaWierszy>7<"}}),
       1,
       {"Linia 148: LiczbaWierszy = \"7\": liczba wierszy to 6", "Wynik: "}},
      {"a gap in the numbering",
       Edited(v2, {{"<K_1>3</K_1>", "<K_1>4</K_1>"}}),
       1,
       {"Wiersz K_1 4, linia 80: K_1 = \"4\": ", "Wiersz K_1 4, linia 97: K_1 = \"4\": ",
        "Wynik: "}},
      {"a row dated outside the period",
       Edited(v2, {{"<K_2>2024-01-11</K_2>", "<K_2>2024-02-11</K_2>"}}),
       1,
       {"Wiersz K_1 3, linia 81: K_2 = \"2024-02-11\": ", "Wynik: "}},
      {"a period that ends before it begins",
       Edited(v2, {{"<DataDo>2024-01-31<", "<DataDo>2023-12-31<"}}),
       1,
       {"Linia 9: DataDo = \"2023-12-31\": DataOd 2024-01-01 jest późniejsza niż DataDo",
        "Wynik: JPK_PKPIR (2): 1 niezgodność"}},
      {"an amount the schema refuses comes first, and no sum is claimed from it",
       Edited(v2, {{"<K_7>6987.70</K_7>", "<K_7>abc</K_7>"}}),
       1,
       {"Wiersz K_1 1, linia 52: K_7 = \"abc\": niezgodność ze schematem: ",
        "Wynik: JPK_PKPIR (2): 1 niezgodność (ze schematem: 1, w sumach i rachunkach: 0)"}},
      {"a revenue of 18 digits, which the schema allows",
       Edited(v2, {{"<K_9>6987.70</K_9>", "<K_9>9999999999999999.99</K_9>"}}),
       1,
       {"Wiersz K_1 1, linia 54: K_9 = \"9999999999999999.99\": K_9 różni się od K_7 + K_8 = "
        "6987.70",
        "Linia 149: SumaPrzychodow = \"124610.02\": suma K_9 wierszy to 10000000000117622.31",
        "Wynik: JPK_PKPIR (2): 2 niezgodności"}},
      {"a date outside the schema",
       Edited(v2, {{"<K_2>2024-01-11</K_2>", "<K_2>2099-01-11</K_2>"}}),
       1,
       {"Wiersz K_1 3, linia 81: K_2 = \"2099-01-11\": niezgodność ze schematem: ",
        "Wiersz K_1 3, linia 81: K_2 = \"2099-01-11\": data spoza okresu 2024-01-01..2024-01-31",
        "Wynik: JPK_PKPIR (2): 2 niezgodności (ze schematem: 1, w sumach i rachunkach: 1)"}},
      {"not XML",
       "this is no XML at all\n",
       2,
       {"Plik nie jest poprawnym dokumentem XML: linia 1, kolumna ",
        "Wynik: plik nie został sprawdzony"}},
      {"cut short",
       v2.substr(0, v2.size() / 2),
       2,
       {"Plik nie jest poprawnym dokumentem XML: linia ", "Wynik: plik nie został sprawdzony"}},
      {"not well-formed inside a row, told where in the file",
       Edited(v2, {{"<K_3>FV/2/01/2024</K_3>", "<K_3>FV & 2</K_3>"}}),
       2,
       {"Plik nie jest poprawnym dokumentem XML: linia 65, kolumna ",
        "Wynik: plik nie został sprawdzony"}},
      {"nested too deep inside a row",
       Edited(v2, {{"<K_3>FV/2/01/2024</K_3>",
                    std::string("<K_3>").append(Repeated("<a>", 100000)).append("</K_3>")}}),
       2,
       {"Plik nie jest poprawnym dokumentem XML: linia 65, kolumna ",
        "Wynik: plik nie został sprawdzony"}},
      {"an entity the file declares in its own document type, used in a row",
       Edited(v2, {{"<JPK ", "<!DOCTYPE JPK [<!ENTITY firma \"Mazowsze\">]>\n<JPK "},
                   {"<K_4>Spółdzielnia Mleczarska \"Mazowsze\"</K_4>", "<K_4>&firma;</K_4>"}}),
       2,
       {"Nie można sprawdzić pliku: deklaracja typu dokumentu (DOCTYPE) zawiera deklaracje",
        "Wynik: plik nie został sprawdzony"}},
      {"a document type outside the file",
       Edited(v2, {{"<JPK ", "<!DOCTYPE JPK SYSTEM \"jpk.dtd\">\n<JPK "}}),
       2,
       {"Nie można sprawdzić pliku: deklaracja typu dokumentu (DOCTYPE) zawiera deklaracje",
        "Wynik: plik nie został sprawdzony"}},
      {"a document type that declares nothing is no obstacle",
       Edited(v2, {{"<JPK ", "<!DOCTYPE JPK []>\n<JPK "}}),
       0,
       {"Wynik: JPK_PKPIR (2), 6 wierszy: zgodny ze schematem"}},
      {"an empty file", "", 2, {"Plik nie jest poprawnym dokumentem XML: ", "Wynik: "}},
      {"another document",
       "<?xml version=\"1.0\"?>\n<Faktura xmlns=\"urn:x\"><a/></Faktura>\n",
       2,
       {"Plik nie jest dokumentem JPK_PKPIR ani JPK_EWP(4): element główny {urn:x}Faktura",
        "Wynik: plik nie został sprawdzony"}},
      {"JPK of another structure",
       Edited(v2,
              {{"http://jpk.mf.gov.pl/wzor/2016/10/26/10262/", "http://jpk.mf.gov.pl/wzor/x/"}}),
       2,
       {"Plik nie jest dokumentem JPK_PKPIR ani JPK_EWP(4): element główny "
        "{http://jpk.mf.gov.pl/wzor/x/}JPK",
        "Wynik: plik nie został sprawdzony"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so that the list of names checked at the end of the loop can
    // hold nothing left by an earlier one.
    const TempDir dir;
    dir.WriteFile("plik.xml", c.document);
    const RunResult result = Check(dir, "plik.xml");
    EXPECT_EQ(result.exitCode, c.exitCode);
    // Even the reasons for exit code 2 belong to the report on standard output; standard error
    // stays empty in all of these cases.
    EXPECT_EQ(result.standardError, "");
    const std::vector<std::string> lines = Lines(result.standardOutput);
    // Has to be an ASSERT: the loop below indexes both vectors with the same i and would read past
    // the end of the shorter one. A failure here also ends the test, leaving the later cases
    // unrun.
    ASSERT_EQ(lines.size(), c.lines.size()) << result.standardOutput;
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(lines[i].starts_with(c.lines[i])) << lines[i] << "\n  expected: " << c.lines[i];
    // Nothing is written beside the file: no log, no summary.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"plik.xml"});
  }
}

// A value of the file is shown on the line of its finding, whatever it holds: a line break, a
// tab or another control character, or a Unicode line separator, is shown as "\xHH" (a
// separator as "\u2028"), so that no file can add a line of its own, such as a clean verdict.
TEST(CheckCommand, ValuesHoldingLineBreaksStayOnTheLineOfTheirFinding) {
  // The values below are planted as character references such as "&#10;". A reference puts the
  // character into the value without breaking the line in the file, so the finding keeps its line
  // number, and "&#13;" reaches the value as it is, whereas a literal carriage return is turned
  // into a line feed by XML parsing.
  const std::string v2 = Golden("variant2.xml");
  // Used twice over: planted in the file as a forged verdict, and expected in the output as
  // harmless text inside the quoted value.
  const std::string clean =
      "Wynik: JPK_PKPIR (2), 6 wierszy: zgodny ze schematem, sumy kontrolne i rachunki się "
      "zgadzają";
  const struct Case {
    const char* name;
    std::string document;
    std::vector<std::string> lines;  // every line printed, exactly
  } cases[] = {
      {"a line feed before a verdict of the file's own",
       Edited(v2, {{"<K_7>6987.70</K_7>", "<K_7>abc&#10;" + clean + "</K_7>"}}),
       {"Wiersz K_1 1, linia 52: K_7 = \"abc\\x0A" + clean +
            "\": niezgodność ze schematem: Element 'K_7': 'abc\\x0A" + clean +
            "' is not a valid value of the atomic type 'TKwotowy'.",
        "Wynik: JPK_PKPIR (2): 1 niezgodność (ze schematem: 1, w sumach i rachunkach: 0)"}},
      {"a carriage return in K_1, shown with every finding of its row, and a tab",
       Edited(v2, {{"<K_1>3</K_1>", "<K_1>3&#13;x</K_1>"},
                   {"<K_9>10698.53</K_9>", "<K_9>10698.53&#9;1</K_9>"}}),
       {"Wiersz K_1 3\\x0Dx, linia 80: K_1 = \"3\\x0Dx\": niezgodność ze schematem: Element "
        "'K_1': '3\\x0Dx' is not a valid value of the atomic type 'TNaturalnyJPK'.",
        "Wiersz K_1 3\\x0Dx, linia 88: K_9 = \"10698.53\\x091\": niezgodność ze schematem: "
        "Element 'K_9': '10698.53\\x091' is not a valid value of the atomic type 'TKwotowy'.",
        "Wynik: JPK_PKPIR (2): 2 niezgodności (ze schematem: 2, w sumach i rachunkach: 0)"}},
      {"a next-line control and a line separator",
       Edited(v2, {{"<K_7>6987.70</K_7>", "<K_7>1&#133;2&#8232;3</K_7>"}}),
       {"Wiersz K_1 1, linia 52: K_7 = \"1\\x852\\u20283\": niezgodność ze schematem: Element "
        "'K_7': '1\\x852\\u20283' is not a valid value of the atomic type 'TKwotowy'.",
        "Wynik: JPK_PKPIR (2): 1 niezgodność (ze schematem: 1, w sumach i rachunkach: 0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    dir.WriteFile("plik.xml", c.document);
    const RunResult result = Check(dir, "plik.xml");
    EXPECT_EQ(result.exitCode, 1);
    // A raw carriage return would not split the line for Lines(), but on a terminal it moves back
    // to the start of the line, where the rest of the value could overwrite the finding.
    EXPECT_EQ(result.standardOutput.find('\r'), std::string::npos);
    // Compared whole, not by beginnings as in the test above: a control character left raw
    // anywhere in a line, or one line too many, makes the vectors differ.
    EXPECT_EQ(Lines(result.standardOutput), c.lines);
  }
}

// The report prints the first 100 findings, then one line with the number left over, then the
// verdict, which still counts them all.
TEST(CheckCommand, FindingsBeyondAHundredAreCounted) {
  // Every row's K_9 off by a grosz: 150 rows, 150 findings and the control sum.
  std::string rows;
  std::string document = Golden("variant2.xml");
  // The searched text includes the indentation, so the range from `first` to `end` covers whole
  // lines, and the rows put in its place bring their own indentation and line ends.
  const std::size_t first = document.find("  <PKPIRWiersz");
  const std::size_t end = document.find("  <PKPIRCtrl>");
  // K_7 + K_8 is 1.00 against a K_9 of 1.01, which is the one rule each row breaks: the numbers
  // run on without a gap, the date lies within January 2024 and the costs are all zero.
  for (int k = 1; k <= 150; ++k) {
    rows.append("  <PKPIRWiersz typ=\"G\">\n    <K_1>").append(std::to_string(k));
    rows.append(
        "</K_1>\n    <K_2>2024-01-05</K_2>\n    <K_3>F</K_3>\n    <K_4>A</K_4>\n    <K_5>B");
    rows.append(
        "</K_5>\n    <K_6>C</K_6>\n    <K_7>1.00</K_7>\n    <K_8>0.00</K_8>\n    <K_9>1.01");
    rows.append("</K_9>\n    <K_10>0.00</K_10>\n    <K_11>0.00</K_11>\n    <K_12>0.00</K_12>\n");
    rows.append("    <K_13>0.00</K_13>\n    <K_14>0.00</K_14>\n    <K_15>0.00</K_15>\n");
    rows.append("  </PKPIRWiersz>\n");
  }
  document.replace(first, end - first, rows);
  // The control values are fitted to the new rows, 150 of them and 150 * 1.01 = 151.50, so that
  // neither adds a finding and the total is exactly one per row.
  document = Edited(document, {{"<LiczbaWierszy>6<", "<LiczbaWierszy>150<"},
                               {"<SumaPrzychodow>124610.02<", "<SumaPrzychodow>151.50<"}});
  const TempDir dir;
  dir.WriteFile("plik.xml", document);
  const RunResult result = Check(dir, "plik.xml");
  EXPECT_EQ(result.exitCode, 1);
  const std::vector<std::string> lines = Lines(result.standardOutput);
  // 100 findings, the line counting the other 150 - 100 = 50, and the verdict.
  ASSERT_EQ(lines.size(), 102u) << result.standardOutput;
  EXPECT_TRUE(lines[0].starts_with("Wiersz K_1 1, linia ")) << lines[0];
  EXPECT_TRUE(lines[99].starts_with("Wiersz K_1 100, linia ")) << lines[99];
  EXPECT_EQ(lines[100], "… i jeszcze 50 niezgodności");
  EXPECT_TRUE(lines[101].starts_with("Wynik: JPK_PKPIR (2): 150 niezgodności")) << lines[101];
}

// Two kinds of failure share exit code 2: a file that can't be opened or parsed is explained on
// standard output, while a wrong command line gets the usage text on standard error.
TEST(CheckCommand, FilesThatCannotBeCheckedSayWhy) {
  const TempDir dir;
  dir.MakeDir("katalog");
  // A file of 2 GB whose content stops being XML early: the verdict comes at once, the file is
  // not read whole.
  {
    // The inner block closes the stream, so its buffered bytes are on disk before the file is
    // resized.
    std::ofstream big(dir / "duzy.xml", std::ios::binary);
    big << "<?xml version=\"1.0\"?>\n<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2016/10/26/10262/\">";
  }
  fs::resize_file(dir / "duzy.xml", std::uintmax_t{2} << 30);
  // An empty `output` marks a command line that is refused: no file or two files after --check, or
  // --summary with a single argument.
  const struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string output;  // the beginning of standard output
  } cases[] = {
      {{"--check", "brak.xml"}, 2, "Nie można sprawdzić pliku: nie można otworzyć pliku"},
      {{"--check", "katalog"}, 2, "Nie można sprawdzić pliku: nie można otworzyć pliku"},
      {{"--check", "duzy.xml"}, 2, "Plik nie jest poprawnym dokumentem XML: linia 2, kolumna "},
      {{"--check"}, 2, ""},
      {{"--check", "a.xml", "b.xml"}, 2, ""},
      {{"--summary", "a.xml"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RunResult result = RunProgram(LEDGERIX_BINARY, c.args, dir.path());
    EXPECT_EQ(result.exitCode, c.exitCode);
    // Every text starts with an empty one, so this proves nothing for the refused command lines;
    // for those the search for "usage:" below is the real check.
    EXPECT_TRUE(result.standardOutput.starts_with(c.output)) << result.standardOutput;
    if (c.output.empty()) {
      EXPECT_NE(result.standardError.find("usage:"), std::string::npos);
    }
  }
}

// Another program's document whose elements carry a prefix of their namespace: its rows are
// rows whatever the prefix, and the numbering and the lines are followed across the shares of
// the two validating threads (rows 257 to 512 are the second's) as in a document without one.
TEST(CheckCommand, RowsAreRowsWhateverPrefixNamesTheirNamespace) {
  const std::string ns = "http://jpk.mf.gov.pl/wzor/2016/10/26/10262/";
  // 600 rows of 1.00 revenue, the one numbered `missing` left out, the control fitted.
  const auto document = [&](int missing) {
    std::string document = Golden("variant2.xml");
    const std::size_t first = document.find("  <PKPIRWiersz");
    const std::size_t end = document.find("  <PKPIRCtrl>");
    std::string rows;
    // Counts the rows written, not the numbers passed, since a skipped number must not enter the
    // control values.
    int count = 0;
    for (int k = 1; k <= 600; ++k) {
      if (k == missing) continue;
      ++count;
      rows.append("  <PKPIRWiersz typ=\"G\">\n    <K_1>").append(std::to_string(k));
      rows.append("</K_1>\n    <K_2>2024-01-05</K_2>\n    <K_3>F</K_3>\n    <K_4>A</K_4>\n");
      rows.append("    <K_5>B</K_5>\n    <K_6>C</K_6>\n    <K_7>1.00</K_7>\n    <K_8>0.00</K_8>\n");
      rows.append("    <K_9>1.00</K_9>\n    <K_10>0.00</K_10>\n    <K_11>0.00</K_11>\n");
      rows.append("    <K_12>0.00</K_12>\n    <K_13>0.00</K_13>\n    <K_14>0.00</K_14>\n");
      rows.append("    <K_15>0.00</K_15>\n  </PKPIRWiersz>\n");
    }
    document.replace(first, end - first, rows);
    // Each row has a revenue of 1.00, so the count doubles as the sum: 599 rows give "599" and
    // "599.00". A gap in the numbering is then the only thing wrong with the document.
    return Edited(document, {{"<LiczbaWierszy>6<", "<LiczbaWierszy>" + std::to_string(count) + "<"},
                             {"<SumaPrzychodow>124610.02<",
                              "<SumaPrzychodow>" + std::to_string(count) + ".00<"}});
  };
  // Every row's tag under `prefix`, bound on the root or, when `onRow`, on each row itself.
  const auto prefixed = [&](std::string document, const std::string& prefix, bool onRow) {
    // Binding the prefix to the same namespace leaves the rows the same elements to an XML parser;
    // just their spelling changes. No line break is added, so line numbers found in the unprefixed
    // text also hold for the prefixed one.
    const std::string bind = " xmlns:" + prefix + "=\"" + ns + "\"";
    std::string out;
    // Copies the text between occurrences of the name and writes the prefixed name for each, in
    // opening and closing tags alike, since the two have to match. After the last occurrence the
    // rest is copied and the loop ends.
    for (std::size_t at = 0;;) {
      const std::size_t tag = document.find("PKPIRWiersz", at);
      out.append(document, at, tag == std::string::npos ? std::string::npos : tag - at);
      if (tag == std::string::npos) break;
      out.append(prefix + ":PKPIRWiersz");
      // The character before the name tells the tags apart: '<' for an opening tag, '/' for a
      // closing one, which may not carry attributes.
      if (onRow && document[tag - 1] == '<') out.append(bind);
      // 11 is the length of "PKPIRWiersz"; searching on from behind it keeps the same occurrence
      // from being found again.
      at = tag + 11;
    }
    return onRow ? out : Edited(out, {{"<JPK ", "<JPK" + bind + " "}});
  };
  // The line `piece` begins on.
  const auto lineOf = [](const std::string& text, const std::string& piece) {
    const std::size_t at = text.find(piece);
    EXPECT_NE(at, std::string::npos) << piece;
    return std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
  };
  // With 257 left out, the row numbered 258 is the 257th and so opens the second validator's
  // share. The jump is visible only if the last number of the first share, 256, is carried over.
  // One finding is expected, not one for every later row, so a row is compared with the number
  // before it and not with its position.
  const std::string gap = document(257);
  const std::string gapOnRows = prefixed(gap, "q", true);
  // All rows have the same K_2 and K_3, so the edit made to this text for the schema case starts
  // at "<K_1>300</K_1>" to reach that one row. K_3 stands two lines below K_1, hence the + 2 in
  // the expected line.
  const std::string late = prefixed(document(0), "p", false);
  // The foreign element has the row's local name and a K_1 of 0. Taken for a row, it would make
  // 601 rows against a stated 600 and break the numbering around it; expecting the schema finding
  // alone rules out both.
  const std::string other =
      Edited(prefixed(document(0), "p", false),
             {{"<p:PKPIRWiersz typ=\"G\">\n    <K_1>300<",
               "<o:PKPIRWiersz xmlns:o=\"urn:inny\"><K_1>0</K_1></o:PKPIRWiersz>\n  "
               "<p:PKPIRWiersz typ=\"G\">\n    <K_1>300<"}});
  const struct Case {
    const char* name;
    std::string document;
    int exitCode;
    std::vector<std::string> lines;  // each the beginning of its line
  } cases[] = {
      {"a clean document, rows under a prefix bound on the root",
       prefixed(document(0), "p", false),
       0,
       {"Wynik: JPK_PKPIR (2), 600 wierszy: zgodny ze schematem"}},
      {"a clean document, the prefix bound on each row",
       prefixed(document(0), "q", true),
       0,
       {"Wynik: JPK_PKPIR (2), 600 wierszy: zgodny ze schematem"}},
      {"the first row of the second validator left out",
       prefixed(gap, "p", false),
       1,
       {"Wiersz K_1 258, linia " + lineOf(gap, "<K_1>258<") + ": K_1 = \"258\": ",
        "Wynik: JPK_PKPIR (2): 1 niezgodność"}},
      {"the same, the prefix bound on each row",
       gapOnRows,
       1,
       {"Wiersz K_1 258, linia " + lineOf(gapOnRows, "<K_1>258<") + ": K_1 = \"258\": ",
        "Wynik: JPK_PKPIR (2): 1 niezgodność"}},
      {"a schema finding in the second validator's share has its line",
       Edited(late, {{"<K_1>300</K_1>\n    <K_2>2024-01-05</K_2>\n    <K_3>F</K_3>",
                      "<K_1>300</K_1>\n    <K_2>2024-01-05</K_2>\n    <K_3></K_3>"}}),
       1,
       {"Wiersz K_1 300, linia " + std::to_string(std::stoi(lineOf(late, "<K_1>300<")) + 2) +
            ": K_3: niezgodność ze schematem: Element 'K_3': [facet 'minLength']",
        "Wynik: JPK_PKPIR (2): 1 niezgodność"}},
      {"an element of another namespace of the row's name is no row",
       other,
       1,
       {"Linia " + lineOf(other, "<o:PKPIRWiersz") +
            ": PKPIRWiersz: niezgodność ze schematem: Element '{urn:inny}PKPIRWiersz': This "
            "element is not expected.",
        "Wynik: JPK_PKPIR (2): 1 niezgodność (ze schematem: 1, w sumach i rachunkach: 0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    dir.WriteFile("plik.xml", c.document);
    const RunResult result = Check(dir, "plik.xml");
    EXPECT_EQ(result.exitCode, c.exitCode);
    const std::vector<std::string> lines = Lines(result.standardOutput);
    // Stops before the loop below could index past the shorter vector.
    ASSERT_EQ(lines.size(), c.lines.size()) << result.standardOutput;
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(lines[i].starts_with(c.lines[i])) << lines[i] << "\n  expected: " << c.lines[i];
  }
}

// A text of 160 MB is checked in the memory of any file, at about the speed of reading it, and
// the value shown is cut and marked so. Under a limit of the address space that the text alone
// would overrun.
TEST(CheckCommand, AHugeTextIsCheckedInBoundedMemory) {
#ifdef _WIN32
  GTEST_SKIP() << "the limit is set by a POSIX shell";
#else
  const TempDir dir;
  const std::string document = Golden("variant2.xml");
  const std::size_t at = document.find("<K_3>FV/2/01/2024</K_3>");
  // substr() throws when it is given npos, so the position is settled before it is used.
  ASSERT_NE(at, std::string::npos);
  {
    // The inner block closes the file before the program is started; otherwise its end might still
    // sit in the stream's buffer.
    std::ofstream out(dir / "plik.xml", std::ios::binary);
    out << document.substr(0, at) << "<K_3>";
    // The text is written as 160 blocks of 1 MiB, so the test never holds it whole either.
    const std::string block(1 << 20, 'A');
    for (int i = 0; i < 160; ++i) out << block;
    // Searching from `at` finds the closing tag of the element being replaced, not that of row 1.
    // The original value is dropped and everything from that tag on is kept.
    out << document.substr(document.find("</K_3>", at));
  }
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // A sanitizer's shadow memory alone needs more address space than the bound: the build is
  // checked for what it finds, the bound by the plain builds.
  const std::string limit;
  const auto within = std::chrono::seconds(300);
#else
  // The shell counts in KiB: 196608 is 192 MiB of address space, of which a text of 160 MiB held
  // whole would leave 32 MiB for the program, its libraries and every other buffer. Because of the
  // "&&", the program does not start if the limit can't be set.
  const std::string limit = "ulimit -v 196608 && ";
  const auto within = std::chrono::seconds(60);
#endif
  // The first argument after the command string becomes $0, so the program's path needs no quoting
  // inside the command. `exec` replaces the shell with the program, which keeps the limit and is
  // itself the process waited for.
  const testing_support::StartedProgram started = testing_support::StartProgram(
      "/bin/sh", {"-c", limit + "exec \"$0\" --check plik.xml", LEDGERIX_BINARY}, dir.path());
  const RunResult result = testing_support::WaitProgramWithin(started, within);
  // Checked before the exit code, which says nothing about the verdict if the program was stopped
  // for time.
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 1) << result.standardOutput << result.standardError;
  const std::vector<std::string> lines = Lines(result.standardOutput);
  // The message is cut to 1000 characters, as a failure here may mean that the huge value was
  // printed in full.
  ASSERT_EQ(lines.size(), 2u) << result.standardOutput.substr(0, 1000);
  // The schema message is compared up to " The value", leaving its remaining wording open. What
  // comes before must match exactly: 200 characters of the value, then the ellipsis inside the
  // quotes as the mark of the cut.
  EXPECT_EQ(lines[0].substr(0, lines[0].find(" The value")),
            "Wiersz K_1 2, linia 65: K_3 = \"" + std::string(200, 'A') +
                "…\": niezgodność ze schematem: Element 'K_3': [facet 'maxLength']");
  EXPECT_TRUE(lines[1].starts_with("Wynik: JPK_PKPIR (2): 1 niezgodność")) << lines[1];
#endif
}

// The documents the demo's ledgers give, of every variant, are found clean.
TEST(CheckCommand, ExportedDocumentsOfEveryVariantAreClean) {
  // Variant 3 appears twice because a company's ledger is a case of its own there, asked for with
  // --company.
  const struct Case {
    const char* variant;
    bool company;
  } cases[] = {{"1", false}, {"2", false}, {"3", false}, {"3", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variant) + (c.company ? " company" : ""));
    const TempDir dir;
    dir.MakeDir("logs");
    std::vector<std::string> args = {"ledger",     "--variant", c.variant,   "--rows", "40",
                                     "--standard", "2",         "--deleted", "3",      "--varied"};
    if (c.company) args.push_back("--company");
    // An ASSERT, like those on the export below: each step reads what the one before it wrote, so
    // going on after a failure would only report missing files.
    ASSERT_EQ(RunProgram(LEDGERIX_MKLEDGER, args, dir.path()).exitCode, 0);
    // A copy of the converter, so that the export's run log stays in the test's directory.
    const fs::path exe = testing_support::InstallConverter(dir.path());
    const RunResult run =
        RunProgram(exe, {(dir / "ledger").string(), "2", "demo", "out"}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
    const fs::path xml = dir / "out" / "demo" / "JPKKP_demo_001.xml";
    ASSERT_TRUE(fs::exists(xml));
    const RunResult result = Check(dir, xml.string());
    EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
    // A clean document gives the verdict and nothing else, so a single line means that no finding
    // was printed.
    EXPECT_EQ(Lines(result.standardOutput).size(), 1u) << result.standardOutput;
  }
}

}  // namespace
}  // namespace ledgerix
