// The Windows forms of the non-replacing commit, of the lock between processes and of the path
// the report file holds.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/error.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/reported_path.h"
#include "testing/temp_dir.h"

namespace ledgerix::platform {
namespace {

using testing_support::ReadFile;

TEST(Win32AtomicFile, CommitNewNeverReplacesAndKeepsTheFileForAnotherName) {
  testing_support::TempDir dir;
  dir.WriteFile("taken.xml", "old");
  dir.MakeDir("dir.xml");
  {
    AtomicFile file(dir.text() + u"first.xml");
    file.Write("new");
    EXPECT_FALSE(file.CommitNew(dir.text() + u"taken.xml"));
    EXPECT_FALSE(file.CommitNew(dir.text() + u"TAKEN.XML"));  // the same name in other letters
    EXPECT_FALSE(file.CommitNew(dir.text() + u"dir.xml"));
    EXPECT_TRUE(file.CommitNew(dir.text() + u"free.xml"));
    EXPECT_EQ(file.target(), dir.text() + u"free.xml");
  }
  EXPECT_EQ(ReadFile(dir / "taken.xml"), "old");
  EXPECT_EQ(ReadFile(dir / "free.xml"), "new");
  {
    AtomicFile file(dir.text() + u"x.xml");
    file.Write("abandoned");
    EXPECT_FALSE(file.CommitNew(dir.text() + u"taken.xml"));
  }
  // An abandoned file leaves nothing behind; Commit replaces.
  EXPECT_EQ(dir.Names().size(), 3u);
  WriteFileAtomically(dir.text() + u"taken.xml", "replaced");
  EXPECT_EQ(ReadFile(dir / "taken.xml"), "replaced");
}

// A path with letters that Windows-1250 lacks is reported by its short form, which names the
// same file; one whose letters are all there is reported as it is.
TEST(Win32ReportedPath, LettersOutsideWindows1250TakeTheShortForm) {
  testing_support::TempDir dir;
  for (const std::u16string name : {u"Łódź", u"Ωμέγα κατάλογος"}) {
    const std::u16string directory = dir.text() + name + u"\\";
    ASSERT_TRUE(CreateDirectoryLevel(directory));
    const std::u16string file = directory + u"JPKKP001.xml";
    WriteFileAtomically(file, "doc");
    const std::string reported = ReportedPath(file);
    const std::u16string decoded = DecodeCodePage(kAnsiCodePage, reported);
    EXPECT_EQ(EncodeCodePage(kAnsiCodePage, decoded), reported);
    // Letters that Windows-1250 has stay as they are.
    EXPECT_EQ(decoded.find(name) != std::u16string::npos, name == u"Łódź") << reported;
    EXPECT_NE(decoded.find(u"JPKKP001.xml"), std::u16string::npos);
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(decoded, bytes)) << reported;
    EXPECT_EQ(bytes, "doc");
  }
}

TEST(Win32FileLock, SecondHolderWaitsForTheFirst) {
  testing_support::TempDir dir;
  const std::u16string path = dir.text() + u"export.lock";
  std::atomic<bool> acquired{false};
  std::thread second;
  {
    FileLock first(path);
    second = std::thread([&] {
      FileLock lock(path);
      acquired = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(acquired);
  }
  second.join();
  EXPECT_TRUE(acquired);
  EXPECT_TRUE(FileExists(path));  // the lock file stays in place
  EXPECT_THROW(FileLock(dir.text() + u"missing" + PathSeparator() + u"x.lock"), Error);
}

}  // namespace
}  // namespace ledgerix::platform

#endif
