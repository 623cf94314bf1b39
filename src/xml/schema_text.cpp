#include "xml/schema_text.h"

namespace ledgerix {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A byte that continues a character begun before it.
bool Continues(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

void SchemaText::Add(std::string_view piece) {
  if (seen_ + piece.size() <= kVerbatim) {
    // Short text, the usual: given at once.
    seen_ += piece.size();
    give_(piece);
    return;
  }
  if (seen_ > 0 && seen_ <= kVerbatim && pending_.empty()) {
    // What came before was given as it came; the runs are counted from here.
    given_ = seen_;
    last_ = 0;
    run_ = 0;
  }
  for (const char c : piece) Keep(c);
  // The validator joins what it is given: in large pieces the joining costs little.
  if (pending_.size() >= kVerbatim) Flush();
}

void SchemaText::Keep(char c) {
  const bool repeated = c == last_ || (IsSpace(c) && IsSpace(last_));
  run_ = repeated ? run_ + 1 : 1;
  last_ = c;
  if (seen_++ < kVerbatim) {
    pending_ += c;
    ++given_;
    return;
  }
  if (Continues(c)) {
    // Goes where the character it continues went.
  } else if (IsSpace(c) ? run_ > 1 : run_ > kRun) {
    return;
  }
  if (given_ < kMost || (Continues(c) && tail_.empty())) {
    pending_ += c;
    ++given_;
    return;
  }
  tail_ += c;
  if (tail_.size() < 2 * kTail) return;
  // The oldest characters leave the tail, kTail bytes at a time (to a character's end): a digit
  // is dropped, anything else is given.
  std::size_t at = 0;
  while (at < kTail) {
    std::size_t end = at + 1;
    while (end < tail_.size() && Continues(tail_[end])) ++end;
    if (!(end == at + 1 && IsDigit(tail_[at])) && others_ < kMostOthers) {
      ++others_;
      pending_.append(tail_, at, end - at);
      given_ += end - at;
    }
    at = end;
  }
  tail_.erase(0, at);
}

void SchemaText::Flush() {
  if (pending_.empty()) return;
  give_(pending_);
  pending_.clear();
}

void SchemaText::EndLong() {
  pending_ += tail_;
  Flush();
  tail_.clear();
  seen_ = given_ = run_ = others_ = 0;
  last_ = 0;
}

}  // namespace ledgerix
