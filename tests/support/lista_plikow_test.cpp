/*
 * Runs ListaPlikow, which takes a directory and a wildcard pattern as one text and gives back bare
 * entry names, against a temporary directory; the expected lists are the same on every host.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/text.h"
#include "support/unicode.h"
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
    std::vector<std::u16string> names = ListaPlikow(dir.text() + pattern);
    // The listing's own order is left unchecked: sorting by code unit puts "J" before "j" and "Ł"
    // (U+0141) before "ł" (U+0142).
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(list(u"jpkkp*.xml"), (std::vector<std::u16string>{u"JPKKP001.xml", u"jpkkp002.XML"}));
  EXPECT_EQ(list(u"JPKKP00?.XML"), (std::vector<std::u16string>{u"JPKKP001.xml", u"jpkkp002.XML"}));
  EXPECT_EQ(list(u"Łódź*.xml"), (std::vector<std::u16string>{u"ŁÓDŹ1.xml", u"łódź22.xml"}));
  // "?" does not cover the two digits of "łódź22.xml", so only the directory is left.
  EXPECT_EQ(list(u"łódź?.xml"), (std::vector<std::u16string>{u"ŁÓDŹ1.xml"}));
  EXPECT_TRUE(list(u"none*").empty());
  EXPECT_TRUE(ListaPlikow(dir.text() + u"missing" + platform::PathSeparator() + u"*").empty());
}

}  // namespace
}  // namespace ledgerix
