#include "app/page_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ledgerix {
namespace {

TEST(PageTextTest, AmountsInZloty) {
  struct Case {
    Grosze amount;
    const char* text;
  };
  const Case cases[] = {
      {0, "0,00\u00A0zł"},
      {5, "0,05\u00A0zł"},
      {-5, "-0,05\u00A0zł"},
      {-100, "-1,00\u00A0zł"},
      {99'999, "999,99\u00A0zł"},
      {123'456, "1\u00A0234,56\u00A0zł"},
      {-100'000'000, "-1\u00A0000\u00A0000,00\u00A0zł"},
      // The largest value of a document's amount, and beyond 64 bits: a sum of them.
      {Grosze{999'999'999'999'999'999} * 100,
       "999\u00A0999\u00A0999\u00A0999\u00A0999\u00A0999,00\u00A0zł"},
      {Grosze{-999'999'999'999'999'999} * 100'000 - 1,
       "-999\u00A0999\u00A0999\u00A0999\u00A0999\u00A0999\u00A0000,01\u00A0zł"},
  };
  for (const Case& c : cases) EXPECT_EQ(ZlotyText(c.amount), c.text) << c.text;

  EXPECT_EQ(WholeZlotyText(0), "0\u00A0zł");
  EXPECT_EQ(WholeZlotyText(-250'000'000), "-2\u00A0500\u00A0000\u00A0zł");
  EXPECT_EQ(CountText(999), "999");
  EXPECT_EQ(CountText(1'234'567), "1\u00A0234\u00A0567");
}

TEST(PageTextTest, EscapesForHtmlAndXml) {
  struct Case {
    std::u16string text;
    const char* html;
  };
  const Case cases[] = {
      {u"<Kowalski & Syn>", "&lt;Kowalski &amp; Syn&gt;"},
      {u"\"a\" 'b'", "&quot;a&quot; &#39;b&#39;"},
      {u"&amp;", "&amp;amp;"},
      // A control character is shown, so that a value stays on its line and its breaks are seen.
      {u"Zażółć\tgęślą\r\njaźń", "Zażółć\\x09gęślą\\x0D\\x0Ajaźń"},
      {u"a\u0001b\u007Fc\u0085", "a\\x01b\\x7Fc\\x85"},
      {std::u16string(u"x") + char16_t(0xD800), "x\uFFFD"},  // an unpaired surrogate
      {u"\U0001F600", "\U0001F600"},
  };
  for (const Case& c : cases) {
    std::string out = "=";
    AppendHtml(out, c.text);
    EXPECT_EQ(out.substr(1), c.html);
  }
  std::string utf8;
  AppendHtml(utf8, std::string_view("K_9 <&>"));
  EXPECT_EQ(utf8, "K_9 &lt;&amp;&gt;");
}

}  // namespace
}  // namespace ledgerix
