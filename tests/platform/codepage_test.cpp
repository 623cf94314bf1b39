#include "platform/codepage.h"

#include <gtest/gtest.h>

#include "platform/codepage_tables.h"

namespace ledgerix::platform {
namespace {

TEST(Windows1250, DecodesEveryByteAndEncodesItBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::u16string text = DecodeCodePage(1250, all);
  ASSERT_EQ(text.size(), 256u);
  EXPECT_EQ(text[0x41], u'A');
  EXPECT_EQ(text[0xB9], u'ą');
  EXPECT_EQ(text[0x8C], u'Ś');
  EXPECT_EQ(text[0x9F], u'ź');
  EXPECT_EQ(text[0x80], u'€');
  // The bytes the code page leaves undefined stand as the control character of their number.
  for (int b : {0x81, 0x83, 0x88, 0x90, 0x98}) EXPECT_EQ(text[b], char16_t(b));
  EXPECT_EQ(EncodeCodePage(1250, text), all);
  EXPECT_EQ(EncodeCodePage(1250, u"a\u4E2Db\U0001F600"), "a?b??");
}

// Every code page a table may name decodes each byte to one character and encodes it back, the
// same on every system: on Windows through the system's conversion (Mazovia, which Windows
// lacks, through the shared table), which must agree with the tables of the other systems.
TEST(CodePages, EverySupportedCodePageMatchesItsTableBothWays) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (const int codePage : {437, 620, 850, 852, 866, 1250, 1251, 1252}) {
    SCOPED_TRACE(codePage);
    ASSERT_TRUE(CodePageSupported(codePage));
    const HighHalf* table = CodePageTable(codePage);
    ASSERT_NE(table, nullptr);
    const std::u16string text = DecodeCodePage(codePage, all);
    ASSERT_EQ(text.size(), 256u);
    for (int b = 0; b < 256; ++b) {
      EXPECT_EQ(text[b], b < 0x80 ? char16_t(b) : (*table)[b - 0x80]) << "byte " << b;
    }
    EXPECT_EQ(EncodeCodePage(codePage, text), all);
  }
  // Code pages without a table are not supported and decode as Windows-1250.
  EXPECT_FALSE(CodePageSupported(1253));
  EXPECT_EQ(DecodeCodePage(1253, "\xB9"), u"ą");
  EXPECT_EQ(EncodeCodePage(1253, u"ą"), "\xB9");
  // No look-alike replaces a character the code page lacks.
  EXPECT_EQ(EncodeCodePage(1252, u"ąść"), "???");
}

// Mazovia is code page 437 with the eighteen Polish letters at their own bytes (ó stays where
// 437 has it); every other byte decodes as in 437.
TEST(CodePages, MazoviaIs437WithThePolishLetters) {
  const std::string letters =
      "\x8F\x95\x90\x9C\xA5\xA3\x98\xA0\xA1\x86\x8D\x91\x92\xA4\xA2\x9E\xA6\xA7";
  EXPECT_EQ(DecodeCodePage(620, letters), u"ĄĆĘŁŃÓŚŹŻąćęłńóśźż");
  std::string others;
  for (int b = 0; b < 256; ++b) {
    if (letters.find(static_cast<char>(b)) == std::string::npos)
      others.push_back(static_cast<char>(b));
  }
  ASSERT_EQ(others.size(), 256u - letters.size());
  EXPECT_EQ(DecodeCodePage(620, others), DecodeCodePage(437, others));
}

}  // namespace
}  // namespace ledgerix::platform
