#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/document.h"
#include "xml/document_scan.h"

namespace ledgerix {

class RowRouter;

// One complaint of the schema about a document.
struct SchemaViolation {
  // The child of the root it lies in ("Naglowek", "PKPIRWiersz", ...); the root's own name for a
  // complaint about the root.
  std::u16string section;
  // Within a "PKPIRWiersz": which one, counting from 1, and the text of its "K_1" (empty when it
  // has none). 0 elsewhere.
  std::int64_t row = 0;
  std::u16string k1;
  // The element complained about (its local name), and the offending value: the attribute's
  // value for a complaint about an attribute, otherwise the element's text when it holds no
  // elements; nothing for an element with children.
  std::u16string element;
  std::optional<std::u16string> value;
  // The validator's own words, with the namespace names left out.
  std::u16string message;
};

struct SchemaVerdict {
  // False when the check itself could not run; `failure` then says why.
  bool checked = false;
  // False when a validator's parse stopped short, as it does where the document is not
  // well-formed (or when the validator fails).
  bool wellFormed = true;
  std::u16string failure;
  std::int64_t count = 0;                // the complaints in all
  std::vector<SchemaViolation> details;  // the first of them, up to the limit given

  bool valid() const { return checked && count == 0; }
};

// Checks a document against the JPK_PKPIR schema of its form variant while it is written. The
// writer hands over its bytes as it produces them (a DocumentSink); other threads parse and
// validate them, fed through small bounded queues, so memory stays the same whatever the
// document's size and the writer waits only when the check falls behind. The schemas are the
// ones compiled into the program; no file is read and the network is never used.
//
// The ledger's rows (the run of "PKPIRWiersz" children of the root) are checked by two threads
// at once, in shares of `shareRows` rows taken in turn: the first thread checks the document with
// the rows of the even shares, the second the same document with the rows of the odd shares. A
// row's validity depends on the row alone, so the two verdicts together are the verdict of the
// whole document: the second thread reports only what it finds inside its rows, the first
// everything else, and the complaints are put back into document order. The second thread
// starts with the first row of its first share, so a short document is checked by one.
// Follows the document as one validator parses it, on that validator's thread: the events of
// ScanEvents (with line 0, since the validator sees the rows of the other one left out), and
// before each child of the root begins, where it lies. Each follower sees the root, the document
// before the rows and its own rows; what follows the run of rows comes to both.
class SchemaFollower : public ScanEvents {
 public:
  // A child of the root begins: a row ("PKPIRWiersz") and its number among the document's rows,
  // counting from 1; or another child and the number of the document's rows before it. `own`
  // says whether this validator is the one to report what lies in it: the first reports all
  // but the second's rows.
  virtual void ChildBegins(bool row, std::int64_t place, bool own) = 0;
};

class SchemaCheck : public DocumentSink {
 public:
  // The ledger's form variants, and the revenue record of lump-sum taxpayers (JPK_EWP(4)).
  enum class Form { Variant1, Variant2, Variant3, Ewp };
  static constexpr std::size_t kShareRows = 256;

  // Starts the check; `keep` is the number of complaints described in full; `shareRows` 0
  // checks the whole document on one thread. `followers`, when given, follow the first and the
  // second validator; they must outlive the check.
  explicit SchemaCheck(Form form, std::size_t keep = 10, std::size_t shareRows = kShareRows,
                       std::array<SchemaFollower*, 2> followers = {});
  // A check that was not finished is abandoned: the threads stop at once.
  ~SchemaCheck() override;
  SchemaCheck(const SchemaCheck&) = delete;
  SchemaCheck& operator=(const SchemaCheck&) = delete;

  // The next bytes of the document.
  void Write(std::string_view bytes) override;
  // The document is complete: waits for the verdict. Called once.
  SchemaVerdict Finish();

 private:
  std::unique_ptr<RowRouter> router_;
};

// The form variant whose schema a document with the namespaces of `warForm` is checked
// against: those of variant 1 for 1, of variant 3 for 3, those of variant 2 for any other
// number.
SchemaCheck::Form SchemaFormOf(std::int32_t warForm);

}  // namespace ledgerix
