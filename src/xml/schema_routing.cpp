#include "xml/schema_routing.h"

#include <cstring>

#include "xml/schema_threads.h"
#include "xml/schema_validator.h"
#include "xml/schema_violation.h"

namespace ledgerix {

namespace {

// The beginning of a document, before its first row, kept for the second validator; a longer
// one is checked by one.
constexpr std::size_t kHeaderKept = 1 << 20;
// The longest start tag of the root or of its child whose names are told; at a longer one the
// scan gives up.
constexpr std::size_t kTagKept = 64 * 1024;

// The characters that end an element's name in a tag.
bool EndsName(char c) {
  return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

RowRouter::RowRouter(SchemaCheck::Form form, std::size_t keep, std::size_t shareRows,
                     std::array<SchemaFollower*, 2> followers)
    : schema_(std::make_shared<SharedSchema>()),
      secondFollower_(followers[1]),
      first_(std::make_unique<ShareValidator>(form, keep, 0, shareRows, schema_, followers[0])) {
  const bool started = first_->Start();
  if (shareRows == 0 || !started) RowsEnd();
}

RowRouter::~RowRouter() {
  // Both are told first, so that they stop together; each is waited for as it goes.
  for (ShareValidator* validator : {first_.get(), second_.get()}) {
    if (validator != nullptr) validator->queue().Abandon();
  }
}

void RowRouter::Write(std::string_view bytes) {
  const char* const p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t done = 0;  // the bytes before are routed, or held with the tag being decided
  std::size_t i = 0;
  while (i < n && (phase_ == Phase::Header || phase_ == Phase::Rows)) {
    const char c = p[i];
    switch (lex_) {
      case Lex::Text: {
        const void* lt = std::memchr(p + i, '<', n - i);
        if (lt == nullptr) {
          i = n;
          break;
        }
        i = static_cast<std::size_t>(static_cast<const char*>(lt) - p);
        lex_ = Lex::Open;
        if (depth_ <= 1) {
          // The tag of the root or of one of its children: its names tell what it is.
          inTag_ = true;
          tagFrom_ = i;
          tag_.clear();
        }
        if (depth_ == 1) {
          // A child of the root begins: what precedes it goes where it belongs, and the tag
          // waits until its name tells where it goes.
          Route(bytes.substr(done, i - done));
          done = i;
          if (phase_ == Phase::After) break;  // the beginning was too long to keep
          deciding_ = true;
        }
        ++i;
        break;
      }
      case Lex::Open:
        if (c == '/') {
          lex_ = Lex::EndTag;
          inTag_ = false;
          if (deciding_) Decide(Tag::End);
        } else if (c == '!' || c == '?') {
          lex_ = c == '!' ? Lex::Bang : Lex::Pi;
          inTag_ = false;
          before1_ = before2_ = 0;
          if (deciding_) Decide(Tag::Markup);
        } else {
          lex_ = Lex::Name;
          slash_ = false;
        }
        ++i;
        break;
      case Lex::Name: {
        while (i < n && !EndsName(p[i])) ++i;
        if (i < n) lex_ = Lex::Tag;  // the name's end again, inside the tag
        break;
      }
      case Lex::Tag:
        for (; i < n; ++i) {
          const char t = p[i];
          if (t == '"' || t == '\'') {
            quote_ = t;
            lex_ = Lex::Quoted;
            ++i;
            break;
          }
          if (t == '>') {
            if (inTag_) {
              // The start tag of the root or of its child is whole: what it is is settled.
              tag_.append(p + tagFrom_, i + 1 - tagFrom_);
              inTag_ = false;
              if (!TagEnds()) {
                GiveUp();
                break;
              }
            }
            if (!slash_) ++depth_;
            lex_ = Lex::Text;
            ++i;
            break;
          }
          slash_ = t == '/';
        }
        break;
      case Lex::Quoted: {
        const void* q = std::memchr(p + i, quote_, n - i);
        if (q == nullptr) {
          i = n;
          break;
        }
        i = static_cast<std::size_t>(static_cast<const char*>(q) - p) + 1;
        slash_ = false;
        lex_ = Lex::Tag;
        break;
      }
      case Lex::EndTag: {
        const void* gt = std::memchr(p + i, '>', n - i);
        if (gt == nullptr) {
          i = n;
          break;
        }
        i = static_cast<std::size_t>(static_cast<const char*>(gt) - p) + 1;
        if (depth_ > 0) --depth_;
        lex_ = Lex::Text;
        if (depth_ == 1 && phase_ == Phase::Rows && to_ != 0) {
          // A row of the second validator ended: what lies between it and the next child of
          // the root goes to the first, which reports all that lies outside the rows.
          Route(bytes.substr(done, i - done));
          done = i;
          to_ = 0;
        }
        break;
      }
      case Lex::Bang:
        if (c == '-') {
          lex_ = Lex::Comment;
        } else if (c == '[') {
          lex_ = Lex::CData;
        } else {
          // A document type declaration, or no markup this scan knows: one validator checks
          // the rest.
          RowsEnd();
        }
        ++i;
        break;
      case Lex::Comment:
      case Lex::CData:
      case Lex::Pi: {
        const char closing = lex_ == Lex::Comment ? '-' : lex_ == Lex::CData ? ']' : '?';
        const bool ends =
            c == '>' && before1_ == closing && (lex_ == Lex::Pi || before2_ == closing);
        before2_ = before1_;
        before1_ = c;
        if (ends) lex_ = Lex::Text;
        ++i;
        break;
      }
    }
  }
  if (inTag_ && (phase_ == Phase::Header || phase_ == Phase::Rows)) {
    // A tag goes on in the next piece.
    tag_.append(p + tagFrom_, n - tagFrom_);
    tagFrom_ = 0;
    if (tag_.size() > kTagKept) GiveUp();
  }
  const std::string_view rest = bytes.substr(done);
  if (deciding_) {
    held_.append(rest);
  } else {
    Route(rest);
  }
}

// The start tag in `tag_` has ended, `depth_` elements open before it: the root's tag tells the
// namespaces of the document, a child's whether it is a row. False when its names cannot be
// told from its bytes.
bool RowRouter::TagEnds() {
  if (depth_ == 0) return rowTags_.Root(tag_);
  const RowTags::Kind kind = rowTags_.Child(tag_);
  if (kind == RowTags::Kind::kUnknown) return false;
  if (deciding_) Decide(kind == RowTags::Kind::kRow ? Tag::Row : Tag::Other);
  return true;
}

// The scan does not follow the document further: the run of rows ends here, and the rest,
// with the tag held, goes to both validators (the first alone when the second has not begun).
// The validators tell the rows that follow by their own parse, as rows after the run.
void RowRouter::GiveUp() {
  RowsEnd();
  inTag_ = false;
  tag_ = std::string();
  if (deciding_) {
    deciding_ = false;
    Route(held_);
    held_ = std::string();
  }
}

// Settles where the tag being decided goes, with its bytes so far.
void RowRouter::Decide(Tag tag) {
  if (tag == Tag::Row) {
    RowBegins();
  } else if (tag != Tag::Markup && phase_ == Phase::Rows) {
    RowsEnd();
  }
  deciding_ = false;
  if (!held_.empty()) {
    Route(held_);
    held_.clear();
  }
}

void RowRouter::Route(std::string_view bytes) {
  if (bytes.empty()) return;
  switch (phase_) {
    case Phase::Header:
      first_->queue().Append(bytes);
      if (header_.size() + bytes.size() > kHeaderKept) {
        RowsEnd();  // too long a beginning to keep for a second validator: one checks it all
      } else {
        header_.append(bytes);
      }
      break;
    case Phase::Rows:
      (to_ == 0 ? first_ : second_)->queue().Append(bytes);
      break;
    case Phase::After:
      first_->queue().Append(bytes);
      if (second_) second_->queue().Append(bytes);
      break;
  }
}

// A row begins: the first of a share goes to the other validator, which starts with the first
// row it is given.
void RowRouter::RowBegins() {
  phase_ = Phase::Rows;
  const int to = ShareOf(rows_, first_->shareRows());
  if (to != share_) {
    // What the validator has of its share, so that it need not wait for its next share.
    (share_ == 0 ? first_ : second_)->queue().HandOver();
    if (!second_ && !StartSecond()) {
      RowsEnd();  // the first validator takes the rest
      return;
    }
    share_ = to;
  }
  to_ = to;
  ++rows_;
  ++given_[static_cast<std::size_t>(to)];
}

// The run of rows ends, or the scan gives up before it: both validators learn how many rows
// they were given, and what follows goes to both.
void RowRouter::RowsEnd() {
  phase_ = Phase::After;
  header_ = std::string();
  for (ShareValidator* validator : {first_.get(), second_.get()}) {
    if (validator == nullptr) continue;
    validator->queue().EndRun({given_[static_cast<std::size_t>(validator->share())], rows_});
  }
}

bool RowRouter::StartSecond() {
  auto second = std::make_unique<ShareValidator>(first_->form(), first_->keep(), 1,
                                                 first_->shareRows(), schema_, secondFollower_);
  if (!second->Start()) return false;
  second_ = std::move(second);
  // The document's beginning, as the first validator had it.
  for (std::size_t at = 0; at < header_.size(); at += CheckThread::kBlock) {
    second_->queue().Append(std::string_view(header_).substr(at, CheckThread::kBlock));
  }
  header_ = std::string();
  return true;
}

void RowRouter::Finish() {
  if (!first_->queue().Started()) return;
  if (phase_ == Phase::Rows) RowsEnd();
  inTag_ = false;
  if (!held_.empty()) {
    // A tag cut short by the end of the document.
    Route(held_);
    held_.clear();
  }
  for (ShareValidator* validator : {first_.get(), second_.get()}) {
    if (validator != nullptr) validator->queue().End();
  }
  for (ShareValidator* validator : {first_.get(), second_.get()}) {
    if (validator != nullptr) validator->queue().Join();
  }
}

}  // namespace ledgerix
