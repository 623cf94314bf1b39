/*
 * Drives a FileCheck over a document held in memory and turns its findings into text. CheckWhole
 * sends the scan's events through WholeDocument to follower 0 alone, while CheckShared lets a
 * SchemaCheck feed followers 0 and 1. Both write the text in small pieces, and both finish the
 * scan or schema check before they finish the FileCheck.
 */
#include "testing/file_check_run.h"

#include <gtest/gtest.h>

#include <string_view>

#include "base/unicode.h"
#include "xml/document_scan.h"
#include "xml/row_names.h"
#include "xml/schema_check.h"

namespace ledgerix::testing_support {

namespace {

class WholeDocument : public ScanEvents {
 public:
  explicit WholeDocument(SchemaFollower& follower) : follower_(follower) {}
  void StartElement(std::string_view name, std::string_view nameSpace, std::int64_t line) override {
    ++depth_;
    // Asked for every element, with the root at depth 1 and its children at depth 2.
    const bool row = rows_.Begins(static_cast<std::size_t>(depth_), name, nameSpace);
    if (depth_ == 2) {
      count_ += row ? 1 : 0;
      // Told before the child's own StartElement. `count_` already includes this child if it is a
      // row, so the first row is number 1; a child that is no row carries the number of rows
      // before it.
      follower_.ChildBegins(row, count_, true);
    }
    follower_.StartElement(name, nameSpace, line);
  }
  void Attribute(std::string_view name, std::string_view value) override {
    follower_.Attribute(name, value);
  }
  void Text(std::string_view text) override { follower_.Text(text); }
  void EndElement() override {
    --depth_;
    follower_.EndElement();
  }

 private:
  SchemaFollower& follower_;
  RowNames rows_;
  int depth_ = 0;
  std::int64_t count_ = 0;
};

}  // namespace

void CheckWhole(const std::string& xml, FileCheck& check) {
  WholeDocument whole(check.follower(0));
  DocumentScan scan(whole);
  // substr cuts the last piece short: 16 bytes go in as 7, 7 and 2.
  for (std::size_t at = 0; at < xml.size(); at += 7) {
    // A failed ASSERT leaves only this function, before check.Finish(); the calling test runs on.
    ASSERT_TRUE(scan.Write(std::string_view(xml).substr(at, 7)))
        << Utf16ToUtf8(scan.fault().message);
  }
  ASSERT_TRUE(scan.Finish()) << Utf16ToUtf8(scan.fault().message);
  check.Finish();
}

void CheckShared(const std::string& xml, int variant, std::size_t shareRows, FileCheck& check) {
  SchemaCheck schema(SchemaFormOfVariant(variant), 10, shareRows,
                     {&check.follower(0), &check.follower(1)});
  for (std::size_t at = 0; at < xml.size(); at += 7)
    schema.Write(std::string_view(xml).substr(at, 7));
  ASSERT_TRUE(schema.Finish().checked);
  check.Finish();
}

std::string FindingLine(const FileFinding& f) {
  return std::to_string(f.line) + " " + std::to_string(f.row) + " " + Utf16ToUtf8(f.k1) + " " +
         Utf16ToUtf8(f.element) + " " + Utf16ToUtf8(f.value) + ": " + Utf16ToUtf8(f.problem);
}

std::vector<std::string> FindingLines(const FileCheck& check) {
  std::vector<std::string> lines;
  for (const FileFinding& f : check.findings()) lines.push_back(FindingLine(f));
  return lines;
}

std::int64_t LineOf(const std::string& text, const std::string& piece) {
  const std::size_t at = text.find(piece);
  EXPECT_NE(at, std::string::npos) << piece;
  std::int64_t line = 1;
  for (std::size_t i = 0; i < at && i < text.size(); ++i) line += text[i] == '\n' ? 1 : 0;
  return line;
}

Grosze TotalOf(const FileFacts& facts, const std::string& column) {
  for (const ColumnTotal& total : facts.totals) {
    if (total.element == column) return total.total;
  }
  // The failure does not stop the test; the caller goes on with 0.
  ADD_FAILURE() << column;
  return 0;
}

}  // namespace ledgerix::testing_support
