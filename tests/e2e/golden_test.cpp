// Whole exports compared byte for byte with documents committed under tests/golden: any change
// to what the converter writes shows up here, to be looked at and taken over on purpose
// (LEDGERIX_UPDATE_GOLDEN=1 rewrites the files).
#include "testing/golden.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ledger_writer.h"
#include "testing/run.h"
#include "testing/schema.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;

class GoldenExport : public testing_support::ConverterRun {
 protected:
  GoldenExport() { dir_.MakeDir("logs"); }

  // Exports a small ledger of the form variant (varied rows, a deleted record among them, Polish
  // letters in every text) into the subdirectory "G" of Out(); gives the document's name. A
  // variant-3 ledger has a person as taxpayer unless `company`.
  std::string Export(int variant, bool company = false) {
    tools::LedgerOptions options;
    options.dir = Ledger();
    options.variant = variant;
    options.company = company;
    // Variant 3 takes more rows, so that each of its optional row elements is among them.
    options.rows = variant == 3 ? 24 : 6;
    options.deleted = 1;
    options.varied = true;
    tools::WriteLedger(options);
    const auto result = Run({Ledger(), "3", "G", Out()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_FALSE(fs::exists(Summary()));
    return "JPKKP_G_001.xml";
  }

  // The same for a revenue record (module EW): varied rows (KSeF numbers, counterparties and
  // remarks on some, every rate), a deleted record among them, a person or a company.
  std::string ExportRevenueRecord(bool company) {
    tools::LedgerOptions options;
    options.dir = Ledger();
    options.company = company;
    options.rows = 12;
    options.deleted = 1;
    options.varied = true;
    tools::WriteRevenueRecord(options);
    const auto result = Run({Ledger(), "3", "G", Out(), "EW"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_FALSE(fs::exists(Summary()));
    return "JPKEW_G_001.xml";
  }

  std::string Directory() const { return Out() + "G" + testing_support::Separator(); }
};

// A revenue record of each form of taxpayer; a clean run (no 1303, no 1310) says it is valid and
// consistent.
TEST_F(GoldenExport, RevenueRecordOfAPersonAndACompany) {
  for (const bool company : {false, true}) {
    SCOPED_TRACE(company ? "company" : "person");
    fs::remove_all(Ledger());
    fs::remove_all(Out());
    const std::string name = ExportRevenueRecord(company);
    const std::string document = ReadFile(Directory() + name);
    testing_support::CompareWithGolden(
        testing_support::WithoutCreationTime(document),
        company ? "golden/revenue_record_company.xml" : "golden/revenue_record_person.xml");
  }
}

TEST_F(GoldenExport, DocumentOfEachVariant) {
  // Variant 3 with each form of taxpayer: a person, then a company.
  const struct {
    int variant;
    bool company;
    const char* golden;
  } cases[] = {{1, false, "golden/variant1.xml"},
               {2, false, "golden/variant2.xml"},
               {3, false, "golden/variant3.xml"},
               {3, true, "golden/variant3_company.xml"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    fs::remove_all(Ledger());
    fs::remove_all(Out());
    const std::string name = Export(c.variant, c.company);
    const std::string document = ReadFile(Directory() + name);
    ASSERT_NE(document.find("<DataWytworzeniaJPK>"), std::string::npos);
    testing_support::CompareWithGolden(testing_support::WithoutCreationTime(document), c.golden);
  }
}

// A ledger dated in another year is the same document but for its dates and numbers.
TEST_F(GoldenExport, LedgerOfAnotherYear) {
  tools::LedgerOptions options;
  options.dir = Ledger();
  options.variant = 3;
  options.rows = 24;
  options.deleted = 1;
  options.varied = true;
  options.year = 2026;
  tools::WriteLedger(options);
  ASSERT_EQ(Run({Ledger(), "3", "G", Out()}).exitCode, 0);
  EXPECT_FALSE(fs::exists(Summary()));
  std::string document = ReadFile(Directory() + "JPKKP_G_001.xml");
  for (std::size_t at = 0; (at = document.find("2026", at)) != std::string::npos;) {
    document.replace(at, 4, "2024");
  }
  testing_support::CompareWithGolden(testing_support::WithoutCreationTime(document),
                                     "golden/variant3.xml");
}

TEST_F(GoldenExport, ReportFileWithItsDirectoryMasked) {
  const std::string name = Export(1);
  const std::string report = ReadFile(fs::path(Ledger()) / "LEDGERIX.rap");
  // The directory is this machine's; the rest is the same everywhere.
  ASSERT_TRUE(report.starts_with(Directory())) << report;
  std::string masked = "@DIRECTORY@";
  masked.append(report, Directory().size());
  testing_support::CompareWithGolden(masked, "golden/report.rap");
}

}  // namespace
}  // namespace ledgerix
