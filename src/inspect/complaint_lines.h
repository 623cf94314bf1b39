#pragma once

// The lines of findings named by section, row and element (the schema's complaints, and the
// file's own findings made by following the validators), found by a second scan of the document.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "xml/document_scan.h"
#include "xml/row_names.h"
#include "xml/schema_check.h"

namespace ledgerix {

// The schema check names where a complaint lies by its section, its row and its element, not by
// line, since its validators see the rows dealt between them; so does a FileCheck following
// them. This follows the document again and gives each complaint the line of the element it names:
// in its row, or in its section, the first element of that name at or after the complaint before it
// (complaints come in document order); the row's or the section's own line when the element is not
// in it (a missing child, say). The scan may stop as soon as done() says so.
class ComplaintLines : public ScanEvents {
 public:
  // REQUIRES: `complaints` outlives this and stays unchanged.
  explicit ComplaintLines(const std::vector<SchemaViolation>& complaints);

  void StartElement(std::string_view localName, std::string_view nameSpace,
                    std::int64_t line) override;
  void Attribute(std::string_view, std::string_view) override {}
  void Text(std::string_view) override {}
  void EndElement() override;

  bool done() const { return next_ == complaints_.size(); }
  // The line of each complaint, 0 for one not found (after the document ended early).
  const std::vector<std::int64_t>& lines() const { return lines_; }

 private:
  // The complaint next in line has its line: on to the one after it.
  void Found(std::int64_t line);
  // Assigns the lines of the complaints that lie in the row or section just ending.
  void Closing(std::int64_t line);
  bool InPlace(const SchemaViolation& c) const;
  // Complaints about the root take its line, and those of rows passed none; at the start of an
  // element, those of a section passed take its line: another of that name did not follow it.
  void Settle(bool atStart);

  const std::vector<SchemaViolation>& complaints_;
  std::vector<std::int64_t> lines_;
  std::size_t next_ = 0;
  std::size_t depth_ = 0;  // elements open; 1: the root
  std::string root_;       // the root's local name
  std::string section_;    // the open child of the root
  RowNames rowNames_;
  std::int64_t rootLine_ = 0;
  std::int64_t sectionLine_ = 0;
  std::int64_t rows_ = 0;  // rows begun
  bool inRow_ = false;
  // The element of the complaint found last in the open section: a later complaint naming the
  // same element lies in a later section of the same name (a second "PKPIRSpis", say), not in
  // this one.
  std::u16string foundElement_;
  // The sections other than rows closed so far, by name, with the line of the last of each name
  // (a document has a handful of names; a longer list stops growing).
  std::vector<std::pair<std::string, std::int64_t>> passed_;
};

}  // namespace ledgerix
