#include "platform/files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <thread>

#include "base/concurrency/thread_start.h"
#include "base/error.h"
#include "testing/run.h"
#include "testing/temp_dir.h"

#ifdef _WIN32
#include "platform/win32/native.h"
#endif
#ifdef __linux__
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ledgerix::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testing_support::ReadFile;
using testing_support::TempDir;

TEST(AtomicFileLeftovers, TemporaryFilesOfEndedProcessesGoThoseOfLiveOnesAndOtherNamesStay) {
  TempDir dir;
  const std::string ended = std::to_string(testing_support::EndedProcessId());
#ifdef _WIN32
  // No other process id is sure to be alive on every Windows (Wine has no System process 4):
  // the running test's own id stands for a live run.
  const std::string live = std::to_string(::GetCurrentProcessId());
#else
  const std::string live = "1";  // init
#endif
  const std::vector<std::string> gone = {".ledgerix-" + ended + "-0.tmp",
                                         ".ledgerix-" + ended + "-12.tmp"};
  const std::vector<std::string> kept = {".ledgerix-" + live + "-0.tmp",
                                         ".ledgerix-" + ended + ".tmp",
                                         ".ledgerix-" + ended + "-0.tmp.x",
                                         "ledgerix-" + ended + "-0.tmp",
                                         ".ledgerix-" + ended + "-x.tmp",
                                         ".ledgerix--0.tmp",
                                         "x.xml"};
  for (const std::string& name : gone) dir.WriteFile(name, "left behind");
  for (const std::string& name : kept) dir.WriteFile(name, "kept");

  WriteFileAtomically(dir.text() + u"x.xml", "new");
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.Names(), expected);
  EXPECT_EQ(ReadFile(dir / "x.xml"), "new");
  EXPECT_EQ(ReadFile(dir / kept[0]), "kept");
}

#ifdef __linux__
// Where the file system makes files without a name, a file being written has none: a run killed
// meanwhile leaves nothing. A replacing commit names it only for the moment of the rename.
TEST(AtomicFileLeftovers, FileBeingWrittenHasNoNameWhereTheFileSystemAllows) {
  TempDir dir;
  const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "no files without a name on this file system";
  ::close(probe);
  dir.WriteFile("a.xml", "old");
  {
    AtomicFile replacing(dir.text() + u"a.xml");
    AtomicFile fresh(dir.text() + u"b.xml");
    replacing.Write("new");
    fresh.Write("fresh");
    EXPECT_THAT(dir.Names(), ElementsAre("a.xml"));
    EXPECT_FALSE(fresh.CommitNew(dir.text() + u"a.xml"));
    EXPECT_THAT(dir.Names(), ElementsAre("a.xml"));
    replacing.Commit();
    EXPECT_TRUE(fresh.CommitNew(dir.text() + u"b.xml"));
  }
  EXPECT_THAT(dir.Names(), ElementsAre("a.xml", "b.xml"));
  EXPECT_EQ(ReadFile(dir / "a.xml"), "new");
  EXPECT_EQ(ReadFile(dir / "b.xml"), "fresh");
  struct stat st;
  ASSERT_EQ(::stat((dir / "b.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 1u);
}
#endif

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
    // And the file waits, unnamed or under a temporary name.
    EXPECT_THAT(testing_support::WithoutTemporaryNames(dir.Names()),
                UnorderedElementsAre("a.xml", "d.xml"));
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

// Large files are written on by a thread of their own, and made durable in steps by another;
// the bytes, their order and the promise of whole-or-nothing stay those of a small file. Where
// no thread starts, the caller writes a large file on as it writes a small one.
TEST(AtomicFileLarge, CommittedWholeOrNotAtAll) {
  const struct {
    const char* name;
    bool threads;
    std::size_t size;
  } cases[] = {
      // Past two steps of 32 MiB, the second given up while it may be under way.
      {"threads", true, std::size_t{70} << 20},
      // Past the size from which a file is written by a thread of its own.
      {"no thread", false, std::size_t{6} << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::optional<concurrency::RefuseThreads> refused;
    if (!c.threads) refused.emplace();
    std::string expected;
    {
      AtomicFile kept(dir.text() + u"kept.xml");
      AtomicFile dropped(dir.text() + u"dropped.xml");
      for (int piece = 0; expected.size() < c.size; ++piece) {
        const std::string bytes(static_cast<std::size_t>(piece % 5000), static_cast<char>(piece));
        kept.Write(bytes);
        dropped.Write(bytes);
        expected += bytes;
      }
      kept.Commit();
    }
    EXPECT_THAT(dir.Names(), ElementsAre("kept.xml"));
    EXPECT_TRUE(ReadFile(dir / "kept.xml") == expected);
  }
}

#ifdef __linux__
// A write that fails on the writing thread is raised by a later call, and no file remains.
TEST(AtomicFileLarge, AFailedWriteIsRaisedAndLeavesNoFile) {
  TempDir dir;
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit limited = old;
  limited.rlim_cur = std::size_t{6} << 20;
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  bool raised = false;
  try {
    AtomicFile file(dir.text() + u"big.xml");
    const std::string block(1000, 'x');
    for (int i = 0; i < 12'000; ++i) file.Write(block);
    file.Commit();
  } catch (const Error&) {
    raised = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(raised);
  EXPECT_THAT(dir.Names(), ElementsAre());
}
#endif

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
