// Telling where a complaint of the validator lies from its words and the elements read so far,
// without the validator.
#include "xml/schema_violation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/unicode.h"

namespace ledgerix {
namespace {

TEST(CleanMessage, DropsNamespacesAndLineEndAndCutsLongSets) {
  const struct {
    std::string_view message;
    std::u16string_view clean;
  } cases[] = {
      {"Element '{http://jpk.mf.gov.pl/wzor/2016/03/09/03096/}K_3': [facet 'minLength'] bad.\n",
       u"Element 'K_3': [facet 'minLength'] bad."},
      {"Expected is ( {http://a/}K_14, {http://a/}K_15 ). \r\n", u"Expected is ( K_14, K_15 )."},
      {"The value '3' is not an element of the set {'1'}.",
       u"The value '3' is not an element "
       u"of the set {'1'}."},
      {"A value with an address {'http://x/'} stays",
       u"A value with an address {'http://x/'} stays"},
      {"set {'AED', 'AFN', 'ALL', 'AMD', 'ANG', 'AOA', 'ARS', 'AUD', 'AWG'}.",
       u"set {'AED', 'AFN', 'ALL', 'AMD', 'ANG', 'AOA', ...}."},
      {"unclosed {http://a/ brace", u"unclosed {http://a/ brace"},
      {"Wartość 'Łódź'\n", u"Wartość 'Łódź'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(CleanMessage(c.message), c.clean);
  }
}

// A step of a document as the parser reports it: '<' an element begins, '@' an attribute
// `a`="`b`" of it, 't' text, '/' the element ends, '!' a complaint in words `a`.
struct Step {
  char kind;
  // Views into strings held elsewhere: the words of a complaint must be a named string that
  // outlives the steps, as a temporary std::string would leave the view dangling.
  std::string_view a = {};
  std::string_view b = {};
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::u16string section;
  std::int64_t row;  // 42 (the row number the test gives) in a row, else 0
  std::u16string k1;
  std::u16string element;
  // No value and an empty one differ: std::nullopt for an element with children, an empty string
  // for one that closed without text.
  std::optional<std::u16string> value;
};

constexpr std::string_view kNs = "{http://jpk.mf.gov.pl/wzor/2016/03/09/03096/}";

std::string Words(std::string_view element, std::string_view rest) {
  return "Element '" + std::string(kNs) + std::string(element) + "'" + std::string(rest);
}

TEST(ViolationLocator, TellsSectionRowElementAndValue) {
  const std::string k3 = Words("K_3", ": [facet 'minLength'] too short.\n");
  const std::string unexpected = Words("K_16B", ": This element is not expected.\n");
  const std::string missing = Words("PKPIRWiersz", ": Missing child element(s).\n");
  const std::string attribute = Words("PKPIRWiersz", ", attribute 'typ': not in the set.\n");
  const std::string code = Words("KodFormularza", ", attribute 'kodSystemowy': bad.\n");
  const std::string root = Words("JPK", ": Missing child element(s).\n");
  // Leaves JPK and PKPIRWiersz open, so the steps added by `with` go on inside a row.
  const std::vector<Step> rowStart = {
      {'<', "JPK"}, {'<', "Naglowek"}, {'/'}, {'<', "PKPIRWiersz"}, {'@', "typ", "G"}};
  const auto with = [&](std::vector<Step> more) {
    std::vector<Step> steps = rowStart;
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
  };
  // What describes a complaint may be read after it. K_16B is complained of at its start, so its
  // value 1.00 is gathered later from two pieces of text, and the complaint about attribute typ
  // gets its k1 of 5 from an element that follows. A row that has just ended still counts as the
  // place; once JPK has ended too, the row is 0 and k1 is empty.
  const Case cases[] = {
      {"text of the element just closed",
       with({{'<', "K_1"}, {'t', "7"}, {'/'}, {'<', "K_3"}, {'/'}, {'!', k3}}), u"PKPIRWiersz", 42,
       u"7", u"K_3", u""},
      {"element at its start: its text comes after the complaint",
       with({{'<', "K_1"},
             {'t', "7"},
             {'/'},
             {'<', "K_16B"},
             {'!', unexpected},
             {'t', "1."},
             {'t', "00"},
             {'/'}}),
       u"PKPIRWiersz", 42, u"7", u"K_16B", u"1.00"},
      {"row's attribute, before the row's K_1",
       with({{'!', attribute}, {'<', "K_1"}, {'t', "5"}, {'/'}}), u"PKPIRWiersz", 42, u"5",
       u"PKPIRWiersz", u"G"},
      {"element with children: no value",
       with({{'<', "K_1"}, {'t', "8"}, {'/'}, {'/'}, {'!', missing}}), u"PKPIRWiersz", 42, u"8",
       u"PKPIRWiersz", std::nullopt},
      {"header attribute",
       {{'<', "JPK"},
        {'<', "Naglowek"},
        {'<', "KodFormularza"},
        {'@', "kodSystemowy", "X (0)"},
        {'!', code},
        {'t', "JPK_PKPIR"},
        {'/'}},
       u"Naglowek",
       0,
       u"",
       u"KodFormularza",
       u"X (0)"},
      {"the root after a row", with({{'/'}, {'/'}, {'!', root}}), u"JPK", 0, u"", u"JPK",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViolationLocator locator;
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case '<':
          locator.StartElement(step.a, "");
          break;
        case '@':
          locator.Attribute(step.a, step.b);
          break;
        case 't':
          locator.Text(step.a);
          break;
        case '/':
          locator.EndElement();
          break;
        case '!': {
          const ComplaintPlace place = locator.Locate(step.a);
          // The row number comes from the caller, here 42 wherever the locator says the place is
          // in a row. The steps after this one can still complete the recorded violation.
          locator.Describe(place, step.a, place.inRow ? 42 : 0);
          break;
        }
      }
    }
    // Each case holds one complaint. ASSERT leaves the test when the count differs, since
    // details()[0] must exist for the checks below.
    ASSERT_EQ(locator.details().size(), 1u);
    const SchemaViolation& v = locator.details()[0];
    EXPECT_EQ(v.section, c.section);
    EXPECT_EQ(v.row, c.row);
    EXPECT_EQ(v.k1, c.k1);
    EXPECT_EQ(v.element, c.element);
    EXPECT_EQ(v.value, c.value);
    // The complaints are built by Words with kNs in them, so finding no "{http" shows that the
    // stored message was cleaned.
    EXPECT_EQ(Utf16ToUtf8(v.message).find("{http"), std::string::npos);
  }
}

}  // namespace
}  // namespace ledgerix
