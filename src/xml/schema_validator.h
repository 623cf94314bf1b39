#pragma once

// One of the two validators of the schema check: the work of one checking thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "xml/schema_check.h"
#include "xml/schema_threads.h"
#include "xml/schema_violation.h"

namespace ledgerix {

class SchemaText;

// Validates the document its queue receives against the compiled schema, and keeps the
// complaints it is to report. The first (share 0) compiles the schema for both and
// reports everything but what lies inside the other's rows; the second (share 1) reports only
// what lies inside the rows it was given.
class ShareValidator {
 public:
  // `follower`, when given, follows the document as this validator parses it.
  ShareValidator(SchemaCheck::Form form, std::size_t keep, int share, std::size_t shareRows,
                 std::shared_ptr<SharedSchema> schema, SchemaFollower* follower);

  // Starts the checking thread; false when it cannot start, with the verdict saying why.
  bool Start();
  // The queue that feeds the thread, for the writer.
  CheckThread& queue() { return thread_; }

  SchemaCheck::Form form() const { return form_; }
  std::size_t keep() const { return keep_; }
  int share() const { return share_; }
  std::size_t shareRows() const { return shareRows_; }

  // Once the thread has ended: its verdict on what it reports; for each complaint described,
  // the keys that put complaints in document order (where it lies: 0 before the rows, 1 in the
  // run of rows, 2 after it; and its row); the validator's own result; and the section where
  // the document stood at the end.
  SchemaVerdict& verdict() { return verdict_; }
  const std::vector<std::pair<int, std::int64_t>>& order() const { return order_; }
  int result() const { return result_; }
  // Whether the parse stopped short: what it was given is not well-formed, or the validator
  // failed.
  bool malformed() const { return malformed_; }
  const std::string& section() const { return locator_.section(); }

 private:
  // Runs f on the validator behind a callback's context, keeping an error from leaving the
  // callback.
  template <class F>
  static void Safely(void* context, F f);

  void Run();
  void Validate(xmlSchemaValidCtxtPtr validator);
  void Complain(const xmlError* error);
  // An element begins: the follower learns it, and where a child of the root lies.
  void Follow(std::string_view localName, std::string_view nameSpace);
  void Pass(SchemaText& to, std::string_view text);
  void EndText();

  const SchemaCheck::Form form_;
  const std::size_t keep_;
  const int share_;
  const std::size_t shareRows_;  // rows in a share; 0: no shares
  const std::shared_ptr<SharedSchema> schema_;
  SchemaFollower* const follower_;

  ViolationLocator locator_;
  // The validator's own handlers, behind ours during the parse, and the texts on their way.
  xmlSAXHandlerPtr schemaSax_ = nullptr;
  void* schemaContext_ = nullptr;
  SchemaText* text_ = nullptr;
  SchemaText* cdata_ = nullptr;
  SchemaVerdict verdict_;
  std::vector<std::pair<int, std::int64_t>> order_;
  int result_ = 0;
  bool malformed_ = false;
  // The first error raised inside a callback of the validator; it may not pass through the
  // validator's C code, so it is kept here and ends the check as not done.
  std::u16string internalError_;

  // Last: ended first, before what it works on.
  CheckThread thread_;
};

}  // namespace ledgerix
