#include "support/runlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/log_lines.h"
#include "testing/temp_dir.h"

#ifndef _WIN32
#include "platform/posix/file_naming.h"
#endif

namespace ledgerix {
namespace {

using Lines = std::vector<std::u16string>;

TEST(DajBlad, NumberAlignedToFourThenText) {
  struct Case {
    std::int32_t number;
    std::u16string text;
  } cases[] = {
      {0, u"   0: Ok"},
      {1001, u"1001: Brak pierwszego parametru przekazywanego do programu"},
      {1203, u"1203: Błąd otwarcia bazy"},
      {1304, u"1304: Bład odczytu danych z pliku XML"},
      {1309, u"1309: Błąd zakresu danych"},
      {1303, u"1303: Dokument niezgodny ze schematem JPK_PKPIR"},
      {1234, u"9999: Inny błąd"},
      {-5, u"9999: Inny błąd"},
  };
  for (const Case& c : cases) EXPECT_EQ(TLogFile::daj_blad(c.number), c.text) << c.number;
}

class RunLogTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir_;
};

TEST_F(RunLogTest, EntryLayoutAndFirstPositiveError) {
  TLogFile log(u"DOC", dir_.text() + u"logs/");
  ASSERT_TRUE(log.OkLog);
  ASSERT_EQ(log.numerr(), 0);

  log.addLog(u"Op", 0, u"", true);
  log.addLog(u"Op", -7, u"x", false);
  log.addLog(u"Op", 1203, u"a|b|", true);
  log.addLog(u"Op", 1205, u"c", true);
  EXPECT_EQ(log.Blad, 1203);

  const Lines& l = log.lines();
  ASSERT_EQ(l.size(), 5u + 4 + 7 + 5);
  EXPECT_EQ(l[0], u"");
  EXPECT_EQ(l[1].substr(10), u" Operacja: Op");
  EXPECT_EQ(l[2].substr(8), u"   Błąd:    0: Ok");
  EXPECT_EQ(l[3], u"Opis:      ");
  EXPECT_EQ(l[4], std::u16string(80, u'-'));
  EXPECT_EQ(l[7].substr(8), u"   Błąd: 9999: Inny błąd");
  EXPECT_EQ(l[8], u"Opis:      x");
  EXPECT_EQ(l[11].substr(8), u"   Błąd: 1203: Błąd otwarcia bazy");
  EXPECT_EQ(l[12], u"Opis:      a");
  EXPECT_EQ(l[13], u"           b");
  EXPECT_EQ(l[14], u"           ");
  EXPECT_EQ(l[15], std::u16string(80, u'-'));
}

// The entries of a run are appended after the log's bytes, which stay as they are, in the
// encoding the log's mark names and after a line end of their own when the last line has none;
// a log without text starts with the header.
TEST_F(RunLogTest, EntriesAreAppendedInTheEncodingOfTheLog) {
  struct Case {
    const char* name;
    std::string earlier;
    std::string mark;     // the earlier log's byte-order mark
    std::string lineEnd;  // the bytes before the entries; empty when the log ends a line
    bool header;          // whether the header comes first
  } cases[] = {
      {"Windows-1250, ended", "a\xB3\r\n", "", "", false},
      {"Windows-1250, last line without its end", "a\nb\rc\xB3", "", "\r\n", false},
      {"no log", "", "", "", true},
      {"UTF-8", "\xEF\xBB\xBF\xC5\x82\n", "\xEF\xBB\xBF", "", false},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", "\xEF\xBB\xBF", "", true},
      {"UTF-16 little-endian, no final line end", std::string("\xFF\xFE\x42\x01", 4), "\xFF\xFE",
       std::string("\r\0\n\0", 4), false},
      {"UTF-16 big-endian", std::string("\xFE\xFF\x01\x42\0\n", 6), "\xFE\xFF", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ / "logs/DOC.log");
    if (!c.earlier.empty()) dir_.WriteFile("logs/DOC.log", c.earlier);
    TLogFile log(u"DOC", dir_.text() + u"logs/");
    log.addLog(u"Zażółć", 1203, u"gęślą", true);
    EXPECT_EQ(log.savelog(), TLogFile::Podsumowanie::kTegoUruchomienia);
    const std::string bytes = testing_support::ReadFile(dir_ / "logs/DOC.log");
    ASSERT_TRUE(bytes.starts_with(c.earlier + c.lineEnd)) << bytes;
    Lines expected = log.lines();
    if (c.header) {
      const Lines header = {u"  Raportowanie przebiegu tworzenia dokumentu DOC"};
      expected.insert(expected.begin(), header.begin(), header.end());
    }
    Lines appended = OdkodujLinie(c.mark + bytes.substr(c.earlier.size() + c.lineEnd.size()));
    if (c.header) appended.erase(appended.begin() + 1, appended.begin() + 12);  // the rest of it
    EXPECT_EQ(appended, expected);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "logs/DOC.log.append"));
  }
}

// A run killed in the middle of its append leaves the log's earlier length recorded beside it:
// the next run cuts the log back to it before it appends. A recorded length that the log does
// not exceed cuts nothing.
TEST_F(RunLogTest, TailOfAnUnfinishedAppendIsCutBackByTheNextRun) {
  const std::string earlier = "earlier\r\n";
  struct Case {
    const char* name;
    std::string log;       // the log as the killed run left it
    std::string recorded;  // the content of DOC.log.append
    std::string kept;      // what of the log stays
  } cases[] = {
      {"a cut line", earlier + "\r\n16.12.2026 Opera", "9", earlier},
      {"zeros of a power loss", earlier + std::string(300, '\0'), "9", earlier},
      {"the append had not begun", earlier, "9", earlier},
      {"a length beyond the log", earlier, "4000", earlier},
      {"no number", earlier + "more\r\n", "x9", earlier + "more\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.WriteFile("logs/DOC.log", c.log);
    dir_.WriteFile("logs/DOC.log.append", c.recorded);
    TLogFile log(u"DOC", dir_.text() + u"logs/");
    log.addLog(u"Next", 0, u"", true);
    EXPECT_EQ(log.savelog(), TLogFile::Podsumowanie::kTegoUruchomienia);
    const std::string bytes = testing_support::ReadFile(dir_ / "logs/DOC.log");
    ASSERT_TRUE(bytes.starts_with(c.kept)) << bytes;
    EXPECT_EQ(OdkodujLinie(bytes.substr(c.kept.size())), log.lines());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "logs/DOC.log.append"));
  }
}

TEST_F(RunLogTest, SavingKeepsTheEntriesOfRunsSavedMeanwhile) {
  const std::u16string katalog = dir_.text() + u"logs/";
  dir_.WriteFile("logs/DOC.log", "earlier\r\n");
  TLogFile first(u"DOC", katalog);
  TLogFile second(u"DOC", katalog);  // both loaded the log as it was
  first.addLog(u"First", 0, u"", true);
  second.addLog(u"Second", 1203, u"", true);
  first.savelog();
  second.savelog();
  const std::string log = testing_support::ReadFile(dir_ / "logs/DOC.log");
  EXPECT_TRUE(log.starts_with("earlier\r\n\r\n")) << log;
  ASSERT_NE(log.find("Operacja: First"), std::string::npos) << log;
  EXPECT_LT(log.find("Operacja: First"), log.find("Operacja: Second")) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1 + 5 + 5);

  // A log removed meanwhile starts again with its header.
  TLogFile third(u"DOC", katalog);
  std::filesystem::remove(dir_ / "logs/DOC.log");
  third.addLog(u"Third", 0, u"", true);
  third.savelog();
  const std::string fresh = testing_support::ReadFile(dir_ / "logs/DOC.log");
  EXPECT_TRUE(fresh.starts_with("  Raportowanie przebiegu tworzenia dokumentu DOC\r\n")) << fresh;
  EXPECT_EQ(std::count(fresh.begin(), fresh.end(), '\n'), 12 + 5);
}

#ifndef _WIN32
// Which directory each directory sync reached, and whether the length record was there then.
struct DirectorySync {
  std::filesystem::path directory;
  bool recordThere;
};

// While it lives, every directory sync is made and noted with what lay in the log's directory.
class WatchedDirectorySyncs {
 public:
  explicit WatchedDirectorySyncs(std::filesystem::path record) {
    saved_ = platform::posix::NamingCallsInUse();
    record_ = std::move(record);
    syncs_.clear();
    platform::posix::NamingCallsInUse().syncDirectory = [](int fd) {
      syncs_.push_back({std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)),
                        std::filesystem::exists(record_)});
      return saved_.syncDirectory(fd);
    };
  }
  ~WatchedDirectorySyncs() { platform::posix::NamingCallsInUse() = saved_; }
  WatchedDirectorySyncs(const WatchedDirectorySyncs&) = delete;
  WatchedDirectorySyncs& operator=(const WatchedDirectorySyncs&) = delete;

  static const std::vector<DirectorySync>& syncs() { return syncs_; }

 private:
  static inline platform::posix::NamingCalls saved_{};
  static inline std::filesystem::path record_;
  static inline std::vector<DirectorySync> syncs_;
};

// The length record goes once the entries are on the disk, and its removal is made durable too:
// a record that a power loss brought back would make the next run cut this run's entries away.
// No test cuts the power: the log's directory must be synced after the record is gone.
TEST_F(RunLogTest, RemovalOfTheLengthRecordReachesTheDisk) {
  const struct Case {
    const char* name;
    std::string recorded;  // a record a killed run left, or none
  } cases[] = {{"a run after a clean one", ""}, {"a run after a killed append", "9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.WriteFile("logs/DOC.log", "earlier\r\n");
    if (!c.recorded.empty()) dir_.WriteFile("logs/DOC.log.append", c.recorded);
    const std::filesystem::path logs = std::filesystem::canonical(dir_ / "logs");
    TLogFile log(u"DOC", dir_.text() + u"logs/");
    log.addLog(u"Op", 0, u"", true);
    {
      const WatchedDirectorySyncs watched(logs / "DOC.log.append");
      EXPECT_EQ(log.savelog(), TLogFile::Podsumowanie::kTegoUruchomienia);
      std::vector<DirectorySync> ofLogs;
      for (const DirectorySync& sync : watched.syncs())
        if (sync.directory == logs) ofLogs.push_back(sync);
      ASSERT_FALSE(ofLogs.empty());
      EXPECT_FALSE(ofLogs.back().recordThere) << "the last sync left the record on the disk";
    }
    EXPECT_FALSE(std::filesystem::exists(logs / "DOC.log.append"));
  }
}
#endif

TEST(EncodedLines, WindowsCodePageWithCrLfAndQuestionMarks) {
  EXPECT_EQ(ZakodujLinie({u"zażółć", u"", u"€ \u0088 \u4E2D"}),
            "za\xBF\xF3\xB3\xE6\r\n\r\n\x80 \x88 ?\r\n");
}

}  // namespace
}  // namespace ledgerix
