/*
 * Builds control sections from a count and one or two amounts, writes them through the XML writer
 * and compares what is read back. Most tests write several sections into one document first and
 * save it afterwards, then walk the saved elements in the order of writing. An amount is a whole
 * number of ten-thousandths and comes out with two decimals, so 12345678 is read back as 1234.57.
 * The remaining tests cover refilling a section, its place inside an open element and a name that
 * XML does not allow.
 */
#include "jpk/control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/error.h"
#include "testing/section_document.h"

namespace ledgerix {
namespace {

using ::testing::ElementsAre;
using testing_support::SectionDocument;
using testing_support::Tree;

// Writes the elements one after the other and gives the tree of each as read back.
std::vector<std::string> WrittenTrees(const std::vector<const TSumaCtrl*>& controls) {
  // The sections are borrowed and must outlive the call. All are written before the one Save(),
  // and the trees come back in the order of the pointers.
  SectionDocument doc;
  for (const TSumaCtrl* control : controls) EXPECT_TRUE(control->Zapisz2XML(doc.writer()));
  std::vector<std::string> trees;
  for (pugi::xml_node element = doc.Save().first_child(); element;
       element = element.next_sibling()) {
    trees.push_back(Tree(element));
  }
  return trees;
}

TEST(ControlSection, TwoAndThreeValues) {
  const TSumaCtrl two(u"PKPIRCtrl", u"LiczbaWierszy", 3, u"SumaPrzychodow", 12345678);
  // The second amount is -0.0250, a tie between two hundredths; it goes to the even one, -0.02.
  const TSumaCtrl three(u"Ctrl", u"Liczba", 12, u"Suma1", 10000, u"Suma2", -250);
  EXPECT_THAT(WrittenTrees({&two, &three}), ElementsAre("PKPIRCtrl\n"
                                                        "  LiczbaWierszy = \"3\"\n"
                                                        "  SumaPrzychodow = \"1234.57\"\n",
                                                        "Ctrl\n"
                                                        "  Liczba = \"12\"\n"
                                                        "  Suma1 = \"1.00\"\n"
                                                        "  Suma2 = \"-0.02\"\n"));
}

// The constructor alone decides whether the second amount is written.
TEST(ControlSection, NumberOfValuesIsFixedByTheConstructor) {
  TSumaCtrl two(u"A", u"L", 1, u"S", 10000);
  // The third value is accepted, yet "T" is missing from the output because this section was built
  // with two.
  EXPECT_TRUE(two.Ustaw(u"A", u"L", 2, u"S", 20000, u"T", 30000));
  TSumaCtrl three(u"B", u"L", 1, u"S", 10000, u"T", 30000);
  // Refilling with two values changes the names and values given and leaves the rest: "T" keeps
  // the 3.00 from the constructor.
  EXPECT_TRUE(three.Ustaw(u"B", u"M", 4, u"R", 40000));
  EXPECT_THAT(WrittenTrees({&two, &three}), ElementsAre("A\n"
                                                        "  L = \"2\"\n"
                                                        "  S = \"2.00\"\n",
                                                        "B\n"
                                                        "  M = \"4\"\n"
                                                        "  R = \"4.00\"\n"
                                                        "  T = \"3.00\"\n"));
}

TEST(ControlSection, CountsAndAmounts) {
  struct Case {
    std::int32_t count;
    Amount amount;
    std::string countText, amountText;
  };
  // The limits of both types show that nothing overflows on the way to text. The largest amount
  // ends in .5807 and the smallest in .5808, so both round to .58.
  const Case cases[] = {
      {0, 0, "0", "0.00"},
      {-5, -12345678, "-5", "-1234.57"},
      {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<Amount>::max(), "2147483647",
       "922337203685477.58"},
      {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<Amount>::min(), "-2147483648",
       "-922337203685477.58"},
  };
  SectionDocument doc;
  for (const Case& c : cases) {
    EXPECT_TRUE(TSumaCtrl(u"PKPIRCtrl", u"LiczbaWierszy", c.count, u"SumaPrzychodow", c.amount)
                    .Zapisz2XML(doc.writer()));
  }
  pugi::xml_node control = doc.Save().child("PKPIRCtrl");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.countText);
    // Stops at the first missing section, since the sections are matched to the cases by position
    // alone.
    ASSERT_TRUE(control);
    EXPECT_EQ(control.child("LiczbaWierszy").text().get(), c.countText);
    EXPECT_EQ(control.child("SumaPrzychodow").text().get(), c.amountText);
    control = control.next_sibling("PKPIRCtrl");
  }
}

// The section closes its element, so what follows is written beside it.
TEST(ControlSection, LeavesTheEnclosingElementCurrent) {
  SectionDocument doc;
  TXML& xml = doc.writer();
  // "Outer" is left open on purpose. If the section did not close "C", the field added after it
  // would land inside "C".
  xml.AddNode(u"Outer", u"");
  EXPECT_TRUE(TSumaCtrl(u"C", u"N", 1, u"S", 0).Zapisz2XML(xml));
  xml.AddField(u"After", u"x", u"");
  EXPECT_EQ(Tree(doc.Save().child("Outer")),
            "Outer\n"
            "  C\n"
            "    N = \"1\"\n"
            "    S = \"0.00\"\n"
            "  After = \"x\"\n");
}

TEST(ControlSection, NamesReachTheWriterUncheckedAndItsErrorsPassThrough) {
  SectionDocument doc;
  // An XML name may not begin with a digit, so "1N" raises an Error instead of giving a broken
  // document.
  EXPECT_THROW(TSumaCtrl(u"C", u"1N", 1, u"S", 0).Zapisz2XML(doc.writer()), Error);
}

}  // namespace
}  // namespace ledgerix
