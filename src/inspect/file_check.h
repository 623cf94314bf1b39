#pragma once

// What a JPK_PKPIR document (or a revenue record, JPK_EWP(4)) holds and what is wrong with it
// beyond its schema: the control sums, the arithmetic of each row, the numbering of the rows and
// their dates, the rules of src/rules as an export applies them. It follows the document
// as the schema check's validators parse it, each its own share of the rows, and joins the two
// halves at the end: the document is parsed once for both checks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/check_values.h"  // Grosze, and GroszeText to show one
#include "xml/schema_check.h"

namespace ledgerix {

class RowChain;

// One thing found wrong, where it lies and what it is.
struct FileFinding {
  std::int64_t line = 0;   // the line the element begins on; 0: unknown
  std::int64_t row = 0;    // in a row: its place among the rows, counting from 1; 0 elsewhere
  std::u16string k1;       // in a row: the text of its "K_1", empty when it has none
  std::u16string element;  // the element's local name
  std::u16string value;    // its text as written (cut when long)
  std::u16string problem;  // what is wrong, in Polish
  std::u16string section;  // the child of the root it lies in ("PKPIRWiersz", "EWPCtrl", ...)
};

// The total of one amount column over the rows.
struct ColumnTotal {
  std::string element;  // "K_7", "K_9A", ...
  Grosze total = 0;
  // Some value of the column was no amount: `total` is then the sum of the others.
  bool incomplete = false;
};

// Revenue ("K_9", the revenue record's "K_8") and costs ("K_14"; none in the revenue record) of
// the rows dated in one month ("K_2").
struct MonthTotals {
  int year = 0;
  int month = 0;  // 1 to 12
  Grosze revenue = 0;
  Grosze costs = 0;
};

// The revenue record's rows at one rate of "K_9".
struct RateTotal {
  std::string rate;  // as the schema lists it ("17", "12.5"); empty: a rate off the list
  std::int64_t basisPoints = 0;  // in hundredths of a per cent (1250 for 12.5); 0 off the list
  std::int64_t rows = 0;
  Grosze revenue = 0;  // the sum of their "K_8"
  // Some "K_8" was no amount: `revenue` is then the sum of the others.
  bool incomplete = false;
};

// The rates of the revenue record's "K_9", in the order and the form its schema lists them.
struct RevenueRate {
  std::string_view text;
  std::int64_t basisPoints;
};
inline constexpr RevenueRate kRevenueRates[] = {{"17", 1700},   {"15", 1500}, {"14", 1400},
                                                {"12.5", 1250}, {"12", 1200}, {"10", 1000},
                                                {"8.5", 850},   {"5.5", 550}, {"3", 300}};

// The form variant that stands for the revenue record, JPK_EWP(4), beside the ledger's 1 to 3.
inline constexpr int kRevenueRecordVariant = 4;

// What the summary of a document shows besides the findings.
struct FileFacts {
  // 1, 2 or 3 of JPK_PKPIR, kRevenueRecordVariant for JPK_EWP(4); 0 until the root is seen or
  // when it is neither.
  int variant = 0;
  std::u16string rootName;      // the root's name as "{namespace}local", for a message
  std::u16string taxpayerName;  // full name, or first name and surname of a person
  std::u16string taxpayerNip;
  std::u16string dateFrom;  // "DataOd" and "DataDo" as written
  std::u16string dateTo;
  std::int64_t rows = 0;
  std::vector<ColumnTotal> totals;  // every amount column of the variant's rows, in schema order
  std::vector<MonthTotals> months;  // months with rows whose "K_2" is a date, in calendar order
  // The revenue record: the rates with rows, in the schema's order, then the rows whose rate is
  // off the list (or missing). Empty for the ledger.
  std::vector<RateTotal> rates;

  bool revenueRecord() const { return variant == kRevenueRecordVariant; }
};

// Follows one document through the schema check's two validators (follower(0) and follower(1)),
// each on its thread. Findings are kept in document order up to `keep`; all are counted. A
// finding's line is the one its follower was told (0 from a validator, which cannot know it).
// Memory is bounded whatever the document's size (the months included).
class FileCheck {
 public:
  explicit FileCheck(std::size_t keep = 100);
  ~FileCheck();
  FileCheck(const FileCheck&) = delete;
  FileCheck& operator=(const FileCheck&) = delete;

  // REQUIRES: share is 0 or 1.
  SchemaFollower& follower(int share);
  // Both followers have ended: the halves are joined, and the checks that need the whole
  // document made (the row count, the control sums, the numbering where the shares meet).
  // Called once, before the results are read.
  void Finish();

  const FileFacts& facts() const { return facts_; }
  const std::vector<FileFinding>& findings() const { return findings_; }
  std::int64_t findingCount() const { return count_; }

  struct State;  // what one follower keeps

 private:
  std::size_t keep_;
  std::unique_ptr<RowChain> chain_;
  std::unique_ptr<State> parts_[2];
  FileFacts facts_;
  std::vector<FileFinding> findings_;
  std::int64_t count_ = 0;
};

// The form variant of a document whose root is "JPK" in `nameSpace`: 1 to 3 for JPK_PKPIR,
// kRevenueRecordVariant for JPK_EWP(4); 0 for any other.
int VariantOfNamespace(std::string_view nameSpace);
// The schema a document of that variant is checked against. REQUIRES: variant is 1 to 4.
SchemaCheck::Form SchemaFormOfVariant(int variant);

}  // namespace ledgerix
