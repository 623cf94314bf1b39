// Rows told from the bytes of start tags as a namespace-aware parser tells them.
#include "xml/row_names.h"

#include <gtest/gtest.h>

#include <string>

namespace ledgerix {
namespace {

TEST(RowTags, TellRowsAsTheParserDoes) {
  const std::string ns = "http://jpk.mf.gov.pl/wzor/2024/10/30/10302/";
  using Kind = RowTags::Kind;
  // rootTold is what Root must return, and kind is what Child must say of the tag. A row has the
  // row's local name in the root's own namespace; kOther is a tag with another name or namespace,
  // and kUnknown one that the bytes alone do not settle. In the white space case the CR LF pair
  // and the tab each become one space, so both names read urn:a b and the tag is a row.
  const struct Case {
    const char* name;
    std::string root;
    std::string child;
    bool rootTold;
    Kind kind;
  } cases[] = {
      {"the default namespace", "<JPK xmlns=\"" + ns + "\">", "<PKPIRWiersz typ=\"G\">", true,
       Kind::kRow},
      {"an empty row", "<JPK xmlns=\"" + ns + "\">", "<PKPIRWiersz/>", true, Kind::kRow},
      {"another element", "<JPK xmlns=\"" + ns + "\">", "<PKPIRCtrl>", true, Kind::kOther},
      {"a prefix bound on the root", "<tns:JPK xmlns:tns='" + ns + "'>", "<tns:PKPIRWiersz>", true,
       Kind::kRow},
      {"the default namespace of a prefixed root is another", "<tns:JPK xmlns:tns=\"" + ns + "\">",
       "<PKPIRWiersz>", true, Kind::kOther},
      {"a prefix bound on the row itself", "<JPK xmlns=\"" + ns + "\">",
       "<q:PKPIRWiersz\n  xmlns:q=\"" + ns + "\" typ=\"G\">", true, Kind::kRow},
      {"a prefix rebound on the row to another namespace", "<p:JPK xmlns:p=\"" + ns + "\">",
       "<p:PKPIRWiersz xmlns:p=\"urn:inny\">", true, Kind::kOther},
      {"the default namespace undeclared on the row", "<JPK xmlns=\"" + ns + "\">",
       "<PKPIRWiersz xmlns=\"\">", true, Kind::kOther},
      {"a prefix of another namespace", "<JPK xmlns=\"" + ns + "\" xmlns:o=\"urn:inny\">",
       "<o:PKPIRWiersz>", true, Kind::kOther},
      {"white space in a namespace name is read as the parser reads it",
       "<JPK xmlns=\"urn:a\r\nb\">", "<PKPIRWiersz xmlns=\"urn:a\tb\">", true, Kind::kRow},
      {"a reference in a namespace name is not told", "<JPK xmlns=\"" + ns + "\">",
       "<PKPIRWiersz xmlns=\"urn&#58;x\">", true, Kind::kUnknown},
      {"a prefix never bound is not told", "<JPK xmlns=\"" + ns + "\">", "<x:PKPIRWiersz>", true,
       Kind::kUnknown},
      {"a root whose prefix is never bound is not told", "<p:JPK>", "<p:PKPIRWiersz>", false,
       Kind::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Child resolves prefixes against what Root took from the root tag, so each case starts with a
    // fresh object.
    RowTags tags;
    EXPECT_EQ(tags.Root(c.root), c.rootTold);
    // Child is asked just after a root that was told, since otherwise there is no row namespace to
    // compare with.
    if (c.rootTold) {
      EXPECT_EQ(tags.Child(c.child), c.kind);
    }
  }
}

}  // namespace
}  // namespace ledgerix
