#include "support/text.h"

#include <gtest/gtest.h>

namespace ledgerix {
namespace {

TEST(Text, Placeholder) { EXPECT_EQ(Lewa(u"abc", 2), u"ab"); }

}  // namespace
}  // namespace ledgerix
