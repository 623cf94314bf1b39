/*
 * Writes small documents with TXML into a temporary directory and compares the saved files byte
 * for byte, or expects an Error. A writer is driven in one order: AddNode opens an element and
 * goes down a level, AddField and AddPlainField write a leaf at the present level, ParentNode goes
 * back up, and Zapisz closes what is still open and puts the document and its report in place.
 * Many writers sit in an inner block, so they are gone before the directory is looked at. Some
 * results are also read back through TXML or xmllint.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/error.h"
#include "base/unicode.h"
#include "testing/temp_dir.h"
#include "xml/document.h"

namespace ledgerix {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing_support::ReadFile;
using testing_support::TempDir;

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

class XmlWriter : public ::testing::Test {
 protected:
  // The document and the report go to the same directory, and writers made in one test share the
  // report's path. Joining by plain addition needs the directory text to end in a separator.
  TXML Writer(std::u16string_view file = u"doc.xml") {
    return TXML(file, dir.text(), u"1.0", u"UTF-8", dir.text() + u"LEDGERIX.rap");
  }
  std::string Saved(const std::string& name = "doc.xml") { return ReadFile(dir / name); }

  // Runs xmllint with arguments on the saved document; gives its exit code and standard output.
  int Xmllint(const std::string& arguments, std::string* output = nullptr) {
    // The arguments are left unquoted for the shell to split, so an XPath expression brings its
    // own quotes. Standard error joins the same file after standard output is redirected, so the
    // text handed back holds xmllint's messages too.
    const std::string command = "xmllint " + arguments + " '" + (dir / "doc.xml").string() +
                                "' >'" + (dir / "xmllint.out").string() + "' 2>&1";
    const int rc = std::system(command.c_str());
    if (output != nullptr) {
      *output = ReadFile(dir / "xmllint.out");
      while (!output->empty() && output->back() == '\n') output->pop_back();
    }
    std::filesystem::remove(dir / "xmllint.out");
    return rc;
  }

  TempDir dir;
};

TEST_F(XmlWriter, WritesOneElementPerLineIndentedByLevel) {
  {
    TXML xml = Writer();
    xml.AddNode(u"JPK", u"a^1");
    xml.AddNode(u"Naglowek", u"");
    xml.AddField(u"Kod", u"JPK_PKPIR", u"kodSystemowy^JPK_PKPIR (2)|wersjaSchemy^1-0");
    xml.AddField(u"Pusty", u"", u"typ^G");
    xml.AddNode(u"Wewn", u"");
    xml.AddField(u"Liść", u"zażółć gęślą jaźń", u"");
    // Closes Wewn, so BezDzieci lands beside it at level 2, four spaces in; Liść was at level 3,
    // six spaces in.
    xml.ParentNode();
    xml.AddNode(u"BezDzieci", u"x^1");
    // BezDzieci is closed without a child, so it ends as one empty element although it was opened
    // with AddNode.
    xml.ParentNode();
    xml.ParentNode();
    xml.AddField(u"Ostatni", u"1", u"");
    ASSERT_TRUE(xml.Zapisz());  // closes the root
  }
  EXPECT_EQ(Saved(),
            std::string(kDeclaration) +
                "<JPK a=\"1\">\r\n"
                "  <Naglowek>\r\n"
                "    <Kod kodSystemowy=\"JPK_PKPIR (2)\" wersjaSchemy=\"1-0\">JPK_PKPIR</Kod>\r\n"
                "    <Pusty typ=\"G\"/>\r\n"
                "    <Wewn>\r\n"
                "      <Liść>zażółć gęślą jaźń</Liść>\r\n"
                "    </Wewn>\r\n"
                "    <BezDzieci x=\"1\"/>\r\n"
                "  </Naglowek>\r\n"
                "  <Ostatni>1</Ostatni>\r\n"
                "</JPK>\r\n");
  if (testing_support::kShellToolsRun) {
    EXPECT_EQ(Xmllint("--noout"), 0);
  }
}

TEST_F(XmlWriter, EmptyRootIsOneEmptyElement) {
  TXML xml = Writer();
  xml.AddNode(u"JPK", u"");
  ASSERT_TRUE(xml.Zapisz());
  // The writer is still alive here, so the bytes must be in the file once Zapisz returns, not when
  // the writer is destroyed.
  EXPECT_EQ(Saved(), std::string(kDeclaration) + "<JPK/>\r\n");
}

TEST_F(XmlWriter, AttributeLists) {
  struct Case {
    std::u16string list;
    std::string written;
  };
  // Only the first caret parts name from value, so x^a^b gives x the value a^b. An empty piece
  // between bars is skipped, while b^ is an attribute with an empty value.
  const Case cases[] = {
      {u"a^1||b^", " a=\"1\" b=\"\""},
      {u"", ""},
      {u"|", ""},
      {u"x^a^b", " x=\"a^b\""},
      {u"a^1|", " a=\"1\""},
      // A repeated name sets the first attribute again, as setting an attribute does.
      {u"a^1|b^2|a^3", " a=\"3\" b=\"2\""},
      // An empty default namespace declaration is never written.
      {u"xmlns^|c^3", " c=\"3\""},
      {u"xml:lang^pl", " xml:lang=\"pl\""},
  };
  {
    TXML xml = Writer();
    xml.AddNode(u"R", u"");
    for (const Case& c : cases) {
      xml.AddField(u"F", u"v", c.list);
      xml.AddField(u"E", u"", c.list);
    }
    ASSERT_TRUE(xml.Zapisz());
  }
  std::string expected = std::string(kDeclaration) + "<R>\r\n";
  for (const Case& c : cases) {
    expected += "  <F" + c.written + ">v</F>\r\n";
    expected += "  <E" + c.written + "/>\r\n";
  }
  expected += "</R>\r\n";
  EXPECT_EQ(Saved(), expected);
}

TEST_F(XmlWriter, EscapesMarkupAndKeepsEveryCharacterOnReading) {
  // Holds the characters that need care: markup, quotes, tab, line feed, carriage return, the
  // sequence that ends a CDATA section, a character of two UTF-16 units and one of two UTF-8
  // bytes.
  const std::u16string text = u"a&b<c>d\"e'f\tg\nh\ri ]]> \U0001F600 ż";
  {
    TXML xml = Writer();
    xml.AddNode(u"R", u"");
    xml.AddField(u"T", text, u"v^" + text);
    ASSERT_TRUE(xml.Zapisz());
  }
  // A parser turns raw tabs and line ends in an attribute into spaces, so there they are written
  // as references. In element text only the carriage return needs one, since a parser would read
  // it as a line feed; there the greater-than sign is escaped too, as its sequence with two
  // brackets may not stand in text.
  EXPECT_EQ(Saved(), std::string(kDeclaration) +
                         "<R>\r\n  <T v=\"a&amp;b&lt;c>d&quot;e'f&#9;g&#10;h&#13;i ]]> " +
                         "\xF0\x9F\x98\x80 \xC5\xBC\">a&amp;b&lt;c&gt;d\"e'f\tg\nh&#13;i ]]&gt; "
                         "\xF0\x9F\x98\x80 \xC5\xBC</T>\r\n</R>\r\n");
  if (testing_support::kShellToolsRun) {
    EXPECT_EQ(Xmllint("--noout"), 0);
  }

  TXML reader = Writer();
  ASSERT_TRUE(reader.Odczyt());
  ASSERT_TRUE(reader.ChildNode(u"R"));
  std::u16string value, attribute;
  EXPECT_TRUE(reader.WartPola(u"T", value, true));
  EXPECT_TRUE(reader.ArgumentWezla(u"T", u"v", attribute, true));
  EXPECT_EQ(value, text);
  EXPECT_EQ(attribute, text);
}

TEST_F(XmlWriter, RootNamespaceCoversChildrenWithoutDeclarations) {
  const std::u16string jpk = u"http://example.invalid/wzor/2016/10/26/10262/";
  const std::u16string etd = u"http://example.invalid/DefinicjeTypy/";
  {
    TXML xml = Writer();
    xml.AddNode(u"JPK", u"xmlns:xsi^http://www.w3.org/2001/XMLSchema-instance|xmlns:etd^" + etd +
                            u"|xmlns^" + jpk + u"|xsi:noNamespaceSchemaLocation^s.xsd");
    xml.AddNode(u"Podmiot1", u"");
    xml.AddField(u"etd:NIP", u"1234567890", u"");
    xml.ParentNode();
    ASSERT_TRUE(xml.Zapisz());
  }
  const std::string saved = Saved();
  EXPECT_THAT(saved, HasSubstr("  <Podmiot1>\r\n    <etd:NIP>1234567890</etd:NIP>\r\n"));
  EXPECT_EQ(saved.find("xmlns=\"\""), std::string::npos);
  // The byte checks stand above this line so that they run even where xmllint is not available.
  LEDGERIX_SKIP_WITHOUT_SHELL_TOOLS();
  ASSERT_EQ(Xmllint("--noout"), 0);

  std::string uri;
  // Asks a parser which namespace it resolves, not how the tag is spelt: the unprefixed Podmiot1
  // must be in the root's default namespace, and its prefixed child in that of etd.
  ASSERT_EQ(Xmllint("--xpath 'namespace-uri(/*/*[1])'", &uri), 0);
  EXPECT_EQ(uri, Utf16ToUtf8(jpk));
  ASSERT_EQ(Xmllint("--xpath 'namespace-uri(/*/*[1]/*[1])'", &uri), 0);
  EXPECT_EQ(uri, Utf16ToUtf8(etd));
}

TEST_F(XmlWriter, NamesAreCheckedBeforeAnythingIsWritten) {
  struct Case {
    std::u16string name;
    std::u16string attributes;
  };
  // The names fail for their first character, a space, emptiness, a second colon, an undeclared
  // prefix or the reserved xmlns. The lists with the good element name E fail for the attribute's
  // name, a missing caret, or a declaration that XML namespaces forbid: a prefix bound to nothing,
  // or xmlns and xml bound anew.
  const Case bad[] = {
      {u"1a", u""},     {u"a b", u""},          {u"", u""},          {u"a:b:c", u""},
      {u"p:x", u""},    {u"xmlns:x", u""},      {u"E", u"1a^v"},     {u"E", u"^v"},
      {u"E", u"p:a^v"}, {u"E", u"bez-daszka"},  {u"E", u"xmlns:p^"}, {u"E", u"xmlns:xmlns^u"},
      {u"E", u"a b^v"}, {u"E", u"xmlns:xml^u"},
  };
  for (const Case& c : bad) {
    for (bool leaf : {false, true}) {
      TXML xml = Writer();
      xml.AddNode(u"R", u"xmlns:q^urn:q");
      if (leaf) {
        EXPECT_THROW(xml.AddField(c.name, u"v", c.attributes), Error)
            << Utf16ToUtf8(c.name) << " " << Utf16ToUtf8(c.attributes);
      } else {
        EXPECT_THROW(xml.AddNode(c.name, c.attributes), Error)
            << Utf16ToUtf8(c.name) << " " << Utf16ToUtf8(c.attributes);
      }
      // The document lacks what the caller meant to write, so it is never saved.
      EXPECT_THROW(xml.Zapisz(), Error);
    }
  }
  EXPECT_THAT(dir.Names(), IsEmpty());
}

// The writer remembers the names it has checked; a name is still told by its text, whatever
// buffer holds it and however many other names came between its uses.
// A leaf name used at one depth keeps its indented start tag: the same name deeper, shallower,
// empty, right after a start tag and with attributes still gets its own indentation and form.
TEST_F(XmlWriter, LeafNamesUsedAtSeveralDepthsKeepTheirIndentation) {
  {
    TXML xml = Writer();
    xml.AddNode(u"R", u"");
    xml.AddField(u"K", u"1", u"");
    xml.AddNode(u"A", u"");
    xml.AddField(u"K", u"2", u"");
    xml.AddNode(u"B", u"");
    // Only now is it known that B has a child, so its start tag has to be ended before this leaf's
    // own line starts.
    xml.AddField(u"K", u"", u"");
    xml.ParentNode();
    xml.AddField(u"K", u"", u"");
    xml.AddField(u"K", u"3", u"t^x");
    xml.ParentNode();
    xml.AddField(u"K", u"4", u"");
    ASSERT_TRUE(xml.Zapisz());
  }
  EXPECT_EQ(Saved(), std::string(kDeclaration) +
                         "<R>\r\n"
                         "  <K>1</K>\r\n"
                         "  <A>\r\n"
                         "    <K>2</K>\r\n"
                         "    <B>\r\n"
                         "      <K/>\r\n"
                         "    </B>\r\n"
                         "    <K/>\r\n"
                         "    <K t=\"x\">3</K>\r\n"
                         "  </A>\r\n"
                         "  <K>4</K>\r\n"
                         "</R>\r\n");
}

// A leaf given as ASCII bytes is written as AddField writes the same text: as it is when it
// needs no reference, escaped when it does, and through the prefix checks when its name has one.
TEST_F(XmlWriter, PlainLeavesGiveTheBytesOfTheSameTextAsAField) {
  // ASCII only, so widening byte by byte below gives the same text. Some go out as they are, some
  // need references, the empty one gives an empty element, and 0x7F is a control character that
  // XML allows.
  const std::string texts[] = {"1234.56", "-0.01",     "2024-01-31",  "",    "a<b&c>d",
                               "\"q\"",   "tab\there", "line\r\nend", "\x7F"};
  // Both calls save to doc.xml, the second over the first, so the first result is read before the
  // second is written.
  const auto write = [&](bool plain) {
    TXML xml = Writer();
    xml.AddNode(u"R", u"xmlns:p^urn:p");
    for (const std::string& text : texts) {
      for (const char16_t* name : {u"K", u"p:K"}) {
        if (plain) {
          xml.AddPlainField(name, text);
        } else {
          xml.AddField(name, std::u16string(text.begin(), text.end()), u"");
        }
      }
    }
    ASSERT_TRUE(xml.Zapisz());
  };
  write(false);
  const std::string expected = Saved();
  ASSERT_NE(expected.find("  <K>1234.56</K>\r\n  <p:K>1234.56</p:K>"), std::string::npos);
  write(true);
  EXPECT_EQ(Saved(), expected);
  // A prefix that no open element declares still raises.
  TXML xml = Writer();
  xml.AddNode(u"R", u"");
  EXPECT_THROW(xml.AddPlainField(u"q:K", "1.00"), Error);
}

TEST_F(XmlWriter, NamesCheckedBeforeGiveTheSameBytesAndBadOnesStillRaise) {
  std::string expected = std::string(kDeclaration) + "<R>\r\n";
  {
    TXML xml = Writer();
    xml.AddNode(u"R", u"");
    // The second round meets names already checked in the first. For i = 0 the name is E0 and the
    // leaf is empty; for i = 1 it is E1ż with the text v. The 300 names are thus ASCII and not,
    // filled and empty.
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 300; ++i) {
        std::string name = "E";
        name.append(std::to_string(i)).append(i % 2 ? "ż" : "");
        xml.AddField(Utf8ToUtf16(name), i % 3 ? u"v" : u"", u"");
        expected.append("  <").append(name);
        if (i % 3) {
          expected.append(">v</").append(name).append(">\r\n");
        } else {
          expected.append("/>\r\n");
        }
      }
      xml.AddNode(u"Wiersz", u"");
      xml.ParentNode();
      expected += "  <Wiersz/>\r\n";
    }
    ASSERT_TRUE(xml.Zapisz());
  }
  EXPECT_EQ(Saved(), expected + "</R>\r\n");

  TXML xml = Writer(u"other.xml");
  xml.AddNode(u"R", u"");
  std::u16string name = u"K_1";
  // Makes K_1 a known good name; the change below then puts 1_1 in the same buffer, which starts
  // with a digit and must be refused.
  xml.AddField(name, u"1", u"");
  name[0] = u'1';  // the same place, another text
  EXPECT_THROW(xml.AddField(name, u"1", u""), Error);
  EXPECT_THROW(xml.Zapisz(), Error);

  // An attribute list written before is checked again where its prefix is no longer declared.
  TXML scoped = Writer(u"scoped.xml");
  scoped.AddNode(u"R", u"");
  for (int i = 0; i < 2; ++i) {
    scoped.AddNode(u"S", u"xmlns:q^urn:q");
    scoped.AddField(u"E", u"1", u"a^1|q:b^2");
    scoped.AddField(u"E", u"1", u"a^1");
    scoped.ParentNode();
  }
  scoped.AddField(u"E", u"1", u"a^1");
  EXPECT_THROW(scoped.AddField(u"E", u"1", u"a^1|q:b^2"), Error);
}

// Every byte of the file reaches the copy, in order, however the writer gathers them.
TEST_F(XmlWriter, TheCopyReceivesTheBytesOfTheFile) {
  struct Copy : DocumentSink {
    void Write(std::string_view bytes) override { received += bytes; }
    std::string received;
  } copy;
  {
    TXML xml = Writer();
    xml.UstawKopie(&copy);
    xml.AddNode(u"R", u"a^1");
    for (int i = 0; i < 100; ++i) {
      xml.AddNode(u"W", u"");
      xml.AddField(u"T", std::u16string(i, u'x'), u"");
      xml.ParentNode();
    }
    xml.AddNode(u"Ostatni", u"");  // left open: the save closes it
    ASSERT_TRUE(xml.Zapisz());
  }
  const std::string saved = Saved();
  EXPECT_THAT(saved, HasSubstr("<Ostatni/>\r\n</R>\r\n"));
  EXPECT_EQ(copy.received, saved);
}

TEST_F(XmlWriter, PrefixesAreKnownWhereTheirDeclarationIsOpen) {
  TXML xml = Writer();
  xml.AddNode(u"R", u"");
  xml.AddNode(u"p:A", u"xmlns:p^urn:p");  // declared by the element itself
  xml.AddField(u"p:B", u"1", u"p:c^2");   // and by an open ancestor
  xml.ParentNode();
  EXPECT_THROW(xml.AddField(u"p:B", u"1", u""), Error);  // out of scope again
}

TEST_F(XmlWriter, CharactersXmlCannotCarryRaiseNamingTheElement) {
  // Control characters, two noncharacters, and halves of a surrogate pair on their own. The null
  // is built by count because a literal would end at it and give an empty string.
  const std::u16string bad[] = {u"a\x01",
                                u"\x0B",
                                u"x\x1F",
                                std::u16string(1, u'\xFFFE'),
                                std::u16string(1, u'\xFFFF'),
                                std::u16string(1, u'\xD800') + u"a",
                                std::u16string(1, u'\xDC00'),
                                std::u16string(1, u'\0')};
  for (const std::u16string& value : bad) {
    {
      TXML xml = Writer();
      xml.AddNode(u"R", u"");
      try {
        xml.AddField(u"Opis", value, u"");
        ADD_FAILURE() << "no error";
      } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("\"Opis\""));
      }
      try {
        // The first error has already spoilt the document, so this call is refused for that and
        // not for its own bad value.
        xml.AddField(u"Inny", u"", u"atr^" + value);
        ADD_FAILURE() << "no error";
      } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("document is incomplete"));
      }
      EXPECT_THROW(xml.Zapisz(), Error);
    }
    {
      // A fresh writer, since the message about the attribute can only come from a document that
      // has not failed yet.
      TXML xml = Writer();
      xml.AddNode(u"R", u"");
      try {
        xml.AddNode(u"Wezel", u"atr^" + value);
        ADD_FAILURE() << "no error";
      } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("\"atr\" of element \"Wezel\""));
      }
    }
    EXPECT_THAT(dir.Names(), IsEmpty());
  }
}

TEST_F(XmlWriter, NothingAppearsUnderTheNameBeforeSaving) {
  {
    TXML xml = Writer();
    xml.AddNode(u"R", u"");
    // Enough rows to leave the buffers: the document is on its way to the disk.
    for (int i = 0; i < 5000; ++i) xml.AddField(u"Wiersz", u"wartość wiersza", u"typ^G");
    // Each row takes 46 bytes, so about 230,000 bytes have been handed over, yet the final name
    // must not exist.
    EXPECT_FALSE(std::filesystem::exists(dir / "doc.xml"));
    EXPECT_FALSE(std::filesystem::exists(dir / "LEDGERIX.rap"));
    // The file being written has no name, or a temporary one, where the rows so far are.
    const auto names = dir.Names();
    ASSERT_LE(names.size(), 1u);
    for (const std::string& name : names) {
      EXPECT_TRUE(testing_support::IsTemporaryName(name)) << name;
      EXPECT_GT(std::filesystem::file_size(dir / name), 64u * 1024);
    }
  }
  // Destroying the writer without a save takes the unfinished file away.
  EXPECT_THAT(dir.Names(), IsEmpty());
}

TEST_F(XmlWriter, SaveReplacesTheFileAndWritesTheReport) {
  TempDir ledger;  // the report goes to another directory, as in a run
  const std::filesystem::path target = dir / "kat ż";
  std::filesystem::create_directory(target);
  dir.WriteFile("kat ż/doc.xml", "old");
  const std::u16string directory = testing_support::PathText(target);
  {
    TXML xml(u"doc.xml", directory, u"1.0", u"UTF-8", ledger.text() + u"LEDGERIX.rap");
    xml.AddNode(u"R", u"");
    ASSERT_TRUE(xml.Zapisz());
  }
  EXPECT_EQ(ReadFile(target / "doc.xml"), std::string(kDeclaration) + "<R/>\r\n");
  // The path as the callers of the system read it, then CR LF, nothing else: on Windows in the
  // ANSI code page (ż is 0xBF there), on Linux the file system's own bytes.
  std::string path = target.string() + testing_support::Separator() + "doc.xml";
#ifdef _WIN32
  path.replace(path.find("\xC5\xBC"), 2, "\xBF");
#endif
  EXPECT_EQ(ReadFile(ledger / "LEDGERIX.rap"), path + "\r\n");
  EXPECT_THAT(ledger.Names(), ElementsAre("LEDGERIX.rap"));
  EXPECT_EQ(dir.Names().size(), 1u);
}

TEST_F(XmlWriter, WithARuleForNamesTheSaveNeverReplacesAFile) {
  dir.WriteFile("doc1.xml", "theirs");
  dir.WriteFile("doc2.xml", "theirs too");
  int asked = 0;
  {
    TXML xml = Writer(u"doc1.xml");
    // doc1.xml is taken, so the rule is asked: the first call makes asked 1 and gives doc2.xml,
    // also taken; the second makes it 2 and gives doc3.xml, which is free.
    xml.UstawKolejnaNazwe(
        [&] { return u"doc" + Utf8ToUtf16(std::to_string(++asked + 1)) + u".xml"; });
    xml.AddNode(u"R", u"");
    ASSERT_TRUE(xml.Zapisz());
    EXPECT_EQ(xml.plik(), u"doc3.xml");
  }
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Saved("doc1.xml"), "theirs");
  EXPECT_EQ(Saved("doc2.xml"), "theirs too");
  EXPECT_EQ(Saved("doc3.xml"), std::string(kDeclaration) + "<R/>\r\n");
  EXPECT_EQ(Saved("LEDGERIX.rap"), Utf16ToUtf8(dir.text()) + "doc3.xml\r\n");
}

TEST_F(XmlWriter, DocumentIsTakenBackWhenTheReportFileCannotBeWritten) {
  {
    // The directory named missing is never made, so the document can be written but its report
    // cannot.
    TXML xml(u"doc.xml", dir.text(), u"1.0", u"UTF-8", dir.text() + u"missing/LEDGERIX.rap");
    // With a rule set, a report that fails must not be treated like a name already in use and lead
    // to other.xml.
    xml.UstawKolejnaNazwe([] { return u"other.xml"; });
    xml.AddNode(u"R", u"");
    EXPECT_THROW(xml.Zapisz(), Error);
  }
  EXPECT_THAT(dir.Names(), IsEmpty());
}

TEST_F(XmlWriter, DirectoryWithOrWithoutSeparatorAndEmpty) {
  std::u16string withoutSeparator = dir.text();
  withoutSeparator.pop_back();
  for (const std::u16string& directory : {dir.text(), withoutSeparator}) {
    TXML xml(u"a.xml", directory, u"", u"", dir.text() + u"r.rap");
    EXPECT_EQ(xml.pelnaSciezka(), dir.text() + u"a.xml");
    xml.AddNode(u"R", u"");
    ASSERT_TRUE(xml.Zapisz());
    EXPECT_EQ(ReadFile(dir / "a.xml"), std::string(kDeclaration) + "<R/>\r\n");
    // On the second pass the report already exists; one line in it shows that it is replaced, not
    // added to.
    EXPECT_EQ(ReadFile(dir / "r.rap"), Utf16ToUtf8(dir.text()) + "a.xml\r\n");
  }

  const std::filesystem::path previous = std::filesystem::current_path();
  // An empty directory means the current one, which belongs to the whole process, so it is put
  // back below before other tests run.
  std::filesystem::current_path(dir.path());
  {
    TXML xml(u"b.xml", u"", u"1.0", u"UTF-8", u"r2.rap");
    EXPECT_EQ(xml.pelnaSciezka(), u"b.xml");
    xml.AddNode(u"R", u"");
    // EXPECT rather than ASSERT: a failure here still reaches the line that restores the current
    // directory.
    EXPECT_TRUE(xml.Zapisz());
  }
  std::filesystem::current_path(previous);
  EXPECT_TRUE(std::filesystem::exists(dir / "b.xml"));
  // The report names the file by its absolute path.
  EXPECT_EQ(ReadFile(dir / "r2.rap"), Utf16ToUtf8(dir.text()) + "b.xml\r\n");
}

TEST_F(XmlWriter, DeclarationVersionAndEncoding) {
  {
    TXML xml(u"doc.xml", dir.text(), u"1.1", u"utf-8", dir.text() + u"r.rap");
    xml.AddNode(u"R", u"");
    xml.ParentNode();
    xml.UstawNazwe(u"inny.xml");  // the name may change up to the save
    ASSERT_TRUE(xml.Zapisz());
  }
  EXPECT_EQ(ReadFile(dir / "r.rap"), Utf16ToUtf8(dir.text()) + "inny.xml\r\n");
  EXPECT_EQ(Saved("inny.xml"), "<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<R/>\r\n");
  // The constructor itself refuses these: version 2.0, a quotation mark that would end the
  // declaration's value early, and an encoding other than UTF-8.
  EXPECT_THROW(TXML(u"d.xml", dir.text(), u"2.0", u"", u""), Error);
  EXPECT_THROW(TXML(u"d.xml", dir.text(), u"1.0\"", u"", u""), Error);
  EXPECT_THROW(TXML(u"d.xml", dir.text(), u"", u"windows-1250", u""), Error);
}

TEST_F(XmlWriter, MisuseRaisesErrors) {
  TXML xml = Writer();
  // This error and the next leave the document usable: the AddNode after them succeeds.
  EXPECT_THROW(xml.ParentNode(), Error);
  EXPECT_THROW(xml.Zapisz(), Error);  // no root element
  xml.AddNode(u"R", u"");
  EXPECT_THROW(xml.ChildNode(u"R"), Error);  // a document being written is not walked
  xml.ParentNode();
  EXPECT_THROW(xml.ParentNode(), Error);
  // Unlike the misuse at the start, a refused element spoils the document, so the save below
  // raises as well.
  EXPECT_THROW(xml.AddField(u"Drugi", u"", u""), Error);  // one root only
  EXPECT_THROW(xml.Zapisz(), Error);

  TXML twice = Writer(u"twice.xml");
  twice.AddField(u"Liść", u"1", u"");  // a leaf may be the root
  ASSERT_TRUE(twice.Zapisz());
  // A second save is refused and leaves the file of the first as it was.
  EXPECT_THROW(twice.Zapisz(), Error);
  EXPECT_EQ(Saved("twice.xml"), std::string(kDeclaration) + "<Liść>1</Liść>\r\n");
}

TEST_F(XmlWriter, MissingDirectoryRaisesAtTheFirstWrite) {
  TXML xml(u"doc.xml", dir.text() + u"brak", u"", u"", dir.text() + u"r.rap");
  // The constructor accepts the path; the missing directory comes to light when the first element
  // is added.
  EXPECT_THROW(xml.AddNode(u"R", u""), Error);
  EXPECT_THAT(dir.Names(), IsEmpty());
}

}  // namespace
}  // namespace ledgerix
