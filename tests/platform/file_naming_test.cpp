// The non-replacing commit on a file system that has neither unnamed files, nor a rename that
// refuses to replace, nor hard links (a virtual machine's shared folder, some FUSE mounts): the
// calls that name a file are replaced by ones that refuse as such a file system does.
#ifndef _WIN32

#include "platform/posix/file_naming.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/error.h"
#include "platform/files.h"
#include "testing/temp_dir.h"

namespace ledgerix::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testing_support::ReadFile;
using testing_support::TempDir;

// While it lives, the calls refuse as on such a file system; `beforeStep` is called before each
// call, with its name.
class WithoutLinks {
 public:
  // `linkError`: how the file system refuses a hard link (FUSE without links: ENOSYS).
  explicit WithoutLinks(int linkError = EPERM) : saved_(posix::NamingCallsInUse()) {
    realRename = saved_.rename;
    refusedLink = linkError;
    posix::NamingCalls& calls = posix::NamingCallsInUse();
    calls.openUnnamed = [](const char*) { return Refuse("openUnnamed", EOPNOTSUPP); };
    calls.renameNoReplace = [](const char*, const char*) {
      return Refuse("renameNoReplace", EINVAL);
    };
    calls.link = [](const char*, const char*) { return Refuse("link", refusedLink); };
    calls.rename = [](const char* from, const char* to) {
      if (beforeStep) beforeStep("rename");
      return realRename(from, to);
    };
  }
  ~WithoutLinks() {
    posix::NamingCallsInUse() = saved_;
    beforeStep = nullptr;
  }
  WithoutLinks(const WithoutLinks&) = delete;
  WithoutLinks& operator=(const WithoutLinks&) = delete;

  static inline std::function<void(std::string_view step)> beforeStep;

 private:
  static int Refuse(std::string_view step, int err) {
    if (beforeStep) beforeStep(step);
    errno = err;
    return -1;
  }
  static inline int (*realRename)(const char*, const char*) = nullptr;
  static inline int refusedLink = EPERM;
  posix::NamingCalls saved_;
};

// What a run killed at that moment leaves under the name: nullopt when there is no entry.
std::optional<std::string> LeftUnder(const std::filesystem::path& path) {
  if (!std::filesystem::exists(std::filesystem::symlink_status(path))) return std::nullopt;
  return ReadFile(path);
}

// A run killed at any step leaves the name absent or holding the whole file.
TEST(CommitNewWithoutLinks, TheFileArrivesWholeAndTheNameIsNeverEmptyOrPartial) {
  for (const int linkError : {EPERM, ENOSYS}) {
    SCOPED_TRACE(linkError);
    TempDir dir;
    WithoutLinks noLinks(linkError);
    const std::string whole(100'000, 'x');
    std::vector<std::optional<std::string>> seen;
    WithoutLinks::beforeStep = [&](std::string_view) { seen.push_back(LeftUnder(dir / "a.xml")); };
    {
      AtomicFile file(dir.text() + u"a.tmp.xml");
      file.Write(whole);
      ASSERT_TRUE(file.CommitNew(dir.text() + u"a.xml"));
      seen.push_back(LeftUnder(dir / "a.xml"));
    }
    ASSERT_GE(seen.size(), 4u);  // the refused calls, the rename and the end
    for (const std::optional<std::string>& left : seen) {
      EXPECT_TRUE(!left || *left == whole) << "left under the name: " << left->size() << " bytes";
    }
    EXPECT_TRUE(seen.back() == whole);
    EXPECT_THAT(dir.Names(), ElementsAre("a.xml"));
  }
}

TEST(CommitNewWithoutLinks, NeverReplacesAndStaysReadyForAnotherName) {
  TempDir dir;
  WithoutLinks noLinks;
  dir.WriteFile("a.xml", "theirs");
  dir.MakeDir("d.xml");
  std::filesystem::create_symlink(dir / "nowhere", dir / "s.xml");
  {
    AtomicFile file(dir.text() + u"a.xml");
    file.Write("mine");
    for (const char16_t* taken : {u"a.xml", u"d.xml", u"s.xml"}) {
      EXPECT_FALSE(file.CommitNew(dir.text() + taken));
    }
    EXPECT_EQ(ReadFile(dir / "a.xml"), "theirs");
    EXPECT_TRUE(file.CommitNew(dir.text() + u"b.xml"));
  }
  EXPECT_EQ(ReadFile(dir / "b.xml"), "mine");
  EXPECT_THAT(dir.Names(), UnorderedElementsAre("a.xml", "b.xml", "d.xml", "s.xml"));

  {  // a name that cannot be made is an error, and the temporary file goes
    AtomicFile file(dir.text() + u"c.xml");
    file.Write("mine");
    EXPECT_THROW(file.CommitNew(dir.text() + u"missing/c.xml"), Error);
  }
  EXPECT_THAT(dir.Names(), UnorderedElementsAre("a.xml", "b.xml", "d.xml", "s.xml"));
}

// Two runs that commit under one name at once, the second while the first is about to rename:
// the second finds the name taken, never replacing the first's file or having it replaced.
TEST(CommitNewWithoutLinks, OfTwoRunsCommittingOneNameOnlyOneGetsIt) {
  TempDir dir;
  WithoutLinks noLinks;
  AtomicFile first(dir.text() + u"first.xml");
  AtomicFile second(dir.text() + u"second.xml");
  first.Write("first");
  second.Write("second");
  std::atomic<int> renames{0};
  std::optional<bool> secondCommitted;
  std::thread other;
  WithoutLinks::beforeStep = [&](std::string_view step) {
    if (step != "rename" || renames++ > 0) return;
    other = std::thread([&] { secondCommitted = second.CommitNew(dir.text() + u"a.xml"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // time for the second to act
  };
  EXPECT_TRUE(first.CommitNew(dir.text() + u"a.xml"));
  other.join();
  ASSERT_EQ(secondCommitted, false);
  EXPECT_EQ(ReadFile(dir / "a.xml"), "first");
  EXPECT_TRUE(second.CommitNew(dir.text() + u"b.xml"));
  EXPECT_EQ(ReadFile(dir / "b.xml"), "second");
}

}  // namespace
}  // namespace ledgerix::platform

#endif
