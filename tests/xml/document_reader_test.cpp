/*
 * Walks a loaded document through the reading calls and checks what they return, what they write
 * to their output arguments and where they leave the reader. The position is a stack of open
 * nodes: ChildNode pushes, NextNode replaces the top and ParentNode pops. A test of the fixture
 * starts with the root of kDocument open, and many checks read an attribute afterwards to prove
 * that a call, failed or not, left the position as it was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "testing/temp_dir.h"
#include "xml/document.h"

namespace ledgerix {
namespace {

using ::testing::ElementsAre;
using testing_support::TempDir;

// Whitespace between elements is not kept; the declaration, comments and texts are nodes.
constexpr char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<root a=\"1\">\r\n"
    "  <item k=\"x\" l=\"ł\">first</item>\r\n"
    "  <!-- a comment -->\r\n"
    "  <item k=\"y\">second</item>\r\n"
    "  <mixed>t<b/>u<![CDATA[<c>]]></mixed>\r\n"
    "  <empty/>\r\n"
    "  <cdata><![CDATA[a<b]]></cdata>\r\n"
    "</root>\r\n";

class XmlReader : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.WriteFile("doc.xml", kDocument);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a document
    // that was not loaded.
    ASSERT_TRUE(xml.Odczyt());
    ASSERT_TRUE(xml.ChildNode(u"root"));
  }
  std::u16string Attribute(std::u16string_view name) {
    // The preset text shows that the call wrote the value: for an attribute the node lacks, the
    // result is empty and not this text.
    std::u16string value = u"unchanged";
    EXPECT_TRUE(xml.ArgumentWezla(name, value, true));
    return value;
  }

  TempDir dir;
  // Built from dir.text(), so it must stay declared after dir: members are initialised in order of
  // declaration and destroyed in reverse.
  TXML xml{u"doc.xml", dir.text(), u"", u"", u""};
};

TEST_F(XmlReader, ChildAndNextWalkARepeatedName) {
  ASSERT_TRUE(xml.ChildNode(u"item"));
  EXPECT_EQ(Attribute(u"k"), u"x");
  EXPECT_EQ(Attribute(u"l"), u"ł");
  ASSERT_TRUE(xml.NextNode(u"item"));  // past the comment
  EXPECT_EQ(Attribute(u"k"), u"y");
  // A search that finds nothing returns false and keeps the current node, so the walk can go on
  // from the second item.
  EXPECT_FALSE(xml.NextNode(u"item"));
  EXPECT_EQ(Attribute(u"k"), u"y");  // still the second
  // Passes over mixed: a named search skips siblings with other names.
  EXPECT_TRUE(xml.NextNode(u"empty"));
  EXPECT_EQ(Attribute(u"k"), u"");
  xml.ParentNode();
  EXPECT_EQ(Attribute(u"a"), u"1");  // back at the root
}

// The children of mixed are the text t, the element b, the text u and a CDATA section. From b, one
// unnamed step reaches u and two reach the CDATA section.
TEST_F(XmlReader, NextWithoutNameTakesAnyNodeTextsIncluded) {
  ASSERT_TRUE(xml.ChildNode(u"mixed"));
  ASSERT_TRUE(xml.ChildNode(u"b"));
  ASSERT_TRUE(xml.NextNode(u""));
  EXPECT_EQ(xml.NodeCount(u""), 0);  // a text node has no children
  std::u16string value;
  xml.ParentNode();
  EXPECT_TRUE(xml.WartPola(u"#text", value, true));  // the first text of "mixed"
  EXPECT_EQ(value, u"t");
  ASSERT_TRUE(xml.ChildNode(u"b"));
  ASSERT_TRUE(xml.NextNode(u""));
  ASSERT_TRUE(xml.NextNode(u""));
  EXPECT_FALSE(xml.NextNode(u""));  // the CDATA section was the last node
  xml.ParentNode();
  EXPECT_TRUE(xml.WartPola(u"#cdata-section", value, true));
  EXPECT_EQ(value, u"<c>");
}

TEST_F(XmlReader, NodeCountCountsByExactName) {
  EXPECT_EQ(xml.NodeCount(u"item"), 2);
  // Two items, the comment, mixed, empty and cdata make six; the line breaks between them are not
  // nodes.
  EXPECT_EQ(xml.NodeCount(u""), 6);  // the comment counts
  EXPECT_EQ(xml.NodeCount(u"#comment"), 1);
  EXPECT_EQ(xml.NodeCount(u"Item"), 0);
}

TEST_F(XmlReader, WartPolaRequiredOrNot) {
  std::u16string value = u"stale";
  EXPECT_TRUE(xml.WartPola(u"item", value, true));
  EXPECT_EQ(value, u"first");
  value = u"stale";
  // The flag decides only the return value for a missing child; the output is emptied either way,
  // so no stale text stays in it.
  EXPECT_TRUE(xml.WartPola(u"missing", value, false));
  EXPECT_EQ(value, u"");
  value = u"stale";
  EXPECT_FALSE(xml.WartPola(u"missing", value, true));
  EXPECT_EQ(value, u"");
  EXPECT_TRUE(xml.WartPola(u"empty", value, true));
  EXPECT_EQ(value, u"");
  EXPECT_TRUE(xml.WartPola(u"cdata", value, true));
  EXPECT_EQ(value, u"a<b");

  // More than one text: an error, and the stack is as it was.
  EXPECT_THROW(xml.WartPola(u"mixed", value, true), Error);
  // The call had entered mixed before raising; reading the root's attribute shows that it was left
  // again.
  EXPECT_EQ(Attribute(u"a"), u"1");
}

TEST_F(XmlReader, AttributesOfAChild) {
  const std::vector<std::u16string> names = {u"l", u"missing", u"k"};
  std::vector<std::u16string> values(3, u"kept");
  EXPECT_TRUE(xml.ArgumentyWezla(u"item", names, values, true));
  // Values follow the order of the names asked for, not that of the document, and an attribute the
  // first item lacks gives an empty text.
  EXPECT_THAT(values, ElementsAre(u"ł", u"", u"x"));

  values.assign(3, u"kept");
  EXPECT_FALSE(xml.ArgumentyWezla(u"missing", names, values, true));
  EXPECT_TRUE(xml.ArgumentyWezla(u"missing", names, values, false));
  // A missing child leaves the output untouched, unlike WartPola, which empties it.
  EXPECT_THAT(values, ElementsAre(u"kept", u"kept", u"kept"));
  std::vector<std::u16string> tooFew(2);
  // Three names need room for three values; the call raises and does not grow the vector.
  EXPECT_THROW(xml.ArgumentyWezla(u"item", names, tooFew, true), Error);

  std::u16string value = u"kept";
  EXPECT_TRUE(xml.ArgumentWezla(u"item", u"k", value, true));
  EXPECT_EQ(value, u"x");
  value = u"kept";
  EXPECT_FALSE(xml.ArgumentWezla(u"missing", u"k", value, true));
  EXPECT_TRUE(xml.ArgumentWezla(u"missing", u"k", value, false));
  EXPECT_EQ(value, u"kept");
  // Even when required, only the child has to exist: an attribute it lacks still returns true and
  // gives an empty text.
  EXPECT_TRUE(xml.ArgumentWezla(u"item", u"missing", value, true));
  EXPECT_EQ(value, u"");
  EXPECT_EQ(Attribute(u"a"), u"1");  // every child was left again
}

TEST_F(XmlReader, OperationsNeedingOpenNodesRaise) {
  EXPECT_THROW(xml.NextNode(u"root"), Error);  // the root has no parent on the stack
  // Closes the root, so nothing is open for the calls that follow.
  xml.ParentNode();
  EXPECT_THROW(xml.ParentNode(), Error);
  EXPECT_THROW(xml.NodeCount(u""), Error);
  std::u16string value;
  EXPECT_THROW(xml.ArgumentWezla(u"a", value, false), Error);
  EXPECT_THROW(xml.AddNode(u"x", u""), Error);  // a second root
  // The document level holds the declaration and the root.
  EXPECT_TRUE(xml.ChildNode(u"xml"));
  // The root does follow the declaration, but a node opened at document level has no parent on the
  // stack for NextNode to search.
  EXPECT_THROW(xml.NextNode(u"root"), Error);
  xml.ParentNode();
  EXPECT_TRUE(xml.ChildNode(u"root"));
}

TEST_F(XmlReader, OdczytReplacesOnlyWhenTheFileIsThereAndParses) {
  xml.UstawNazwe(u"missing.xml");
  EXPECT_FALSE(xml.Odczyt());
  EXPECT_EQ(Attribute(u"a"), u"1");  // the same document, the same place

  dir.WriteFile("broken.xml", "<root><a></root>");
  xml.UstawNazwe(u"broken.xml");
  // A file that does not parse raises, where a missing one returns false; both keep the old
  // document.
  EXPECT_THROW(xml.Odczyt(), Error);
  EXPECT_EQ(Attribute(u"a"), u"1");

  dir.WriteFile("other.xml", "<other b=\"2\"/>");
  xml.UstawNazwe(u"other.xml");
  ASSERT_TRUE(xml.Odczyt());
  EXPECT_THROW(xml.ParentNode(), Error);  // the open nodes went with the old document
  ASSERT_TRUE(xml.ChildNode(u"other"));
  EXPECT_EQ(Attribute(u"b"), u"2");
}

// With nothing loaded or written, a lookup at document level returns false and does not raise.
TEST(XmlReaderNew, AnEmptyWriterReadsAnEmptyDocument) {
  TempDir dir;
  TXML xml(u"none.xml", dir.text(), u"", u"", u"");
  EXPECT_FALSE(xml.Odczyt());
  EXPECT_FALSE(xml.ChildNode(u"root"));
}

}  // namespace
}  // namespace ledgerix
