// The path rules of the host: "/" on Linux and "\" on Windows between names and at the end of a
// directory text. Where the systems differ, each case states both forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/error.h"
#include "base/unicode.h"
#include "platform/files.h"
#include "testing/temp_dir.h"

namespace ledgerix::platform {
namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

const std::u16string kSep(1, PathSeparator());

TEST(PathRules, SeparatorAloneIsTheRootAndTwoNameNothing) {
  EXPECT_EQ(PathSeparator(), kWindows ? u'\\' : u'/');
  // "\" is the root of the current drive on Windows, "/" the root on Linux.
  EXPECT_TRUE(DirectoryExists(kSep));
  // "\\" (Linux: "//") is the start of a network path without a server: it names nothing.
  const std::u16string two = kSep + kSep;
  EXPECT_FALSE(DirectoryExists(two));
  EXPECT_FALSE(FileExists(two));
  EXPECT_FALSE(CreateDirectoryLevel(two));
  EXPECT_TRUE(DirectoryEntries(two).empty());
  std::string bytes;
  EXPECT_FALSE(ReadWholeFile(two, bytes));
  EXPECT_THROW(WriteFileAtomically(two + u"x.txt", "x"), Error);
  if (kWindows) {
    const std::u16string drive = ExecutableDirectory().substr(0, 3);  // "C:\"
    ASSERT_EQ(drive.substr(1), u":\\");
    EXPECT_TRUE(DirectoryExists(drive));
    EXPECT_FALSE(DirectoryEntries(drive).empty());
  }
}

TEST(PathRules, DoubledSeparatorInsideNamesTheSameDirectory) {
  testing_support::TempDir dir;
  dir.WriteFile("a.txt", "abc");
  const std::u16string doubled = dir.text() + kSep;
  EXPECT_TRUE(DirectoryExists(doubled));
  EXPECT_TRUE(FileExists(doubled + u"a.txt"));
  EXPECT_EQ(DirectoryEntries(doubled), std::vector<std::u16string>{u"a.txt"});
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(doubled + u"a.txt", bytes));
  EXPECT_EQ(bytes, "abc");
}

// A single name holds no separator of either system (nor, on Windows, a drive's ":"); a path
// that starts with two separators of the host has the network form.
TEST(PathRules, SingleNamesAndNetworkForms) {
  const struct Case {
    const char16_t* text;
    bool singleOnLinux, singleOnWindows, networkOnLinux, networkOnWindows;
  } cases[] = {
      {u"a.txt", true, true, false, false},    {u"", false, false, false, false},
      {u".", false, false, false, false},      {u"..", false, false, false, false},
      {u"...", true, true, false, false},      {u"a/b", false, false, false, false},
      {u"a\\b", false, false, false, false},   {u"c:x", true, false, false, false},
      {u"//server", false, false, true, true}, {u"\\\\server", false, false, false, true},
      {u"/\\x", false, false, false, true},    {u"/a//b", false, false, false, false},
  };
  for (const Case& c : cases) {
    const std::u16string text = c.text;
    SCOPED_TRACE(Utf16ToUtf8(text));
    EXPECT_EQ(IsSingleName(text), kWindows ? c.singleOnWindows : c.singleOnLinux);
    EXPECT_EQ(StartsAsNetworkPath(text), kWindows ? c.networkOnWindows : c.networkOnLinux);
  }
  EXPECT_TRUE(IsPathSeparator(u'/'));
  EXPECT_EQ(IsPathSeparator(u'\\'), kWindows);
  EXPECT_FALSE(IsPathSeparator(u':'));
}

TEST(PathRules, DirectoriesAreMadeOneLevelAtATime) {
  testing_support::TempDir dir;
  EXPECT_TRUE(CreateDirectoryLevel(dir.text() + u"a" + kSep));  // with its separator
  EXPECT_TRUE(CreateDirectoryLevel(dir.text() + u"b"));         // and without
  EXPECT_FALSE(CreateDirectoryLevel(dir.text() + u"a"));        // exists already
  EXPECT_FALSE(CreateDirectoryLevel(dir.text() + u"c" + kSep + u"d"));
  EXPECT_TRUE(DirectoryExists(dir.text() + u"a"));
  EXPECT_TRUE(DirectoryExists(dir.text() + u"b" + kSep));
  EXPECT_FALSE(FileExists(dir.text() + u"a"));
  EXPECT_FALSE(DirectoryExists(dir.text() + u"c"));
}

TEST(PathRules, LetterCaseOfNames) {
  testing_support::TempDir dir;
  dir.WriteFile("żółw.txt", "x");
  // Windows' file systems ignore the case of letters, Polish ones included; Linux's do not.
  EXPECT_TRUE(FileExists(dir.text() + u"żółw.txt"));
  EXPECT_EQ(FileExists(dir.text() + u"ŻÓŁW.TXT"), kWindows);
  EXPECT_EQ(DirectoryEntries(dir.text()), std::vector<std::u16string>{u"żółw.txt"});
  EXPECT_TRUE(RemoveFile(dir.text() + u"żółw.txt"));
  EXPECT_TRUE(DirectoryEntries(dir.text()).empty());
  EXPECT_TRUE(RemoveFile(dir.text() + u"żółw.txt"));  // gone already
}

TEST(PathRules, SameFileUnderOtherNames) {
  testing_support::TempDir dir;
  dir.WriteFile("a.txt", "x");
  dir.WriteFile("b.txt", "x");
  ASSERT_TRUE(CreateDirectoryLevel(dir.text() + u"d"));
  const std::u16string a = dir.text() + u"a.txt";
  EXPECT_TRUE(SameFile(a, a));
  EXPECT_TRUE(SameFile(a, dir.text() + u"d" + kSep + u".." + kSep + u"." + kSep + u"a.txt"));
  EXPECT_EQ(SameFile(a, dir.text() + u"A.TXT"), kWindows);
  EXPECT_FALSE(SameFile(a, dir.text() + u"b.txt"));  // the same bytes in another file
  EXPECT_FALSE(SameFile(a, dir.text() + u"c.txt"));  // none
  EXPECT_FALSE(SameFile(dir.text() + u"c.txt", dir.text() + u"c.txt"));
  EXPECT_FALSE(SameFile(a, u""));
}

TEST(PathRules, ExecutableDirectoryEndsInTheSeparator) {
  const std::u16string directory = ExecutableDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), PathSeparator());
  EXPECT_TRUE(DirectoryExists(directory));
  EXPECT_TRUE(FileExists(directory + (kWindows ? u"ledgerix_tests.exe" : u"ledgerix_tests")));
}

}  // namespace
}  // namespace ledgerix::platform
