/*
 * Feeds documents to a DocumentScan in pieces of chosen sizes and compares the events it reports,
 * or the place and words of its fault, with expected ones. Transcript turns the events into lines
 * of text, and Scan drives Write, Finish and fault in the order they need. The tests cover pieces
 * cut at awkward places, documents that are not well formed, entities that must be neither
 * expanded nor fetched, and limits on depth and on the size of a text piece.
 */
#include "xml/document_scan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using testing_support::TempDir;

// The events as lines: "<name {namespace} @line", "@name=value", "'text'" (the pieces of one text
// joined; a text of white space alone left out), ">" for an end.
class Transcript : public ScanEvents {
 public:
  void StartElement(std::string_view localName, std::string_view nameSpace,
                    std::int64_t line) override {
    // A text ends only where an element starts or ends. Flushing here and in EndElement joins the
    // pieces between, however the input was cut.
    FlushText();
    std::string entry = "<";
    entry.append(localName);
    entry += " {";
    entry.append(nameSpace);
    entry += "} @";
    entry += std::to_string(line);
    lines.push_back(entry);
  }
  void Attribute(std::string_view localName, std::string_view value) override {
    std::string entry = "@";
    entry.append(localName);
    entry += '=';
    entry.append(value);
    lines.push_back(entry);
  }
  void Text(std::string_view text) override {
    text_.append(text);
    textBytes += text.size();
    // Measured per call, before joining, to show how large a single delivered piece gets.
    longestPiece = std::max(longestPiece, text.size());
  }
  void EndElement() override {
    FlushText();
    lines.push_back(">");
  }
  void FlushText() {
    // Drops the indentation between elements, yet a text with anything else in it keeps its outer
    // blanks, as in ' x  y '.
    if (text_.find_first_not_of(" \t\r\n") != std::string::npos) {
      std::string entry = "'";
      entry += text_;
      entry += '\'';
      lines.push_back(entry);
    }
    // Cleared even when nothing was listed, or the blanks would lead the next text.
    text_.clear();
  }

  std::vector<std::string> lines;
  std::size_t textBytes = 0;
  std::size_t longestPiece = 0;

 private:
  std::string text_;
};

struct Outcome {
  bool wellFormed = false;
  // Filled in only when wellFormed is false.
  ScanFault fault;
  std::vector<std::string> lines;
};

// Feeds the document in pieces of `step` bytes (0: whole), then ends it.
Outcome Scan(std::string_view document, std::size_t step = 0) {
  Transcript events;
  DocumentScan scan(events);
  Outcome outcome;
  outcome.wellFormed = true;
  // An empty document with step 0 gives a size of 0, but the loop then never starts, so it cannot
  // spin.
  const std::size_t size = step == 0 ? document.size() : step;
  for (std::size_t at = 0; outcome.wellFormed && at < document.size(); at += size) {
    outcome.wellFormed = scan.Write(document.substr(at, size));
  }
  // Some faults show only at the end, such as an empty document or one cut short. After a failed
  // Write this call is left out.
  if (outcome.wellFormed) outcome.wellFormed = scan.Finish();
  if (!outcome.wellFormed) outcome.fault = scan.fault();
  // Lists a text that no tag followed, as in a document cut short inside it.
  events.FlushText();
  outcome.lines = events.lines;
  return outcome;
}

struct EventCase {
  const char* name;
  std::string document;
  std::vector<std::string> events;
};

const std::vector<EventCase>& EventCases() {
  static const std::vector<EventCase> cases = {
      {"namespaces and lines",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<r xmlns=\"urn:a\" xmlns:p=\"urn:b\" v=\"1 &amp; 2\">\n"
       "  <p:c p:x=\"&#x142;\" y=''>tekst &lt;b&gt;</p:c>\n"
       "  <d/>\n"
       "  <e xmlns=\"\">x</e>\n"
       "</r>\n",
       {"<r {urn:a} @2", "@v=1 & 2", "<c {urn:b} @3", "@x=ł", "@y=", "'tekst <b>'", ">",
        "<d {urn:a} @4", ">", "<e {} @5", "'x'", ">", ">"}},
      {"text around CDATA, comments and instructions is one text",
       "<a>x<![CDATA[<y> & ]]><!-- c -->z<?pi data?>&#65;</a>",
       {"<a {} @1", "'x<y> & zA'", ">"}},
      {"white space inside a text is kept", "<a> x  y </a>", {"<a {} @1", "' x  y '", ">"}},
      {"line ends of every kind count lines",
       "<a>\r\n<b/>\r\n<c/>\n\n<d/></a>",
       {"<a {} @1", "<b {} @2", ">", "<c {} @3", ">", "<d {} @5", ">", ">"}},
      {"a byte order mark and Polish names",
       "\xEF\xBB\xBF<zażółć gęślą=\"jaźń\">Łódź</zażółć>",
       {"<zażółć {} @1", "@gęślą=jaźń", "'Łódź'", ">"}},
      {"an element begins where its start tag does; values are normalised",
       "<r>\n<a\n v=\"x\ty\nz&#10;&#38;&amp;#38;\"\n w=\"&lt;\"/>\n<b/></r>",
       {"<r {} @1", "<a {} @2", "@v=x y z\n&&#38;", "@w=<", ">", "<b {} @6", ">", ">"}},
      {"a declared entity reports nothing, neither in text nor expanded in a value",
       "<!DOCTYPE a [<!ENTITY e \"EXPANDED\">]>\n<a v=\"1&e;2\">x&e;y</a>",
       {"<a {} @2", "@v=12", "'xy'", ">"}},
      {"an unbound prefix is no fault: the element has no namespace",
       "<p:a q:v=\"1\"/>",
       {"<a {} @1", "@v=1", ">"}},
      {"an unread parameter entity leaves the entities it might declare unknown, not missing",
       "<!DOCTYPE a [<!ENTITY % p \"<!ENTITY q 'Q'>\"> %p;]><a>&q;</a>",
       {"<a {} @1", ">"}},
  };
  return cases;
}

TEST(DocumentScan, ReportsTheSameEventsWhateverThePieces) {
  for (const EventCase& c : EventCases()) {
    // One byte at a time splits each tag, name and reference; seven puts the cuts at shifting
    // places; 0 sends the document whole.
    for (std::size_t step : {std::size_t{1}, std::size_t{7}, std::size_t{0}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(step));
      const Outcome outcome = Scan(c.document, step);
      EXPECT_TRUE(outcome.wellFormed) << Utf16ToUtf8(outcome.fault.message);
      EXPECT_THAT(outcome.lines, ElementsAreArray(c.events));
    }
  }
}

TEST(DocumentScan, ACharacterSplitAcrossPiecesArrivesWhole) {
  // Holds characters of two, three and four bytes in UTF-8, in a name, a value and a text.
  const std::string document = "<ą b=\"ę€𝄞\">zażółć 𝄞 gęślą</ą>";
  const std::vector<std::string> whole = Scan(document).lines;
  ASSERT_THAT(whole, ElementsAreArray({"<ą {} @1", "@b=ę€𝄞", "'zażółć 𝄞 gęślą'", ">"}));
  // Cuts at each byte offset in turn, including those inside a character; neither piece is ever
  // empty.
  for (std::size_t cut = 1; cut < document.size(); ++cut) {
    SCOPED_TRACE("cut at byte " + std::to_string(cut));
    Transcript events;
    DocumentScan scan(events);
    ASSERT_TRUE(scan.Write(std::string_view(document).substr(0, cut)));
    ASSERT_TRUE(scan.Write(std::string_view(document).substr(cut)));
    ASSERT_TRUE(scan.Finish());
    events.FlushText();
    EXPECT_EQ(events.lines, whole);
  }
}

struct FaultCase {
  const char* name;
  std::string document;
  std::int64_t line;
  std::int64_t column;
  const char* words;
};

TEST(DocumentScan, FindsWhereADocumentIsNotWellFormed) {
  // Lines and columns count from 1, and the column is where reading stopped: the mismatched tag
  // fills columns 1 to 7 of its line and is reported at 8. The binary case passes its length of 8,
  // since a plain literal would end at the first zero byte.
  const FaultCase cases[] = {
      {"not XML at all", "%PDF-1.4\n<a/>", 1, 1, "not an XML document"},
      {"binary bytes", std::string("PK\x03\x04\x14\x00\x00\x00", 8), 1, 1, "not an XML document"},
      {"empty", "", 1, 1, "Document is empty"},
      {"white space alone", " \n ", 1, 1, "Document is empty"},
      {"a declaration alone", "<?xml version=\"1.0\"?>\n", 2, 1, "before its root element"},
      {"cut short in a text", "<a>\n<b>x</b>\n<c>te", 3, 6, "cut short"},
      {"cut short in a tag", "<a>\n<b>x</b>\n<c", 3, 3, "Start Tag"},
      {"mismatched tag", "<a>\n<b></c>\n</a>", 2, 8,
       "Opening and ending tag mismatch: b line 2 and c"},
      {"two roots", "<a/>\n<b/>", 2, 1, "Extra content at the end of the document"},
      {"an undeclared entity", "<a>\n&x;</a>", 2, 4, "Entity 'x' not defined"},
  };
  for (const FaultCase& c : cases) {
    // The position must count from the start of the document and not of the piece, so both ways of
    // feeding have to agree.
    for (std::size_t step : {std::size_t{1}, std::size_t{0}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(step));
      const Outcome outcome = Scan(c.document, step);
      // Fatal, because the fault compared below has a meaning only after a failure.
      ASSERT_FALSE(outcome.wellFormed);
      EXPECT_EQ(outcome.fault.line, c.line);
      EXPECT_EQ(outcome.fault.column, c.column);
      const std::string words = Utf16ToUtf8(outcome.fault.message);
      EXPECT_THAT(words, HasSubstr(c.words));
      EXPECT_NE(words.back(), '\n');
    }
  }
}

TEST(DocumentScan, StaysFaultedOnceAFaultIsFound) {
  Transcript events;
  DocumentScan scan(events);
  EXPECT_FALSE(scan.Write("<a>\n</b>"));
  const ScanFault first = scan.fault();
  // A new start tag after the fault is refused and adds no event; the transcript still ends with
  // the a element.
  EXPECT_FALSE(scan.Write("<c>"));
  EXPECT_FALSE(scan.Finish());
  EXPECT_EQ(scan.fault().line, first.line);
  EXPECT_EQ(scan.fault().message, first.message);
  EXPECT_THAT(events.lines, ElementsAreArray({"<a {} @1"}));
}

// Entities nested ten deep, ten references each: 10^9 copies once expanded.
std::string Laughs() {
  std::string document = "<!DOCTYPE a [\n<!ENTITY l0 \"lol\">\n";
  // Each level refers ten times to the one below, so l1 stands for 10 copies of the text and l9
  // for 10^9, about 3 GB from a few hundred bytes of declarations.
  for (int level = 1; level <= 9; ++level) {
    document += "<!ENTITY l";
    document += std::to_string(level);
    document += " \"";
    for (int i = 0; i < 10; ++i) {
      document += "&l";
      document += std::to_string(level - 1);
      document += ';';
    }
    document += "\">\n";
  }
  document += "]>\n<a v=\"&l9;\">";
  // The text refers to l9 a thousand times more, besides the one reference in the attribute.
  for (int i = 0; i < 1000; ++i) document += "&l9;";
  document += "</a>";
  return document;
}

TEST(DocumentScan, NeverExpandsEntities) {
  const auto start = std::chrono::steady_clock::now();
  const Outcome laughs = Scan(Laughs());
  EXPECT_TRUE(laughs.wellFormed) << Utf16ToUtf8(laughs.fault.message);
  EXPECT_THAT(laughs.lines, ElementsAreArray({"<a {} @13", "@v=", ">"}));

  // One large entity referenced many times.
  std::string blowUp = "<!DOCTYPE a [<!ENTITY big \"";
  blowUp.append(100000, 'x');
  blowUp += "\">]><a>";
  // 20000 references to 100000 bytes would make 2 GB of text if they were expanded.
  for (int i = 0; i < 20000; ++i) blowUp += "&big;";
  blowUp += "</a>";
  const Outcome repeated = Scan(blowUp, 4096);
  EXPECT_TRUE(repeated.wellFormed) << Utf16ToUtf8(repeated.fault.message);
  EXPECT_THAT(repeated.lines, ElementsAreArray({"<a {} @1", ">"}));
  // A generous limit for both documents together: expanding them would show as time even if the
  // events came out right.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

std::string FileUrl(const std::filesystem::path& path) {
  std::string url = "file://";
  const std::string generic = path.generic_string();
  if (!generic.starts_with('/')) url += '/';
  url += generic;
  return url;
}

TEST(DocumentScan, ReadsNoExternalEntityOrDocumentType) {
  TempDir dir;
  // The files really exist, so an empty result cannot come from a failed lookup: a scan that read
  // this one would report SECRET between the brackets.
  const std::string secret = FileUrl(dir.WriteFile("secret.txt", "SECRET"));
  // If this were read, a would gain the attribute loaded and the entity d would give the text D;
  // the transcripts below show neither.
  const std::string dtd =
      FileUrl(dir.WriteFile("a.dtd", "<!ATTLIST a loaded CDATA \"yes\">\n<!ENTITY d \"D\">"));
  const Outcome entity = Scan("<!DOCTYPE a [<!ENTITY s SYSTEM \"" + secret + "\">]><a>[&s;]</a>");
  EXPECT_TRUE(entity.wellFormed) << Utf16ToUtf8(entity.fault.message);
  EXPECT_THAT(entity.lines, ElementsAreArray({"<a {} @1", "'[]'", ">"}));

  const Outcome parameter =
      Scan("<!DOCTYPE a [<!ENTITY % s SYSTEM \"" + dtd + "\"> %s;]><a>&d;</a>");
  EXPECT_TRUE(parameter.wellFormed) << Utf16ToUtf8(parameter.fault.message);
  // The unread declarations might have defined d, so the reference is passed over in silence and
  // is not a fault.
  EXPECT_THAT(parameter.lines, ElementsAreArray({"<a {} @1", ">"}));

  const Outcome type = Scan("<!DOCTYPE a SYSTEM \"" + dtd + "\"><a>&d;</a>");
  EXPECT_TRUE(type.wellFormed) << Utf16ToUtf8(type.fault.message);
  // The same holds when the DOCTYPE itself names the outside file.
  EXPECT_THAT(type.lines, ElementsAreArray({"<a {} @1", ">"}));

  // In an attribute value an external entity is an error of the document, not a file to read.
  const Outcome inValue =
      Scan("<!DOCTYPE a [<!ENTITY s SYSTEM \"" + secret + "\">]><a v=\"&s;\"/>");
  EXPECT_FALSE(inValue.wellFormed);
  EXPECT_THAT(Utf16ToUtf8(inValue.fault.message), HasSubstr("external entity"));
}

TEST(DocumentScan, BoundsDepthAndPassesLongTextsInPieces) {
  std::string deep;
  // None of the elements is closed, so the depth grows with each tag and the depth limit has to
  // stop the scan.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  const Outcome tooDeep = Scan(deep, 65536);
  ASSERT_FALSE(tooDeep.wellFormed);
  EXPECT_THAT(Utf16ToUtf8(tooDeep.fault.message), HasSubstr("depth"));
  // The scan stops soon after the limit and does not report the remaining tags first.
  EXPECT_LT(tooDeep.lines.size(), 1000u);

  Transcript events;
  DocumentScan scan(events);
  ASSERT_TRUE(scan.Write("<a>"));
  // Blocks of 1 MiB, sent 24 times, form a single text of 24 MiB.
  const std::string block(1 << 20, 'x');
  for (int i = 0; i < 24; ++i) ASSERT_TRUE(scan.Write(block));
  ASSERT_TRUE(scan.Write("</a>"));
  ASSERT_TRUE(scan.Finish());
  EXPECT_EQ(events.textBytes, std::size_t{24} << 20);
  // No piece is longer than one block, so a handler need not hold the whole text at once; the sum
  // above shows that none of it is lost.
  EXPECT_LE(events.longestPiece, std::size_t{1} << 20);
}

}  // namespace
}  // namespace ledgerix
