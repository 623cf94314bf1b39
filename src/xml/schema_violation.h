#pragma once

// Where in a document a complaint of the schema validator lies, and what it is about: the
// section, the row and its "K_1", the element and its value, and the validator's words.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/row_names.h"
#include "xml/schema_check.h"

namespace ledgerix {

// The validator's message without namespace names ("{http://...}K_3" reads "K_3"; a set of
// values such as "{'1'}" stays, a long one cut after its first values) and without its line end.
std::u16string CleanMessage(std::string_view message);

// A value as a complaint shows it (ShownValue): at most kValueShown characters. Of a text, no
// more than kValueKept bytes are kept.
inline constexpr std::size_t kValueShown = 200;
inline constexpr std::size_t kValueKept = 4 * kValueShown;

// What a complaint is about, and where it lies, as the document stood when it was raised.
struct ComplaintPlace {
  std::string_view element;    // the element the complaint names (its local name), or nothing
  std::string_view attribute;  // the attribute it names, or nothing
  bool aboutOpen = false;      // the element named is the one open last: its start is at fault
  bool aboutEnded = false;     // the element named is the one closed last: its content is
  bool root = false;           // the complaint is about the root itself
  bool inRow = false;          // it lies in the row begun last
  std::int64_t row = 0;        // rows begun so far
  std::size_t depth = 0;       // elements open, 1: the root
};

// Follows a document as the validator's parser reads it, just enough to tell where each
// complaint lies, and describes the complaints. A complaint about an element's start comes
// before its text, and one in a row may come before the row's "K_1": such details are filled in
// as the document goes on. Storage is reused from element to element.
class ViolationLocator {
 public:
  // The parser's events: an element begins (its attributes follow it), text, an element ends.
  void StartElement(std::string_view localName, std::string_view nameSpace);
  void Attribute(std::string_view localName, std::string_view value);
  void Text(std::string_view text);
  void EndElement();

  // Where the complaint in these words lies; the place refers to `message`.
  ComplaintPlace Locate(std::string_view message) const;
  // Describes it, after those described so far; `documentRow` is its row's number in the
  // document, for a complaint in a row.
  void Describe(const ComplaintPlace& place, std::string_view message, std::int64_t documentRow);

  // The complaints described, in the order they were raised.
  std::vector<SchemaViolation>& details() { return details_; }
  // The section begun last: the child of the root, or the root's own name.
  const std::string& section() const { return section_; }
  // Elements open (1: the root), and rows begun so far.
  std::size_t depth() const { return depth_; }
  std::int64_t rows() const { return row_; }
  // The section begun last is a row.
  bool inRow() const { return inRow_; }

 private:
  struct Open {
    std::string name;  // local name
    bool hasChildren = false;
    std::vector<std::pair<std::string, std::string>> attributes;  // local name, value
    std::size_t attributeCount = 0;  // entries of `attributes` in use (the rest are spare)
  };
  std::vector<Open> stack_;  // the open elements; entries past `depth_` are spare storage
  std::size_t depth_ = 0;
  // The text of the element open last, since it was opened: its first kValueKept bytes, and
  // whether it went on.
  std::string text_;
  bool textLonger_ = false;
  std::string endedName_;
  std::string endedText_;
  bool endedLonger_ = false;
  bool endedLeaf_ = false;
  std::size_t endedDepth_ = 0;  // 1: the root
  std::string section_;
  RowNames rowNames_;
  std::int64_t row_ = 0;  // rows begun so far
  bool inRow_ = false;
  std::u16string k1_;  // as shown
  bool k1Known_ = false;

  std::vector<SchemaViolation> details_;
  // Complaints whose value or row number come later in the document: (index, depth).
  std::vector<std::pair<std::size_t, std::size_t>> pendingValues_;
  std::vector<std::size_t> pendingK1_;
};

}  // namespace ledgerix
