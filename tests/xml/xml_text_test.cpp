#include "xml/xml_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/error.h"
#include "base/unicode.h"

namespace ledgerix {
namespace {

using ::testing::HasSubstr;

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}
std::u16string Repeat(std::u16string_view piece, int times) {
  std::u16string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Characters to escape at the start, in the middle, at the end and in runs, beside letters of
// one, two, three and four UTF-8 bytes, and long texts whose escapes and surrogate pairs fall on
// every side of the 256 characters the writer takes at a time.
TEST(XmlText, EscapesTextsAndAttributeValuesWhereverTheCharactersStand) {
  struct Case {
    std::u16string text;
    std::string asText;
    std::string asAttribute;
  };
  const std::string a255 = std::string(255, 'a');
  const std::u16string u255 = std::u16string(255, u'a');
  const Case cases[] = {
      {u"", "", ""},
      {u"&start", "&amp;start", "&amp;start"},
      {u"mid<dle", "mid&lt;dle", "mid&lt;dle"},
      {u"end>", "end&gt;", "end>"},
      {u"\"q\"", "\"q\"", "&quot;q&quot;"},
      {u"&&<<>>\"\"", "&amp;&amp;&lt;&lt;&gt;&gt;\"\"", "&amp;&amp;&lt;&lt;>>&quot;&quot;"},
      {u"\tt\nn\rr\r\n", "\tt\nn&#13;r&#13;\n", "&#9;t&#10;n&#13;r&#13;&#10;"},
      {u"zażółć gęślą jaźń",
       "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 "
       "ja\xC5\xBA\xC5\x84",
       "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84"},
      {u"\u20AC&\U0001F600<\u00DF\uFFFD",
       "\xE2\x82\xAC&amp;\xF0\x9F\x98\x80&lt;\xC3\x9F\xEF\xBF\xBD",
       "\xE2\x82\xAC&amp;\xF0\x9F\x98\x80&lt;\xC3\x9F\xEF\xBF\xBD"},
      {u255 + u"\U0001F600&", a255 + "\xF0\x9F\x98\x80&amp;", a255 + "\xF0\x9F\x98\x80&amp;"},
      {u255 + u"a<", a255 + "a&lt;", a255 + "a&lt;"},
      {u255 + u"ż\"", a255 + "\xC5\xBC\"", a255 + "\xC5\xBC&quot;"},
      {Repeat(u"\"", 600), Repeat("\"", 600), Repeat("&quot;", 600)},
      {Repeat(u"\u20AC\U0001F600", 300), Repeat("\xE2\x82\xAC\xF0\x9F\x98\x80", 300),
       Repeat("\xE2\x82\xAC\xF0\x9F\x98\x80", 300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.text).substr(0, 40));
    std::string text = "<";
    AppendText(text, u"E", c.text);
    EXPECT_EQ(text, "<" + c.asText);
    std::string attribute = "<";
    AppendAttribute(attribute, u"E", u"a", c.text);
    EXPECT_EQ(attribute, "< a=\"" + c.asAttribute + "\"");
  }
}

// Plain ASCII goes on several characters at a time: a character that is not plain is found in
// every place of such a block, and texts of every length up to two blocks come out whole.
TEST(XmlText, EveryCharacterIsFoundWhereverItStandsInPlainText) {
  struct Special {
    std::u16string unit;
    std::string asText;
    std::string asAttribute;
  };
  const Special specials[] = {
      {u"&", "&amp;", "&amp;"},
      {u"<", "&lt;", "&lt;"},
      {u">", "&gt;", ">"},
      {u"\"", "\"", "&quot;"},
      {u"\t", "\t", "&#9;"},
      {u"\n", "\n", "&#10;"},
      {u"\r", "&#13;", "&#13;"},
      {u"\u007F", "\x7F", "\x7F"},
      {u"\u0080", "\xC2\x80", "\xC2\x80"},
      {u"\u017C", "\xC5\xBC", "\xC5\xBC"},
      {u"\u8000", "\xE8\x80\x80", "\xE8\x80\x80"},
      {u"\uFFFD", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
  };
  for (const Special& special : specials) {
    for (std::size_t length = 1; length <= 17; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        SCOPED_TRACE(testing::Message()
                     << Utf16ToUtf8(special.unit) << " at " << at << " of " << length);
        std::u16string text(length - 1, u'x');
        text.insert(at, special.unit);
        const std::string before(at, 'x');
        const std::string after(length - 1 - at, 'x');
        std::string written;
        AppendText(written, u"E", text);
        EXPECT_EQ(written, before + special.asText + after);
        written.clear();
        AppendAttribute(written, u"E", u"a", text);
        EXPECT_EQ(written, " a=\"" + before + special.asAttribute + after + "\"");
      }
    }
  }
}

// The error names the character where it stands, and what came before it stays written.
TEST(XmlText, ACharacterXmlCannotCarryIsNamedWhereverItStands) {
  struct Bad {
    std::u16string character;
    const char* name;
  };
  const Bad bad[] = {{u"\x01", "U+0001"},
                     {std::u16string(1, u'\xD800') + u"a", "U+D800"},
                     {std::u16string(1, u'\xDC00'), "U+DC00"},
                     {std::u16string(1, u'\xFFFE'), "U+FFFE"}};
  for (const Bad& b : bad) {
    for (const std::size_t at : {0u, 7u, 255u, 256u, 300u}) {
      SCOPED_TRACE(std::string(b.name) + " at " + std::to_string(at));
      const std::u16string text = std::u16string(at, u'b') + b.character + u"c";
      std::string out;
      try {
        AppendText(out, u"Opis", text);
        ADD_FAILURE() << "no error";
      } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr(b.name));
        EXPECT_THAT(e.what(), HasSubstr("\"Opis\""));
      }
      EXPECT_EQ(out, std::string(at, 'b'));
    }
  }
}

}  // namespace
}  // namespace ledgerix
