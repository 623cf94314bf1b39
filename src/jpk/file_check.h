#pragma once

// What a JPK_PKPIR document holds and what is wrong with it beyond its schema: the control sums,
// the arithmetic of each row, the numbering of the rows and their dates. Fed by a DocumentScan.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jpk/check_values.h"  // Grosze, and GroszeText to show one
#include "xml/document_scan.h"

namespace ledgerix {

// One thing found wrong, where it lies and what it is.
struct FileFinding {
  std::int64_t line = 0;   // the line the element begins on; 0: unknown
  std::int64_t row = 0;    // in a row: its place among the rows, counting from 1; 0 elsewhere
  std::u16string k1;       // in a row: the text of its "K_1", empty when it has none
  std::u16string element;  // the element's local name
  std::u16string value;    // its text as written (cut when long)
  std::u16string problem;  // what is wrong, in Polish
};

// The total of one amount column over the rows.
struct ColumnTotal {
  std::string element;  // "K_7", "K_9A", ...
  Grosze total = 0;
  // Some value of the column was no amount, or the sum left 64 bits: `total` is then the sum of
  // the others, as far as it could be kept.
  bool incomplete = false;
};

// Revenue ("K_9") and costs ("K_14") of the rows dated in one month.
struct MonthTotals {
  int year = 0;
  int month = 0;  // 1 to 12
  Grosze revenue = 0;
  Grosze costs = 0;
};

// What the summary of a document shows besides the findings.
struct FileFacts {
  int variant = 0;              // 1, 2 or 3; 0 until the root is seen or when it is not JPK_PKPIR
  std::u16string rootName;      // the root's name as "{namespace}local", for a message
  std::u16string taxpayerName;  // full name, or first name and surname of a person
  std::u16string taxpayerNip;
  std::u16string dateFrom;  // "DataOd" and "DataDo" as written
  std::u16string dateTo;
  std::int64_t rows = 0;
  std::vector<ColumnTotal> totals;  // every amount column of the variant's rows, in schema order
  std::vector<MonthTotals> months;  // months with rows whose "K_2" is a date, in calendar order
};

// Follows one document through its scan. Findings are kept in document order up to `keep`;
// all are counted. Memory is bounded whatever the document's size (the months included).
class FileCheck : public ScanEvents {
 public:
  explicit FileCheck(std::size_t keep = 100);

  void StartElement(std::string_view localName, std::string_view nameSpace,
                    std::int64_t line) override;
  void Attribute(std::string_view localName, std::string_view value) override;
  void Text(std::string_view text) override;
  void EndElement() override;

  // Once the root has begun: whether it is a JPK_PKPIR document (facts().variant says which).
  bool RootSeen() const;
  // The document has ended: the checks that need the whole of it (the control sums).
  void Finish();

  const FileFacts& facts() const;
  const std::vector<FileFinding>& findings() const;
  std::int64_t findingCount() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The form variant of a document whose root is "JPK" in `nameSpace`; 0 for any other.
int VariantOfNamespace(std::string_view nameSpace);

}  // namespace ledgerix
