/*
 * Checks file name wildcards twice: through a real directory listing, where `ListaPlikow` returns
 * bare names, and directly on pairs of name and pattern given to `PasujeDoWzorca`. In both, letter
 * case is ignored, Polish letters included.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "platform/files.h"
#include "support/text.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

TEST(ListaPlikow, WildcardsAndLetterCaseOverEveryKindOfEntry) {
  testing_support::TempDir dir;
  // Files of both cases and a directory.
  for (const char* f : {"JPKKP001.xml", "jpkkp002.XML", "łódź22.xml", "JPKKP.txt", "other.xml"}) {
    std::ofstream(dir / f).put('x');
  }
  std::filesystem::create_directory(dir / "ŁÓDŹ1.xml");

  const auto list = [&](const std::u16string& pattern) {
    std::vector<std::u16string> names = platform::ListaPlikow(dir.text() + pattern);
    // The order of a listing is not relied on. Sorting goes by code unit, so capitals come first
    // in the expected lists.
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(list(u"jpkkp*.xml"), (std::vector<std::u16string>{u"JPKKP001.xml", u"jpkkp002.XML"}));
  EXPECT_EQ(list(u"JPKKP00?.XML"), (std::vector<std::u16string>{u"JPKKP001.xml", u"jpkkp002.XML"}));
  EXPECT_EQ(list(u"Łódź*.xml"), (std::vector<std::u16string>{u"ŁÓDŹ1.xml", u"łódź22.xml"}));
  // One `?` stands for exactly one character: "łódź22.xml" has two there and drops out, while the
  // directory stays.
  EXPECT_EQ(list(u"łódź?.xml"), (std::vector<std::u16string>{u"ŁÓDŹ1.xml"}));
  EXPECT_TRUE(list(u"none*").empty());
  // A missing directory gives an empty list, not an error.
  EXPECT_TRUE(
      platform::ListaPlikow(dir.text() + u"missing" + platform::PathSeparator() + u"*").empty());
}

TEST(PasujeDoWzorca, WildcardsIgnoreLetterCase) {
  struct Case {
    std::u16string name, pattern;
    bool match;
  } cases[] = {
      {u"JPKKP001.xml", u"JPKKP*.xml", true},
      {u"jpkkp001.XML", u"JPKKP*.xml", true},
      {u"JPKKP_ŁÓDŹ_001.xml", u"jpkkp_łódź_*.xml", true},
      {u"JPKKP001.xmlx", u"JPKKP*.xml", false},
      {u"JPKKP001.xml", u"JPKKP???.xml", true},
      {u"JPKKP01.xml", u"JPKKP???.xml", false},
      {u"a", u"*", true},
      {u"", u"*", true},
      {u"abc", u"a*b*c*", true},
      {u"aaaaaaaaaaaaaaaaaaaaaaaab", u"*a*a*a*a*a*a*c", false},
  };
  // The last case nearly matches in very many ways, which would make a naively backtracking
  // matcher crawl.
  for (const Case& c : cases)
    EXPECT_EQ(platform::PasujeDoWzorca(c.name, c.pattern), c.match) << c.name.size();
}

}  // namespace
}  // namespace ledgerix
