#pragma once

// Where the bytes of a document go between the two validators of the schema check.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "xml/row_names.h"
#include "xml/schema_check.h"

namespace ledgerix {

class ShareValidator;
class SharedSchema;

// The run of rows is dealt to the validators in shares of `shareRows` rows taken in turn: the
// first validator has the even shares, the second the odd ones.

// The validator whose share holds the row at `index` of the run, counting from 0.
inline int ShareOf(std::int64_t index, std::size_t shareRows) {
  return static_cast<int>((index / static_cast<std::int64_t>(shareRows)) % 2);
}

// The row of the document that is the `local`-th row validator `share` was given, counting from
// 1; `given` of them lay in the run of `runRows` rows (-1 while the run goes on), and rows after
// the run come to the first validator only. Without shares the rows are the document's own.
inline std::int64_t DocumentRow(std::int64_t local, int share, std::size_t shareRows,
                                std::int64_t given, std::int64_t runRows) {
  if (shareRows == 0) return local;
  if (given >= 0 && local > given) return runRows + (local - given);
  const auto r = static_cast<std::int64_t>(shareRows);
  const std::int64_t index = local - 1;
  return ((index / r) * 2 + share) * r + index % r + 1;
}

// The writer's side of the check: a scan of the document's markup, just deep enough to find the
// root's children, that sends each byte to the validator it belongs to. The document before the
// first row goes to the first validator and is kept for the second, which starts with the first
// row of its first share; a row goes to the validator of its share; what lies between the rows
// to the first; what follows the run to both. A row is told as the validators' parsers tell it
// (RowTags: its local name in the root's namespace, whatever the prefix). The scan gives up,
// leaving the rest to the first validator alone, at markup it does not follow (a document type
// declaration), a beginning too long to keep, or a tag of the root or of its child whose names
// its bytes do not tell (or too long to keep).
class RowRouter {
 public:
  // Starts the first validator; `shareRows` 0 gives every byte to it. The followers follow the
  // first and the second validator.
  RowRouter(SchemaCheck::Form form, std::size_t keep, std::size_t shareRows,
            std::array<SchemaFollower*, 2> followers);
  // Abandons the validators that still run, and waits for them.
  ~RowRouter();
  RowRouter(const RowRouter&) = delete;
  RowRouter& operator=(const RowRouter&) = delete;

  void Write(std::string_view bytes);
  // The document is complete: what is left goes where it belongs, and the validators are waited
  // for. Called once.
  void Finish();

  ShareValidator& first() { return *first_; }
  // Null when the document was checked by one validator.
  ShareValidator* second() { return second_.get(); }

 private:
  // Header: before the first row (the bytes go to the first validator and are kept for the
  // second); Rows: in the run of rows (to the validator of the current share); After: after it,
  // or with no shares at all (to both validators, or the first alone).
  enum class Phase { Header, Rows, After };
  // Where the scan is: text, "<" seen, a start tag's name, inside a start tag, in a quoted
  // value, an end tag, "<!" seen, a comment, a CDATA section, a processing instruction.
  enum class Lex { Text, Open, Name, Tag, Quoted, EndTag, Bang, Comment, CData, Pi };
  // What a tag that begins among the root's children turns out to be.
  enum class Tag { Row, Other, End, Markup };

  void Decide(Tag tag);
  bool TagEnds();
  void GiveUp();
  void Route(std::string_view bytes);
  void RowBegins();
  void RowsEnd();
  bool StartSecond();

  std::shared_ptr<SharedSchema> schema_;
  SchemaFollower* secondFollower_;
  std::unique_ptr<ShareValidator> first_;
  std::unique_ptr<ShareValidator> second_;

  Phase phase_ = Phase::Header;
  Lex lex_ = Lex::Text;
  std::size_t depth_ = 0;  // elements open
  char quote_ = 0;         // the quote that ends the value being read
  bool slash_ = false;     // the last character read in a start tag was "/"
  char before1_ = 0;       // the last two characters read in a comment or the like
  char before2_ = 0;
  bool deciding_ = false;    // a tag among the root's children waits for its end
  std::string held_;         // its bytes from earlier pieces
  bool inTag_ = false;       // in the start tag of the root or of its child
  std::size_t tagFrom_ = 0;  // where it began in the piece being read (0: in an earlier one)
  std::string tag_;          // its bytes from earlier pieces, then whole
  RowTags rowTags_;
  std::string header_;                       // the document before its first row
  std::int64_t rows_ = 0;                    // rows begun
  std::array<std::int64_t, 2> given_{0, 0};  // rows given to each validator
  int share_ = 0;                            // the validator of the current share
  int to_ = 0;  // the validator the bytes go to now: the share's, or between rows the first
};

}  // namespace ledgerix
