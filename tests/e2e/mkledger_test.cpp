// The sample ledger tool's command line: a wrong argument is refused before anything is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/run.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

using testing_support::RunProgram;
using testing_support::TempDir;

TEST(Mkledger, ArgumentsAreCheckedBeforeAnythingIsWritten) {
  const struct Case {
    std::vector<std::string> args;
    int exitCode;
    bool usage;  // the usage on standard output
  } cases[] = {
      {{"--help"}, 0, true},
      {{"ledger", "--rows", "3", "--help"}, 0, true},
      {{}, 2, false},
      {{"--rows", "3"}, 2, false},  // an option where the directory belongs
      {{"ledger", "--rowz", "3"}, 2, false},
      {{"ledger", "--rows"}, 2, false},
      {{"ledger", "--rows", "abc"}, 2, false},
      {{"ledger", "--rows", "12abc"}, 2, false},
      {{"ledger", "--rows", ""}, 2, false},
      {{"ledger", "--rows", "-1"}, 2, false},
      {{"ledger", "--rows", "99999999999999999999"}, 2, false},
      {{"ledger", "--deleted", "x"}, 2, false},
      {{"ledger", "--variant", "4"}, 2, false},
      {{"ledger", "--standard", "0"}, 2, false},
      {{"ledger", "--standard", "5"}, 2, false},
      {{"ledger", "--varied", "--variant"}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const TempDir dir;
    const auto result = RunProgram(LEDGERIX_MKLEDGER, c.args, dir.path());
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.standardOutput.starts_with("usage: mkledger"), c.usage);
    // An error says what is wrong on standard error; help is no error.
    EXPECT_EQ(result.standardError.starts_with("mkledger: "), c.exitCode != 0)
        << result.standardError;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
  }
}

TEST(Mkledger, GoodArgumentsWriteTheTablesOfTheVariant) {
  for (const char* variant : {"1", "2", "3"}) {
    SCOPED_TRACE(variant);
    const TempDir dir;
    const auto result = RunProgram(LEDGERIX_MKLEDGER,
                                   {"ledger", "--variant", variant, "--rows", "3", "--standard",
                                    "2", "--deleted", "1", "--varied", "--shuffle", "--company"},
                                   dir.path());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput + result.standardError, "");
    std::vector<std::string> tables = {"KPINFO.dbf", "KPNAGL.dbf", "KPPODM1.dbf"};
    if (variant != std::string("1")) tables.push_back("KPSPIS.dbf");
    tables.push_back("KPWIERSZ.dbf");
    EXPECT_EQ(testing_support::EntryNames(dir / "ledger"), tables);
  }
}

}  // namespace
}  // namespace ledgerix
