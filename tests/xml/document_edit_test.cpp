// A loaded document changed through the writing calls and saved again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/error.h"
#include "base/unicode.h"
#include "testing/temp_dir.h"
#include "xml/document.h"

namespace ledgerix {
namespace {

using ::testing::ElementsAre;
using testing_support::ReadFile;
using testing_support::TempDir;

// Start of the expected bytes of a saved document. The loaded text may differ: a declaration
// without an encoding, ended by a bare LF, is still saved as this one.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Where a later addition goes into the document that Stream writes.
enum class Addition { None, AtEndOfSection, NewSection, UnderSecondRow, UnderEmptyElement };

// A document in one streaming pass, with the addition in its place.
void Stream(TXML& xml, Addition addition) {
  // Attributes come as name^value pairs split by a bar. The root declares the prefix etd here, so
  // the fields named etd:... further down need no declaration of their own.
  xml.AddNode(u"JPK", u"xmlns^http://example.com/jpk|xmlns:etd^http://example.com/etd");
  xml.AddNode(u"Naglowek", u"");
  xml.AddField(u"KodFormularza", u"JPK_PKPIR", u"kodSystemowy^JPK_PKPIR (2)|wersjaSchemy^1-0");
  xml.AddField(u"Pusty", u"", u"typ^G");
  // Written before ParentNode closes Naglowek, hence its last child, which is where AddField puts
  // it in the loaded document.
  if (addition == Addition::AtEndOfSection) xml.AddField(u"etd:Kod", u"ł", u"");
  xml.ParentNode();
  for (const char16_t* k1 : {u"1", u"2"}) {
    xml.AddNode(u"Wiersz", u"typ^G");
    xml.AddField(u"K_1", k1, u"");
    // The rows differ only in K_1, so its first character tells them apart; comparing k1 itself
    // with a literal would compare pointers.
    if (addition == Addition::UnderSecondRow && k1[0] == u'2') {
      xml.AddField(u"K_2", u"a & <b> \"c\"", u"");
    }
    xml.ParentNode();
  }
  xml.AddNode(u"Puste", u"");
  // Without this addition Puste is closed with nothing in it, the element that the matching edit
  // later enters and fills.
  if (addition == Addition::UnderEmptyElement) xml.AddField(u"X", u"1", u"a^&\"<");
  xml.ParentNode();
  // Puste is closed by now, so the section becomes the last child of JPK, the place an addition to
  // the loaded root takes.
  if (addition == Addition::NewSection) {
    xml.AddNode(u"Podmiot1", u"rola^Podatnik");
    xml.AddField(u"etd:NIP", u"1234563218", u"");
    xml.ParentNode();
  }
}

class XmlEdit : public ::testing::Test {
 protected:
  // The objects of a test share one directory and one LEDGERIX.rap, so the directory listings
  // expected below name that file too.
  TXML Document(std::u16string_view file = u"doc.xml") {
    return TXML(file, dir.text(), u"1.0", u"UTF-8", dir.text() + u"LEDGERIX.rap");
  }
  // Saves what `write` writes in one streaming pass as `file` and gives the bytes.
  std::string Streamed(const std::function<void(TXML&)>& write, const std::string& file) {
    {
      // The inner scope destroys the writer before the file is read back, so the bytes are those
      // left once the object is gone.
      TXML xml = Document(Utf8ToUtf16(file));
      write(xml);
      // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function
      // returning a string does not allow.
      EXPECT_TRUE(xml.Zapisz());
    }
    return ReadFile(dir / file);
  }

  // GoogleTest builds a new fixture for each test, so files of one test are not seen by another.
  TempDir dir;
};

// Each case puts the plain document back, streams the wanted result under another name, then
// loads, edits and saves doc.xml. Comparing bytes means that a different indent, a different
// escape or a repeated namespace declaration fails the case.
TEST_F(XmlEdit, AnAdditionToALoadedDocumentGivesTheBytesOfOneStreamingPass) {
  struct Case {
    const char* name;
    Addition addition;
    // Loading leaves no node open, so an edit first enters the root with ChildNode; adding
    // straight away would be an attempt at a second root.
    std::function<void(TXML&)> edit;  // on the loaded document, nothing open
  };
  const Case cases[] = {
      {"leaf with a prefix the root declares, at the end of a section", Addition::AtEndOfSection,
       [](TXML& xml) {
         // A failing ASSERT inside a lambda leaves only the lambda. The test goes on to save and
         // compare, and the comparison then fails as well.
         ASSERT_TRUE(xml.ChildNode(u"JPK"));
         ASSERT_TRUE(xml.ChildNode(u"Naglowek"));
         xml.AddField(u"etd:Kod", u"ł", u"");
       }},
      {"element with children at the end of the root", Addition::NewSection,
       [](TXML& xml) {
         ASSERT_TRUE(xml.ChildNode(u"JPK"));
         xml.AddNode(u"Podmiot1", u"rola^Podatnik");
         xml.AddField(u"etd:NIP", u"1234563218", u"");
         xml.ParentNode();
       }},
      {"leaf under the second of two rows, escaped text", Addition::UnderSecondRow,
       [](TXML& xml) {
         ASSERT_TRUE(xml.ChildNode(u"JPK"));
         ASSERT_TRUE(xml.ChildNode(u"Wiersz"));
         // ChildNode stops at the first Wiersz, the one with K_1 of 1; this step moves on to the
         // one with 2.
         ASSERT_TRUE(xml.NextNode(u"Wiersz"));
         xml.AddField(u"K_2", u"a & <b> \"c\"", u"");
       }},
      {"leaf under an empty element, escaped attribute", Addition::UnderEmptyElement,
       [](TXML& xml) {
         ASSERT_TRUE(xml.ChildNode(u"JPK"));
         ASSERT_TRUE(xml.ChildNode(u"Puste"));
         xml.AddField(u"X", u"1", u"a^&\"<");
       }},
  };
  const std::string plain = Streamed([](TXML& xml) { Stream(xml, Addition::None); }, "doc.xml");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case saved its edit over doc.xml, so the plain bytes are put back before each
    // load.
    dir.WriteFile("doc.xml", plain);
    const std::string expected =
        Streamed([&](TXML& xml) { Stream(xml, c.addition); }, "expected.xml");
    {
      TXML xml = Document();
      ASSERT_TRUE(xml.Odczyt());
      c.edit(xml);
      ASSERT_TRUE(xml.Zapisz());
    }
    EXPECT_EQ(ReadFile(dir / "doc.xml"), expected);
  }
}

// Reading and writing share one stack of open nodes: what ChildNode, NextNode and ParentNode leave
// current is the parent of the next addition.
TEST_F(XmlEdit, TheWritingCallsFollowTheReadingPosition) {
  dir.WriteFile("doc.xml", std::string(kDeclaration) + "<R><W>1</W><W>2</W></R>\r\n");
  TXML xml = Document();
  ASSERT_TRUE(xml.Odczyt());
  ASSERT_TRUE(xml.ChildNode(u"R"));
  ASSERT_TRUE(xml.ChildNode(u"W"));
  ASSERT_TRUE(xml.NextNode(u"W"));
  // The second W was current. Leaving it makes R current again, so N is added beside the W
  // elements and not inside the second one.
  xml.ParentNode();
  xml.AddNode(u"N", u"");  // entered like a child found by ChildNode
  xml.AddField(u"L", u"x", u"");
  // Counts the children of N, not those of R: the added element is current until ParentNode.
  EXPECT_EQ(xml.NodeCount(u""), 1);
  xml.ParentNode();
  EXPECT_EQ(xml.NodeCount(u"W"), 2);
  ASSERT_TRUE(xml.ChildNode(u"W"));
  // The search runs forward from the first W and passes the second to reach N.
  ASSERT_TRUE(xml.NextNode(u"N"));  // the new element is R's last child
  std::u16string value;
  EXPECT_TRUE(xml.WartPola(u"L", value, true));
  EXPECT_EQ(value, u"x");
  ASSERT_TRUE(xml.Zapisz());  // N stays open: nothing needs closing
  // The source had its elements on one line; saving lays them out with two spaces a level and
  // CRLF.
  EXPECT_EQ(ReadFile(dir / "doc.xml"), std::string(kDeclaration) +
                                           "<R>\r\n  <W>1</W>\r\n  <W>2</W>\r\n"
                                           "  <N>\r\n    <L>x</L>\r\n  </N>\r\n</R>\r\n");
}

// The content survives while its spelling may change: CDATA becomes escaped text and an empty pair
// of tags becomes a single one. The line feed in the attribute and the carriage return in the text
// must stay character references, as a parser would turn bare ones into a space and a line feed.
// Mixed content gets no indent, since that would add text to it.
TEST_F(XmlEdit, NodesTheWriterDoesNotMakeKeepTheirContent) {
  dir.WriteFile("doc.xml",
                "<?xml version=\"1.0\"?>\n<!-- top -->\n<root a=\"1&#10;2\">\n"
                "  <item>first &amp; \"q\" &#13;</item>\n  <?pi data?>\n"
                "  <mixed>t <b/> u<![CDATA[<c>]]></mixed>\n"
                "  <cdata><![CDATA[a<b]]></cdata>\n  <empty></empty>\n</root>\n");
  TXML xml = Document();
  ASSERT_TRUE(xml.Odczyt());
  ASSERT_TRUE(xml.Zapisz());
  EXPECT_EQ(ReadFile(dir / "doc.xml"), std::string(kDeclaration) +
                                           "<!-- top -->\r\n"
                                           "<root a=\"1&#10;2\">\r\n"
                                           "  <item>first &amp; \"q\" &#13;</item>\r\n"
                                           "  <?pi data?>\r\n"
                                           "  <mixed>t <b/> u&lt;c&gt;</mixed>\r\n"
                                           "  <cdata>a&lt;b</cdata>\r\n"
                                           "  <empty/>\r\n"
                                           "</root>\r\n");
}

TEST_F(XmlEdit, UstawNazweSavesALoadedDocumentUnderTheNewName) {
  const std::string original = Streamed([](TXML& xml) { Stream(xml, Addition::None); }, "doc.xml");
  {
    TXML xml = Document();
    ASSERT_TRUE(xml.Odczyt());
    // Renamed after Odczyt, so the document is read from doc.xml and only the save goes to
    // kopia.xml.
    xml.UstawNazwe(u"kopia.xml");
    ASSERT_TRUE(xml.Zapisz());
  }
  EXPECT_EQ(ReadFile(dir / "kopia.xml"), original);
  EXPECT_EQ(ReadFile(dir / "doc.xml"), original);
  // The list holds just the path of the copy, although another object had saved doc.xml with the
  // same list before.
  EXPECT_EQ(ReadFile(dir / "LEDGERIX.rap"), Utf16ToUtf8(dir.text()) + "kopia.xml\r\n");
  EXPECT_THAT(dir.Names(), ElementsAre("LEDGERIX.rap", "doc.xml", "kopia.xml"));
}

// Each case runs the same calls twice, the second time with a failing Odczyt in between. Equal
// bytes show that neither the document nor the open node was lost.
TEST_F(XmlEdit, OdczytOfAMissingFileChangesNothing) {
  dir.WriteFile("loaded.xml", std::string(kDeclaration) + "<R>\r\n  <A/>\r\n</R>\r\n");
  struct Case {
    const char* name;
    std::function<void(TXML&)> before;  // what the object did before the failed Odczyt
    std::function<void(TXML&)> after;
  };
  const Case cases[] = {
      {"new", [](TXML&) {}, [](TXML& xml) { xml.AddNode(u"R", u""); }},
      {"writing",
       [](TXML& xml) {
         xml.AddNode(u"R", u"");
         xml.AddField(u"A", u"1", u"");
       },
       [](TXML& xml) { xml.AddField(u"B", u"2", u""); }},
      {"loaded and walked",
       [](TXML& xml) {
         xml.UstawNazwe(u"loaded.xml");
         ASSERT_TRUE(xml.Odczyt());
         ASSERT_TRUE(xml.ChildNode(u"R"));
         ASSERT_TRUE(xml.ChildNode(u"A"));
         // From here the name points at a file that is absent, so the next Odczyt fails and the
         // save writes doc.xml, leaving loaded.xml as it was.
         xml.UstawNazwe(u"doc.xml");
       },
       [](TXML& xml) { xml.AddField(u"B", u"2", u""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = Streamed(
        [&](TXML& xml) {
          c.before(xml);
          c.after(xml);
        },
        "doc.xml");
    // The first run has just saved doc.xml; left there, it would make the Odczyt of the second run
    // succeed.
    std::filesystem::remove(dir / "doc.xml");
    const std::string result = Streamed(
        [&](TXML& xml) {
          c.before(xml);
          // In the writing case too: the document in progress does not bear its final name before
          // Zapisz.
          EXPECT_FALSE(xml.Odczyt());  // doc.xml is not there
          c.after(xml);
        },
        "doc.xml");
    EXPECT_EQ(result, expected);
    std::filesystem::remove(dir / "doc.xml");
  }
  EXPECT_THAT(dir.Names(), ElementsAre("LEDGERIX.rap", "loaded.xml"));
}

TEST_F(XmlEdit, OdczytGivesUpTheDocumentBeingWritten) {
  const std::string saved = Streamed([](TXML& xml) { Stream(xml, Addition::None); }, "doc.xml");
  TXML xml = Document();
  xml.AddNode(u"Inny", u"");
  xml.AddField(u"A", u"1", u"");
  // The document being written waits beside the saved one, unnamed or under a temporary name.
  EXPECT_THAT(testing_support::WithoutTemporaryNames(dir.Names()),
              ElementsAre("LEDGERIX.rap", "doc.xml"));
  ASSERT_TRUE(xml.Odczyt());
  // Loading drops the unfinished output together with its temporary file, leaving the list and the
  // saved document.
  EXPECT_THAT(dir.Names(), ElementsAre("LEDGERIX.rap", "doc.xml"));
  // JPK comes from the file; the root Inny that was being written is gone.
  ASSERT_TRUE(xml.ChildNode(u"JPK"));
  ASSERT_TRUE(xml.Zapisz());
  EXPECT_EQ(ReadFile(dir / "doc.xml"), saved);

  // After a streaming save the object loads what it wrote.
  TXML again = Document(u"again.xml");
  again.AddNode(u"R", u"");
  ASSERT_TRUE(again.Zapisz());
  ASSERT_TRUE(again.Odczyt());
  ASSERT_TRUE(again.ChildNode(u"R"));
  // A field with neither value nor attributes is written as an empty tag, and R, saved empty
  // before, now gets it as a child.
  again.AddField(u"A", u"", u"");
  ASSERT_TRUE(again.Zapisz());
  EXPECT_EQ(ReadFile(dir / "again.xml"), std::string(kDeclaration) + "<R>\r\n  <A/>\r\n</R>\r\n");
}

// The same faulty AddField goes to a streaming and to a loaded document, and the two messages must
// match.
TEST_F(XmlEdit, ALoadedDocumentRaisesTheErrorsOfTheStreamingWriter) {
  struct Case {
    std::u16string name, value, attributes;
  };
  // In order: a name starting with a digit, an attribute without its value sign, an undeclared
  // prefix on the element and on an attribute, a prefix bound to an empty namespace, a control
  // character in the value and in an attribute, and a lone surrogate.
  const Case cases[] = {
      {u"1a", u"", u""},        {u"a", u"", u"b"},        {u"p:a", u"", u""},
      {u"a", u"", u"p:b^1"},    {u"a", u"", u"xmlns:q^"}, {u"a", u"\u0001", u""},
      {u"a", u"", u"b^\u0002"}, {u"a", u"\xD800", u""},
  };
  dir.WriteFile("loaded.xml", std::string(kDeclaration) + "<R/>\r\n");
  auto message = [](TXML& xml, const Case& c) {
    try {
      xml.AddField(c.name, c.value, c.attributes);
    } catch (const Error& e) {
      return e.message();
    }
    return std::u16string(u"no error");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.name + u" " + c.attributes));
    TXML streaming = Document();
    streaming.AddNode(u"R", u"");
    TXML loaded = Document(u"loaded.xml");
    // The file still holds an empty R for each case, as the Zapisz of the case before throws.
    ASSERT_TRUE(loaded.Odczyt());
    ASSERT_TRUE(loaded.ChildNode(u"R"));
    const std::u16string expected = message(streaming, c);
    // Without this check two calls that both raise nothing would compare equal and pass.
    EXPECT_NE(expected, u"no error");
    EXPECT_EQ(message(loaded, c), expected);
    EXPECT_EQ(loaded.NodeCount(u""), 0);   // nothing was added
    // One failed addition bars the whole document from being saved, even though its tree was left
    // unchanged.
    EXPECT_THROW(loaded.Zapisz(), Error);  // incomplete, as a streamed document
  }
  TXML loaded = Document(u"loaded.xml");
  ASSERT_TRUE(loaded.Odczyt());
  // Nothing is open after loading, so AddNode works at document level, where R already is the
  // root.
  EXPECT_THROW(loaded.AddNode(u"Drugi", u""), Error);  // one root only
}

}  // namespace
}  // namespace ledgerix
