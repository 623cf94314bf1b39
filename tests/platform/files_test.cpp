#include "platform/files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "base/error.h"
#include "testing/temp_dir.h"

namespace ledgerix::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testing_support::ReadFile;
using testing_support::TempDir;

TEST(AtomicFileCommitNew, NeverReplacesAndStaysReadyForAnotherName) {
  TempDir dir;
  dir.WriteFile("a.xml", "theirs");
  dir.MakeDir("d.xml");
  {
    AtomicFile file(dir.text() + u"a.xml");
    file.Write("mine");
    EXPECT_FALSE(file.CommitNew(dir.text() + u"a.xml"));  // a file of that name
    EXPECT_FALSE(file.CommitNew(dir.text() + u"d.xml"));  // a directory of that name
    EXPECT_EQ(ReadFile(dir / "a.xml"), "theirs");
    EXPECT_EQ(dir.Names().size(), 3u);  // and the temporary file, waiting
    EXPECT_TRUE(file.CommitNew(dir.text() + u"b.xml"));
    EXPECT_EQ(file.target(), dir.text() + u"b.xml");
  }
  EXPECT_EQ(ReadFile(dir / "b.xml"), "mine");
  EXPECT_THAT(dir.Names(), UnorderedElementsAre("a.xml", "b.xml", "d.xml"));

  {  // given up after a taken name, the temporary file goes
    AtomicFile file(dir.text() + u"c.xml");
    file.Write("mine");
    EXPECT_FALSE(file.CommitNew(dir.text() + u"a.xml"));
  }
  EXPECT_THAT(dir.Names(), UnorderedElementsAre("a.xml", "b.xml", "d.xml"));

  {  // a name that cannot be made is an error, and the temporary file goes as well
    AtomicFile file(dir.text() + u"c.xml");
    file.Write("mine");
    EXPECT_THROW(file.CommitNew(dir.text() + u"missing/c.xml"), Error);
    EXPECT_THAT(dir.Names(), UnorderedElementsAre("a.xml", "b.xml", "d.xml"));
  }
}

TEST(FileLockTest, SecondHolderWaitsForTheFirst) {
  TempDir dir;
  const std::u16string path = dir.text() + u"x.lock";
  std::atomic<bool> secondHolds{false};
  std::thread second;
  {
    FileLock first(path);
    second = std::thread([&] {
      FileLock lock(path);  // a lock of its own, as another process takes it
      secondHolds = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(secondHolds);
  }
  second.join();
  EXPECT_TRUE(secondHolds);
  EXPECT_THAT(dir.Names(), ElementsAre("x.lock"));  // the lock file stays
  EXPECT_THROW(FileLock(dir.text() + u"missing/x.lock"), Error);
}

TEST(FileLockTest, WaitForAHeldLockEndsAtItsBound) {
  TempDir dir;
  const std::u16string path = dir.text() + u"x.lock";
  using std::chrono::milliseconds;
  {
    FileLock first(path);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(FileLock(path, milliseconds(200)), LockTimeout);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, milliseconds(200));
    EXPECT_LT(waited, milliseconds(5000));
  }
  // Released within the wait: taken.
  std::thread second;
  {
    auto first = std::make_unique<FileLock>(path);
    second = std::thread([&] {
      std::this_thread::sleep_for(milliseconds(100));
      first.reset();
    });
    EXPECT_NO_THROW(FileLock(path, milliseconds(10000)));
    second.join();
  }
  EXPECT_NO_THROW(FileLock(path, milliseconds(0)));  // free: no wait needed
}

}  // namespace
}  // namespace ledgerix::platform
