// The schema check on documents handed over in pieces: the verdict, and where each complaint is.
#include "xml/schema_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/concurrency/thread_start.h"
#include "base/unicode.h"

namespace ledgerix {
namespace {

// The number goes into K_1 and K_3, so a test can find and change one row by its text. The day is
// 1 + k1 % 9, which stays within 1 to 9 and so needs just the one 0 before it: row 2 has
// 2024-01-03, row 9 has 2024-01-01.
std::string Row(int k1) {
  const std::string n = std::to_string(k1);
  return "  <PKPIRWiersz typ=\"G\">\r\n    <K_1>" + n + "</K_1>\r\n    <K_2>2024-01-0" +
         std::to_string(1 + k1 % 9) + "</K_2>\r\n    <K_3>FV/" + n +
         "/2024</K_3>\r\n    <K_4>Hurtownia Świętokrzyska</K_4>\r\n    <K_5>ul. Żeromskiego "
         "5</K_5>\r\n"
         "    <K_6>Sprzedaż usług</K_6>\r\n    <K_7>123.45</K_7>\r\n    <K_8>0.00</K_8>\r\n"
         "    <K_9>123.45</K_9>\r\n    <K_10>0.00</K_10>\r\n    <K_11>0.00</K_11>\r\n"
         "    <K_12>0.00</K_12>\r\n    <K_13>0.00</K_13>\r\n    <K_14>0.00</K_14>\r\n"
         "    <K_15>0.00</K_15>\r\n  </PKPIRWiersz>\r\n";
}

// A valid form-variant-1 document with that many rows, as the writer lays it out.
std::string Document(int rows) {
  std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<JPK xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:etd=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/\" "
      "xmlns:kck=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2013/05/23/eD/KodyCECHKRAJOW/\" "
      "xmlns=\"http://jpk.mf.gov.pl/wzor/2016/03/09/03096/\">\r\n"
      "  <Naglowek>\r\n"
      "    <KodFormularza kodSystemowy=\"JPK_PKPIR (1)\" "
      "wersjaSchemy=\"1-0\">JPK_PKPIR</KodFormularza>\r\n"
      "    <WariantFormularza>1</WariantFormularza>\r\n    <CelZlozenia>1</CelZlozenia>\r\n"
      "    <DataWytworzeniaJPK>2026-12-15T07:19:42</DataWytworzeniaJPK>\r\n"
      "    <DataOd>2024-01-01</DataOd>\r\n    <DataDo>2024-01-31</DataDo>\r\n"
      "    <DomyslnyKodWaluty>PLN</DomyslnyKodWaluty>\r\n    <KodUrzedu>1471</KodUrzedu>\r\n"
      "  </Naglowek>\r\n"
      "  <Podmiot1>\r\n    <IdentyfikatorPodmiotu>\r\n      <etd:NIP>1234563218</etd:NIP>\r\n"
      "      <etd:PelnaNazwa>Zakład Usług Różnych</etd:PelnaNazwa>\r\n"
      "    </IdentyfikatorPodmiotu>\r\n    <AdresPodmiotu>\r\n"
      "      <etd:KodKraju>PL</etd:KodKraju>\r\n      "
      "<etd:Wojewodztwo>mazowieckie</etd:Wojewodztwo>\r\n"
      "      <etd:Powiat>Łódź</etd:Powiat>\r\n      <etd:Gmina>Łódź</etd:Gmina>\r\n"
      "      <etd:NrDomu>12</etd:NrDomu>\r\n      <etd:Miejscowosc>Łódź</etd:Miejscowosc>\r\n"
      "      <etd:KodPocztowy>90-001</etd:KodPocztowy>\r\n      <etd:Poczta>Łódź</etd:Poczta>\r\n"
      "    </AdresPodmiotu>\r\n  </Podmiot1>\r\n"
      "  <PKPIRInfo>\r\n    <P_1>10000.00</P_1>\r\n    <P_2>2500.50</P_2>\r\n"
      "    <P_3>0.99</P_3>\r\n    <P_4>0.00</P_4>\r\n  </PKPIRInfo>\r\n";
  // K_1 counts from 1 without gaps, so it equals the row's position, and the tests can expect both
  // to be the same number.
  for (int k1 = 1; k1 <= rows; ++k1) doc += Row(k1);
  doc += "  <PKPIRCtrl>\r\n    <LiczbaWierszy>" + std::to_string(rows) +
         "</LiczbaWierszy>\r\n    <SumaPrzychodow>0.00</SumaPrzychodow>\r\n  </PKPIRCtrl>\r\n"
         "</JPK>\r\n";
  return doc;
}

// Replaces the first `from` after `after` by `to`.
std::string Replace(std::string doc, const std::string& after, const std::string& from,
                    const std::string& to) {
  // The search begins where the anchor begins, not where it ends. An empty anchor is found at 0,
  // so the whole document is searched; so it is when the anchor does not occur. With the K_1 of
  // row 2 as anchor, the later elements of row 2 are reached, but the next row start tag is that
  // of row 3.
  const std::size_t start = doc.find(after);
  const std::size_t at = doc.find(from, start == std::string::npos ? 0 : start);
  if (at == std::string::npos)
    ADD_FAILURE() << "no " << from << " after " << after;
  else
    doc.replace(at, from.size(), to);
  return doc;
}

// The piece size must not be zero, or the loop would not advance. The number kept limits the
// complaints described, not those counted, and shares of 0 rows give the check to one thread
// alone.
SchemaVerdict Check(const std::string& doc, std::size_t piece,
                    SchemaCheck::Form form = SchemaCheck::Form::Variant1, std::size_t keep = 10,
                    std::size_t shareRows = SchemaCheck::kShareRows) {
  SchemaCheck check(form, keep, shareRows);
  for (std::size_t at = 0; at < doc.size(); at += piece) {
    check.Write(std::string_view(doc).substr(at, piece));
  }
  return check.Finish();
}

TEST(SchemaCheck, ValidDocumentPassesWhateverTheSizeOfThePieces) {
  const std::string doc = Document(3);
  // Pieces of one byte part tags and the two bytes of Polish letters, so the verdict must not
  // depend on where a cut falls.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, doc.size()}) {
    SCOPED_TRACE(piece);
    const SchemaVerdict verdict = Check(doc, piece);
    EXPECT_TRUE(verdict.checked) << Utf16ToUtf8(verdict.failure);
    EXPECT_EQ(verdict.count, 0);
    EXPECT_TRUE(verdict.valid());
  }
}

// A long text is judged by the schema as it is written, though the validator is given a short
// stand-in of it: white space, runs of one character and the digits of a fraction of a second
// whatever their length, and a value too long for its type however long.
TEST(SchemaCheck, LongTextsKeepTheSchemasVerdict) {
  const std::string doc = Document(2);
  // 1 << 20 is 1,048,576 characters, sixteen times the pieces of 65,536 bytes used below, so one
  // text spans many pieces.
  const std::string mega(1 << 20, ' ');
  const std::string zeros(1 << 20, '0');
  std::string digits;
  // Neighbouring digits differ by 7 or 8 modulo 10 (the text begins 0, 7, 4, 1, 8), so there is no
  // run of one character that could be shortened.
  for (int i = 0; i < (1 << 20); ++i) digits += static_cast<char>('0' + (i * 7 + i / 10) % 10);
  const auto k3 = [&](const std::string& text) {
    return Replace(doc, "<K_1>2<", "<K_3>FV/2/2024</K_3>", "<K_3>" + text + "</K_3>");
  };
  const auto k7 = [&](const std::string& text) {
    return Replace(doc, "<K_1>2<", "<K_7>123.45</K_7>", "<K_7>" + text + "</K_7>");
  };
  // The time stamp occurs once, in the header, so no anchor is needed; the opening bracket of the
  // end tag is put back after the new text.
  const auto made = [&](const std::string& text) {
    return Replace(doc, "", "2026-12-15T07:19:42<", text + "<");
  };
  const struct Case {
    const char* name;
    std::string doc;
    std::int64_t complaints;
  } cases[] = {
      {"an amount amid white space", k7(mega + "\t\r\n123.45" + mega), 0},
      {"an amount after leading zeros", k7(zeros + "123.45"), 0},
      // The validator refuses as few as 30 zeros after the decimals.
      {"an amount with trailing zeros", k7("123.45" + zeros), 1},
      {"too many digits after leading zeros", k7(zeros + "1234567890123456789"), 1},
      {"words parted by white space, collapsed", k3("FV" + mega + "2" + mega + "2024"), 0},
      {"a text longer than its type allows", k3(digits), 1},
      {"a run of one character longer than the type allows", k3(std::string(1 << 20, 'A')), 1},
      {"a fraction of a second of any length", made("2026-12-15T07:19:42." + digits + "Z"), 0},
      {"something in a long fraction that is no digit",
       made("2026-12-15T07:19:42." + digits + "x" + digits + "Z"), 1},
      {"a long fraction with a wrong ending", made("2026-12-15T07:19:42." + digits + "+25:00"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SchemaVerdict verdict = Check(c.doc, 65536);
    ASSERT_TRUE(verdict.checked) << Utf16ToUtf8(verdict.failure);
    EXPECT_EQ(verdict.count, c.complaints);
    for (const SchemaViolation& v : verdict.details) {
      // The value shown is the text's beginning, cut and marked so.
      if (v.value && v.value->size() > 200) {
        // 200 UTF-16 units of the text and one for the ellipsis.
        EXPECT_EQ(v.value->size(), 201u);
        EXPECT_EQ(v.value->back(), u'…');
      }
    }
  }
}

TEST(SchemaCheck, LongDocumentStreamsThroughTheQueue) {
  const std::string doc = Document(20000);  // about 13 MB: many times the queue
  // Write has to wait while the queue is full, so this also shows that the checking side keeps
  // emptying it.
  const SchemaVerdict verdict = Check(doc, 4096);
  EXPECT_TRUE(verdict.valid()) << verdict.count;
}

TEST(SchemaCheck, DocumentOfTheOtherVariantIsRejected) {
  // The document's root is in the namespace of variant 1, so the schema of variant 2 does not know
  // it and the first complaint is about the root itself. The check still counts as carried out:
  // checked tells that it ran, valid that it also found nothing.
  const SchemaVerdict verdict = Check(Document(1), 4096, SchemaCheck::Form::Variant2);
  EXPECT_TRUE(verdict.checked);
  ASSERT_FALSE(verdict.details.empty());
  EXPECT_EQ(verdict.details[0].element, u"JPK");
  EXPECT_EQ(verdict.details[0].section, u"JPK");
}

// Where the first complaint of a document is expected. Outside the rows the row is 0 and k1 is
// empty. An empty value means that the element has empty text; no value means that there is none
// to show, as where a child is missing.
struct Place {
  const char* name;
  std::string doc;
  std::u16string section;
  std::int64_t row;
  std::u16string k1;
  std::u16string element;
  std::optional<std::u16string> value;
  const char* words;  // part of the validator's message
};

TEST(SchemaCheck, ComplaintsSayWhereAndWhat) {
  const std::string doc = Document(3);
  const std::string row2 = "<K_1>2</K_1>";
  // The cases differ in what is known when the complaint comes: K_1 read earlier in the row, K_1
  // itself at fault, or a value that follows the complaint. An attribute's complaint names the
  // element that carries it.
  const Place cases[] = {
      {"empty text in a row", Replace(doc, row2, "<K_3>FV/2/2024</K_3>", "<K_3/>"), u"PKPIRWiersz",
       2, u"2", u"K_3", u"", "minimum length"},
      {"date before the schema's first",
       Replace(doc, row2, "<K_2>2024-01-03</K_2>", "<K_2>1899-12-30</K_2>"), u"PKPIRWiersz", 2,
       u"2", u"K_2", u"1899-12-30", "1899-12-30"},
      {"bad row number, known only from itself", Replace(doc, "", "<K_1>3</K_1>", "<K_1>x</K_1>"),
       u"PKPIRWiersz", 3, u"x", u"K_1", u"x", "'x'"},
      {"element where none is expected, its value after the complaint",
       Replace(doc, row2, "<K_15>0.00</K_15>", "<K_15>0.00</K_15><K_16B>1.00</K_16B>"),
       u"PKPIRWiersz", 2, u"2", u"K_16B", u"1.00", "not expected"},
      {"row that lacks its last element", Replace(doc, row2, "<K_15>0.00</K_15>", ""),
       u"PKPIRWiersz", 2, u"2", u"PKPIRWiersz", std::nullopt, "Missing child element"},
      {"attribute", Replace(doc, "", "JPK_PKPIR (1)", "JPK_PKPIR (0)"), u"Naglowek", 0, u"",
       u"KodFormularza", u"JPK_PKPIR (0)", "kodSystemowy"},
      {"header value", Replace(doc, "", "<WariantFormularza>1<", "<WariantFormularza>3<"),
       u"Naglowek", 0, u"", u"WariantFormularza", u"3",
       "The value '3' is not an element of the set {'1'}"},
      {"root without rows and control",
       Replace(doc, "", doc.substr(doc.find(Row(1)), doc.find("</JPK>") - doc.find(Row(1))), ""),
       u"JPK", 0, u"", u"JPK", std::nullopt, "PKPIRWiersz"},
  };
  for (const Place& c : cases) {
    SCOPED_TRACE(c.name);
    const SchemaVerdict verdict = Check(c.doc, 100);
    EXPECT_TRUE(verdict.checked);
    // One mistake may bring more than one complaint, so the case describes just the first.
    ASSERT_GE(verdict.count, 1);
    ASSERT_FALSE(verdict.details.empty());
    const SchemaViolation& v = verdict.details[0];
    const std::string message = Utf16ToUtf8(v.message);
    EXPECT_EQ(v.section, c.section) << message;
    EXPECT_EQ(v.row, c.row) << message;
    EXPECT_EQ(v.k1, c.k1) << message;
    EXPECT_EQ(v.element, c.element) << message;
    EXPECT_EQ(v.value, c.value) << message;
    EXPECT_NE(message.find(c.words), std::string::npos) << message;
    // The braces with a namespace name, which the validator puts before element names, must be
    // gone; the braces of a value set, as in the header case, may stay.
    EXPECT_EQ(message.find("{http"), std::string::npos) << message;
  }
}

TEST(SchemaCheck, CountsEveryComplaintAndDescribesTheFirst) {
  std::string doc = Document(5);
  for (int k1 = 1; k1 <= 5; ++k1) {
    const std::string k3 = "<K_3>FV/" + std::to_string(k1) + "/2024</K_3>";
    doc = Replace(doc, "", k3, "<K_3/>");
  }
  const SchemaVerdict verdict = Check(doc, 512, SchemaCheck::Form::Variant1, 3);
  EXPECT_EQ(verdict.count, 5);
  // The number kept is 3 here: five are counted, and rows 1, 2 and 3 are described in document
  // order.
  ASSERT_EQ(verdict.details.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(verdict.details[i].row, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(verdict.details[i].k1, Utf8ToUtf16(std::to_string(i + 1)));
  }
}

TEST(SchemaCheck, DocumentCutShortIsNotValid) {
  const std::string doc = Document(7);
  // Cut in the header, in a row of either thread, and between the rows and the control section.
  for (const std::size_t cut : {doc.find("<Podmiot1>"), doc.find("<K_4>", doc.find(Row(2))),
                                doc.find("<K_9>", doc.find(Row(5))), doc.find("<PKPIRCtrl>")}) {
    // The same cuts with one thread and with shares of two rows, since the end of the input must
    // be noticed wherever it falls.
    for (const std::size_t shareRows : {std::size_t{0}, std::size_t{2}}) {
      SCOPED_TRACE(testing::Message() << "cut at " << cut << ", shares of " << shareRows);
      const SchemaVerdict verdict =
          Check(doc.substr(0, cut), 64, SchemaCheck::Form::Variant1, 10, shareRows);
      // A document that ends early gives a complaint about it, not a check that failed to run.
      EXPECT_TRUE(verdict.checked);
      EXPECT_GE(verdict.count, 1);
      EXPECT_FALSE(verdict.valid());
    }
  }
}

// What a verdict says, in one text, for comparing verdicts whole.
std::string Described(const SchemaVerdict& verdict) {
  // Built by appending: GCC 12 at -O3 warns wrongly on texts added to temporaries.
  std::string text;
  text.append(verdict.checked ? "checked" : "not checked");
  text.append(": ").append(Utf16ToUtf8(verdict.failure)).append(", ");
  text.append(std::to_string(verdict.count)).append(" complaints\n");
  for (const SchemaViolation& v : verdict.details) {
    text.append(Utf16ToUtf8(v.section)).append(" row ").append(std::to_string(v.row));
    text.append(" K_1 ").append(Utf16ToUtf8(v.k1)).append(" ").append(Utf16ToUtf8(v.element));
    // An empty text and no value are written differently, so two verdicts that differ just in that
    // do not compare equal.
    if (v.value) {
      text.append(" = \"").append(Utf16ToUtf8(*v.value)).append("\"");
    } else {
      text.append(" = none");
    }
    text.append(": ").append(Utf16ToUtf8(v.message)).append("\n");
  }
  return text;
}

// Rows checked in shares by two threads give the verdict of one thread checking them all: the
// same complaints, with the same rows, in document order, however the bytes arrive.
TEST(SchemaCheck, RowsCheckedInSharesGiveTheVerdictOfOneThread) {
  const int rows = 9;
  const std::string doc = Document(rows);
  // The whole K_1 element serves as anchor, closing tag included, so that row 1 is not taken for
  // row 10.
  const auto row = [](int k1) { return "<K_1>" + std::to_string(k1) + "</K_1>"; };
  // Empties K_3 in the rows listed, which gives one complaint for each.
  const auto emptyK3 = [&](std::string d, std::initializer_list<int> k1s) {
    for (const int k1 : k1s) {
      d = Replace(d, row(k1), "<K_3>FV/" + std::to_string(k1) + "/2024</K_3>", "<K_3/>");
    }
    return d;
  };
  const std::string headerBad = Replace(doc, "", "<WariantFormularza>1<", "<WariantFormularza>3<");
  // The rows' tags written as given, with `bind` added to the root's tag.
  const std::string ns = "http://jpk.mf.gov.pl/wzor/2016/03/09/03096/";
  // The start text may carry a declaration of its own. The root's binding must begin with a space
  // because it is put straight after the root's name; an empty one changes nothing there.
  const auto Prefixed = [](std::string d, const std::string& start, const std::string& end,
                           const std::string& bind) {
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>("<PKPIRWiersz", start), {"</PKPIRWiersz>", end}}) {
      for (std::size_t at = d.find(from); at != std::string::npos;
           at = d.find(from, at + to.size()))
        d.replace(at, from.size(), to);
    }
    return Replace(d, "", "<JPK ", "<JPK" + bind + " ");
  };
  // Each document is compared with its own one-thread verdict, so no expected complaints are
  // listed. The cases aim at what a splitter could misjudge: row tags inside comments,
  // instructions and CDATA, quoted markup, rows in the wrong place, and prefixes that do or do not
  // mean the row's namespace.
  const struct {
    const char* name;
    std::string doc;
  } cases[] = {
      {"valid", doc},
      {"a complaint in every row, more than are described",
       emptyK3(doc, {1, 2, 3, 4, 5, 6, 7, 8, 9})},
      {"complaints in the header, rows of both threads and the control section",
       Replace(emptyK3(headerBad, {2, 3, 8}), "<PKPIRCtrl>", "<SumaPrzychodow>0.00<",
               "<SumaPrzychodow>x<")},
      {"a row's attribute, and a row's element missing",
       Replace(Replace(doc, row(3), "<K_15>0.00</K_15>", ""), "", "typ=\"G\">\r\n    <K_1>6<",
               "typ=\"X\">\r\n    <K_1>6<")},
      {"rows where the root does not take them",
       Replace(doc, "",
               doc.substr(doc.find("  <PKPIRInfo>"),
                          doc.find("  <PKPIRWiersz") - doc.find("  <PKPIRInfo>")),
               "")},
      {"a row after the control section",
       Replace(emptyK3(doc, {4}), "", "</JPK>", Row(10) + "</JPK>")},
      {"no rows",
       Replace(doc, "", doc.substr(doc.find(Row(1)), doc.find("  <PKPIRCtrl>") - doc.find(Row(1))),
               "")},
      {"comments, an instruction, CDATA, an empty element and quoted markup between and in rows",
       Replace(Replace(Replace(emptyK3(doc, {3, 6}), row(2), "  <PKPIRWiersz",
                               "  <!-- <PKPIRWiersz> --><?pi <PKPIRWiersz?>\r\n  <PKPIRWiersz"),
                       row(4), "<K_4>Hurtownia", "<K_4><![CDATA[<PKPIRWiersz>]]>Hurtownia"),
               row(5), "<K_8>0.00</K_8>", "<K_8 x=\"/>'\" y='\">'/>")},
      {"the other variant", Replace(doc, "", "2016/03/09/03096", "2016/10/26/10262")},
      {"rows under a prefix bound on the root",
       Prefixed(emptyK3(doc, {2, 3, 8}), "<p:PKPIRWiersz", "</p:PKPIRWiersz>",
                " xmlns:p=\"" + ns + "\"")},
      {"rows under a prefix bound on each row, over another binding on the root",
       Prefixed(emptyK3(doc, {3, 4}), "<p:PKPIRWiersz xmlns:p=\"" + ns + "\"", "</p:PKPIRWiersz>",
                " xmlns:p=\"urn:inny\"")},
      {"elements of the row's name in another namespace among the rows",
       Prefixed(emptyK3(doc, {3, 6}), "<p:PKPIRWiersz", "</p:PKPIRWiersz>",
                " xmlns:p=\"urn:inny\"")},
      {"rows whose namespace name is written with a reference",
       Prefixed(emptyK3(doc, {2, 5}),
                "<q:PKPIRWiersz xmlns:q=\"" + Replace(ns, "", "/", "&#47;") + "\"",
                "</q:PKPIRWiersz>", "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference: the document whole, one thread, four complaints described. With nine faulty
    // rows the shared check must therefore choose the same first four and still count nine.
    const std::string one =
        Described(Check(c.doc, c.doc.size(), SchemaCheck::Form::Variant1, 4, 0));
    // Nine rows make nine shares of one, five of two (the last with one row) or three of three.
    for (const std::size_t shareRows : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
      for (const std::size_t piece : {std::size_t{1}, std::size_t{13}, c.doc.size()}) {
        SCOPED_TRACE(testing::Message() << "shares of " << shareRows << ", pieces of " << piece);
        EXPECT_EQ(Described(Check(c.doc, piece, SchemaCheck::Form::Variant1, 4, shareRows)), one);
      }
    }
  }
}

// Text between the rows is not lost to the check, whichever thread has the rows around it.
TEST(SchemaCheck, TextBetweenRowsIsReportedWhicheverThreadHasTheRows) {
  std::string doc = Document(6);
  // Each K_1 anchors the start tag that follows it, so the stray x stands before rows 3, 4 and 6.
  // In shares of two rows, counted from row 1, the first falls between two shares and the others
  // each inside one.
  for (const int k1 : {2, 3, 5})
    doc = Replace(doc, "<K_1>" + std::to_string(k1) + "<", "  <PKPIRWiersz", "x<PKPIRWiersz");
  for (const std::size_t shareRows : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
    SCOPED_TRACE(shareRows);
    const SchemaVerdict verdict = Check(doc, 13, SchemaCheck::Form::Variant1, 10, shareRows);
    EXPECT_EQ(verdict.count, 3);
    // The text belongs to the root, not to a row, so the root is the section named.
    for (const SchemaViolation& v : verdict.details) EXPECT_EQ(v.section, u"JPK");
  }
}

// Where the scan cannot follow the document before its rows, one thread checks it all, and the
// rows keep their numbers.
TEST(SchemaCheck, BeginningBeyondTheScanIsCheckedByOneThread) {
  const std::string doc = Replace(Document(7), "<K_1>6</K_1>", "<K_3>FV/6/2024</K_3>", "<K_3/>");
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  for (const std::string& before :
       {std::string("<!DOCTYPE JPK>\r\n"), "<!--" + std::string((1 << 20) + 10, 'x') + "-->\r\n"}) {
    SCOPED_TRACE(before.substr(0, 10));
    // The XML declaration must stay first in the document, so the text goes in after it.
    const std::string longer = Replace(doc, "", declaration, declaration + before);
    // Shares of one row are asked for, so one thread checks alone because of the beginning and not
    // because of the setting.
    const SchemaVerdict verdict = Check(longer, 4096, SchemaCheck::Form::Variant1, 10, 1);
    EXPECT_EQ(verdict.count, 1);
    ASSERT_EQ(verdict.details.size(), 1u);
    EXPECT_EQ(verdict.details[0].row, 6);
    EXPECT_EQ(verdict.details[0].k1, u"6");
  }
}

// Where no thread starts, the check does not run and says why; where only the second thread
// cannot start, the first checks the rest alone and the verdict is that of one thread.
TEST(SchemaCheck, WithoutThreadsTheCheckSaysWhyOrOneThreadChecksTheRest) {
  std::string doc = Document(6);
  // Row 2 is where the second thread would take over, and row 5 comes well after it, so a loss on
  // either side shows.
  for (const int k1 : {2, 5}) {
    const std::string n = std::to_string(k1);
    doc = Replace(doc, "<K_1>" + n + "</K_1>", "<K_3>FV/" + n + "/2024</K_3>", "<K_3/>");
  }
  {
    // Threads are refused while this object lives, here for the whole check.
    const concurrency::RefuseThreads refused;
    const SchemaVerdict verdict = Check(doc, 4096);
    EXPECT_FALSE(verdict.checked);
    EXPECT_EQ(Utf16ToUtf8(verdict.failure).rfind("The check cannot start: ", 0), 0u)
        << Utf16ToUtf8(verdict.failure);
  }
  // Made outside the refusal, so that the reference check can start its thread.
  const std::string one = Described(Check(doc, doc.size(), SchemaCheck::Form::Variant1, 10, 0));
  SchemaCheck check(SchemaCheck::Form::Variant1, 10, 1);
  const std::size_t secondRow = doc.find("<PKPIRWiersz", doc.find("<PKPIRWiersz") + 1);
  // Everything before row 2 is handed over while threads may still start, so only the second one
  // meets the refusal.
  check.Write(std::string_view(doc).substr(0, secondRow));
  {
    const concurrency::RefuseThreads refused;  // the second thread would start at row 2
    check.Write(std::string_view(doc).substr(secondRow));
  }
  EXPECT_EQ(Described(check.Finish()), one);
  // Makes sure that the verdict compared has a complaint beyond the point of refusal; two empty
  // verdicts would be equal too.
  EXPECT_NE(one.find("row 5"), std::string::npos) << one;
}

TEST(SchemaCheck, CheckGivenUpMidwayStopsAtOnce) {
  // More than the queue holds, so the writer would wait for a check that never finishes.
  const std::string doc = Document(5000);
  for (const std::size_t shareRows : {std::size_t{0}, std::size_t{16}}) {
    SchemaCheck check(SchemaCheck::Form::Variant1, 10, shareRows);
    // No Finish is called and half the document never comes, so the destructor has to end the
    // check without waiting for the rest.
    check.Write(doc.substr(0, doc.size() / 2));
    // Destroyed without Finish: returns.
  }
}

}  // namespace
}  // namespace ledgerix
