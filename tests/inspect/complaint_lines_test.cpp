// The lines of the schema's complaints, found again in the document by their section, row and
// element.
#include "inspect/complaint_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ledgerix {
namespace {

// Rows count from 1; row 0 marks a complaint outside the rows, such as one in the header or the
// control section.
SchemaViolation Complaint(const std::u16string& section, std::int64_t row,
                          const std::u16string& element) {
  SchemaViolation v;
  v.section = section;
  v.row = row;
  v.element = element;
  return v;
}

// Feeds the document to a scan that reports to the ComplaintLines, then returns one line for each
// complaint, in the order given. done() must hold at the end even when a complaint's section was
// not found.
std::vector<std::int64_t> LinesIn(const std::string& document,
                                  const std::vector<SchemaViolation>& complaints) {
  ComplaintLines lines(complaints);
  DocumentScan scan(lines);
  EXPECT_TRUE(scan.Write(document));
  EXPECT_TRUE(scan.Finish());
  EXPECT_TRUE(lines.done());
  return lines.lines();
}

// Lines:               1     2            3         4          5      6              7
const std::string kDocument =
    "<JPK>\n<Naglowek>\n<DataOd/>\n</Naglowek>\n<Spis>\n<P_5B/>\n</Spis>\n"
    // 8               9       10       11              12             13      14
    "<Spis>\n<P_5B/>\n</Spis>\n<PKPIRWiersz>\n<K_1>1</K_1>\n<K_7/>\n</PKPIRWiersz>\n"
    // 15              16            17      18              19        20        21
    "<PKPIRWiersz>\n<K_1>2</K_1>\n<K_7/>\n</PKPIRWiersz>\n<Ctrl>\n<Suma/>\n</Ctrl>\n</JPK>\n";

TEST(ComplaintLines, EachComplaintTakesTheLineOfWhatItNames) {
  const struct Case {
    const char* name;
    std::vector<SchemaViolation> complaints;
    std::vector<std::int64_t> lines;
  } cases[] = {
      {"an element of a section, of rows and after the rows",
       {Complaint(u"Naglowek", 0, u"DataOd"), Complaint(u"PKPIRWiersz", 2, u"K_7"),
        Complaint(u"Ctrl", 0, u"Suma")},
       {3, 17, 20}},
      {"the row itself, and an element missing from it",
       {Complaint(u"PKPIRWiersz", 1, u"PKPIRWiersz"), Complaint(u"PKPIRWiersz", 2, u"K_9")},
       {11, 15}},
      {"the second of two sections of a name, after a complaint in it",
       {Complaint(u"Spis", 0, u"P_5B"), Complaint(u"Spis", 0, u"P_5B")},
       {6, 9}},
      {"the root, at the beginning and at the end",
       {Complaint(u"JPK", 0, u"JPK"), Complaint(u"Naglowek", 0, u"DataOd"),
        Complaint(u"JPK", 0, u"JPK")},
       {1, 3, 1}},
      {"a section the document does not have",
       {Complaint(u"Naglowek", 0, u"DataOd"), Complaint(u"Brak", 0, u"X")},
       {3, 0}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinesIn(kDocument, c.complaints), c.lines);
  }
}

TEST(ComplaintLines, IsDoneAtTheLastComplaint) {
  const std::vector<SchemaViolation> complaints = {Complaint(u"PKPIRWiersz", 1, u"K_7")};
  ComplaintLines lines(complaints);
  DocumentScan scan(lines);
  const std::size_t rowEnd = kDocument.find("</PKPIRWiersz>");
  ASSERT_TRUE(scan.Write(kDocument.substr(0, rowEnd)));
  // Finish() is not called: done() has to become true from the element itself, while the row is
  // still open and the document incomplete.
  EXPECT_TRUE(lines.done());
  EXPECT_EQ(lines.lines(), std::vector<std::int64_t>{13});
}

}  // namespace
}  // namespace ledgerix
