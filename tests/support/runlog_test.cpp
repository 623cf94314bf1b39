#include "support/runlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/log_lines.h"
#include "testing/temp_dir.h"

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
  ASSERT_EQ(log.numerr(), 12);
  EXPECT_EQ(log.lines()[0], u"  Raportowanie przebiegu tworzenia dokumentu DOC");

  log.addLog(u"Op", 0, u"", true);
  log.addLog(u"Op", -7, u"x", false);
  log.addLog(u"Op", 1203, u"a|b|", true);
  log.addLog(u"Op", 1205, u"c", true);
  EXPECT_EQ(log.Blad, 1203);

  const Lines& l = log.lines();
  ASSERT_EQ(l.size(), 12u + 5 + 4 + 7 + 5);
  EXPECT_EQ(l[12], u"");
  EXPECT_EQ(l[13].substr(10), u" Operacja: Op");
  EXPECT_EQ(l[14].substr(8), u"   Błąd:    0: Ok");
  EXPECT_EQ(l[15], u"Opis:      ");
  EXPECT_EQ(l[16], std::u16string(80, u'-'));
  EXPECT_EQ(l[19].substr(8), u"   Błąd: 9999: Inny błąd");
  EXPECT_EQ(l[20], u"Opis:      x");
  EXPECT_EQ(l[23].substr(8), u"   Błąd: 1203: Błąd otwarcia bazy");
  EXPECT_EQ(l[24], u"Opis:      a");
  EXPECT_EQ(l[25], u"           b");
  EXPECT_EQ(l[26], u"           ");
  EXPECT_EQ(l[27], std::u16string(80, u'-'));
}

TEST_F(RunLogTest, ExistingLogIsReadInTheEncodingItsMarkNames) {
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"a\xB3\r\nb", {u"ał", u"b"}},                              // Windows-1250
      {"\xEF\xBB\xBF\xC5\x82\n\n", {u"ł", u""}},                  // UTF-8 mark
      {std::string("\xFF\xFE\x42\x01\r\0x\0", 8), {u"ł", u"x"}},  // UTF-16 little-endian
      {std::string("\xFE\xFF\x01\x42\0\n\0y", 8), {u"ł", u"y"}},  // UTF-16 big-endian
      {"", {}},
  };
  for (const Case& c : cases) {
    dir_.WriteFile("logs/DOC.log", c.bytes);
    TLogFile log(u"DOC", dir_.text() + u"logs/");
    EXPECT_EQ(log.lines(), c.lines);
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

TEST(EncodedLines, WindowsCodePageWithCrLfAndQuestionMarks) {
  EXPECT_EQ(ZakodujLinie({u"zażółć", u"", u"€ \u0088 \u4E2D"}),
            "za\xBF\xF3\xB3\xE6\r\n\r\n\x80 \x88 ?\r\n");
}

}  // namespace
}  // namespace ledgerix
