/*
 * Gives each complaint a line by following the scan with one cursor, `next_`, that moves forward
 * only. StartElement updates the open section or row, lets Settle deal with complaints whose place
 * has gone by, and then tries the element itself. EndElement lets Closing hand out the section's
 * or row's own line. The cursor works because complaints come in document order: one that can't be
 * placed yet holds back those after it.
 */
#include "inspect/complaint_lines.h"

namespace ledgerix {

namespace {

constexpr std::size_t kMostSectionNames = 32;

bool Same(const std::u16string& a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != static_cast<unsigned char>(b[i])) return false;
  return true;
}

}  // namespace

ComplaintLines::ComplaintLines(const std::vector<SchemaViolation>& complaints)
    : complaints_(complaints), lines_(complaints.size(), 0) {}

bool ComplaintLines::InPlace(const SchemaViolation& c) const {
  if (c.row > 0) return inRow_ && rows_ == c.row;
  return depth_ >= 2 && !inRow_ && Same(c.section, section_);
}

void ComplaintLines::Found(std::int64_t line) {
  // The element name is taken before `next_` moves on, since it belongs to the complaint just
  // placed.
  if (depth_ >= 2) foundElement_ = complaints_[next_].element;
  lines_[next_++] = line;
}

void ComplaintLines::Settle(bool atStart) {
  while (!done()) {
    const SchemaViolation& c = complaints_[next_];
    if (depth_ >= 1 && c.row == 0 && Same(c.section, root_)) {
      Found(rootLine_);
      continue;
    }
    // With row 3 open, complaints about rows 1 and 2 are too late; once it has closed, so is one
    // about row 3 (3 < 3 + 1).
    if (c.row > 0 && c.row < rows_ + (inRow_ ? 0 : 1)) {
      Found(0);  // a row passed without the element: cannot happen for a row the scan saw whole
      continue;
    }
    if (atStart && c.row == 0 && !InPlace(c)) {
      bool seen = false;
      for (const auto& [name, line] : passed_) {
        if (Same(c.section, name)) {
          Found(line);
          seen = true;
          break;
        }
      }
      if (seen) continue;
    }
    break;
  }
}

void ComplaintLines::StartElement(std::string_view localName, std::string_view nameSpace,
                                  std::int64_t line) {
  ++depth_;
  const bool row = rowNames_.Begins(depth_, localName, nameSpace);
  if (depth_ == 1) {
    root_.assign(localName);
    rootLine_ = line;
  } else if (depth_ == 2) {
    section_.assign(localName);
    sectionLine_ = line;
    inRow_ = row;
    if (inRow_) ++rows_;
  }
  Settle(true);
  // One complaint an element: a second one naming the same element lies in a later one.
  if (!done() && depth_ >= 2 && InPlace(complaints_[next_]) &&
      Same(complaints_[next_].element, localName)) {
    Found(line);
    Settle(true);
  }
}

void ComplaintLines::EndElement() {
  if (depth_ == 2) Closing(sectionLine_);
  if (depth_ == 1) {
    while (!done()) Found(0);
  }
  if (depth_ > 0) --depth_;
  // `passed_` isn't consulted here, because another section of the same name may still follow.
  if (depth_ >= 1) Settle(false);
}

void ComplaintLines::Closing(std::int64_t line) {
  while (!done() && InPlace(complaints_[next_]) &&
         (inRow_ || complaints_[next_].element != foundElement_))
    Found(line);
  foundElement_.clear();
  if (!inRow_) {
    bool known = false;
    for (auto& [name, last] : passed_) {
      if (name == section_) {
        last = line;
        known = true;
      }
    }
    if (!known && passed_.size() < kMostSectionNames) passed_.emplace_back(section_, line);
  }
  inRow_ = false;
  section_.clear();
}

}  // namespace ledgerix
