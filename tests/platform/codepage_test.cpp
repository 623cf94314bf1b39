#include "platform/codepage.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ledgerix::platform
