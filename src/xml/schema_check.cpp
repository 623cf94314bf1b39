/*
 * Folds the findings of one or two validator threads into a single verdict. Written bytes pass
 * straight to the router, which deals them out; the results are read only after the router has
 * finished and waited for the threads. Finish then moves the complaints out of the validators, so
 * it comes once, after the last Write.
 */
#include "xml/schema_check.h"

#include <utility>

#include "base/unicode.h"
#include "xml/schema_routing.h"
#include "xml/schema_validator.h"

namespace ledgerix {

SchemaCheck::SchemaCheck(Form form, std::size_t keep, std::size_t shareRows,
                         std::array<SchemaFollower*, 2> followers)
    : router_(std::make_unique<RowRouter>(form, keep, shareRows, followers)) {}

// Defined here because the header only declares RowRouter, and unique_ptr needs the whole type to
// delete it.
SchemaCheck::~SchemaCheck() = default;

void SchemaCheck::Write(std::string_view bytes) {
  router_->Write(bytes);
}

SchemaVerdict SchemaCheck::Finish() {
  router_->Finish();
  ShareValidator& a = router_->first();
  ShareValidator* const b = router_->second();
  // If either side could not run, its verdict stands for the whole, the first validator's before
  // the second's; complaints from half the rows would not be a verdict.
  if (!a.verdict().checked) return a.verdict();
  if (b != nullptr && !b->verdict().checked) return b->verdict();
  SchemaVerdict verdict;
  verdict.checked = true;
  verdict.wellFormed = !a.malformed() && (b == nullptr || !b->malformed());
  verdict.count = a.verdict().count;
  std::vector<SchemaViolation>& fromA = a.verdict().details;
  if (b == nullptr) {
    verdict.details = std::move(fromA);
  } else {
    // Both validators' complaints in document order: each one's are in order already.
    std::vector<SchemaViolation>& fromB = b->verdict().details;
    verdict.count += b->verdict().count;
    std::size_t i = 0, j = 0;
    while (verdict.details.size() < a.keep() && (i < fromA.size() || j < fromB.size())) {
      // On a tie the second validator's complaint goes first. Places 1 and 5 from the first and 3
      // from the second come out as 1, 3, 5.
      const bool takeA = j == fromB.size() || (i < fromA.size() && a.order()[i] < b->order()[j]);
      verdict.details.push_back(std::move(takeA ? fromA[i++] : fromB[j++]));
    }
  }
  // Whatever the validator found without saying it in words still fails the document.
  const ShareValidator* failing = a.result() != 0                    ? &a
                                  : b != nullptr && b->result() != 0 ? b
                                                                     : nullptr;
  if (failing != nullptr && verdict.count == 0) {
    ++verdict.count;
    SchemaViolation v;
    v.section = Utf8ToUtf16(failing->section());
    v.message = failing->result() > 0 ? u"The document is not valid (error " +
                                            Utf8ToUtf16(std::to_string(failing->result())) + u")"
                                      : u"The validator failed";
    // With a limit of 0 the count has still risen, so valid() is false.
    if (a.keep() > 0) verdict.details.push_back(std::move(v));
  }
  return verdict;
}

SchemaCheck::Form SchemaFormOf(std::int32_t warForm) {
  if (warForm == 1) return SchemaCheck::Form::Variant1;
  return warForm == 3 ? SchemaCheck::Form::Variant3 : SchemaCheck::Form::Variant2;
}

}  // namespace ledgerix
