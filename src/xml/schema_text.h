#pragma once

// The text of an element as the schema validator is given it: whole when short, and for a long
// one a bounded stand-in with the same verdict, so that no text is held whole whatever its size.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ledgerix {

// libxml2's validator joins every piece of an element's text into one value before it judges
// it, so a text of 160 MB would be held whole (and joined at a cost that grows with its square).
// Every simple type of the JPK_PKPIR schemas bounds its valid values: at most 3500 characters
// (a length facet, an enumeration, a pattern of bounded length), or a number or date whose only
// unbounded parts are white space around a collapsed value, runs of one repeated digit (leading
// zeros, trailing zeros of a fraction) and the digits of a fraction of a second. The stand-in
// keeps exactly those things that decide:
//
// - the first kVerbatim bytes are given as they are (a text no longer is given whole);
// - past them a run of white space is given as its first character (for a type that collapses
//   white space it is one space either way; for any other, the text is already longer than any
//   length it allows), and a run of one repeated character as its first kRun (longer than any
//   length allowed, and the same number when the characters are zeros);
// - past kMost bytes given, no valid value of a bounded type can remain, so the rest is dropped,
//   except at least its last kTail bytes and, before them, the first kMostOthers characters that
//   are no digit (so that a fraction of a second is still judged by its end and by anything in
//   it that is no digit).
//
// The verdict and the complaint are the schema's own; the value a complaint shows is cut by the
// validator's locator, not taken from here.
class SchemaText {
 public:
  static constexpr std::size_t kVerbatim = 4096;
  static constexpr std::size_t kRun = 4096;
  static constexpr std::size_t kMost = 64 * 1024;
  static constexpr std::size_t kTail = 64;
  static constexpr std::size_t kMostOthers = 256;  // characters that are no digit, past kMost

  // `give` hands a piece of the stand-in to the validator.
  explicit SchemaText(std::function<void(std::string_view)> give) : give_(std::move(give)) {}

  // The next piece of the text.
  void Add(std::string_view piece);
  // The text has ended (an element begins or ends): what is held is given, and the next text
  // begins afresh.
  void End() {
    if (seen_ > kVerbatim) {
      EndLong();
    } else {
      seen_ = 0;  // a short text was given as it came
    }
  }

 private:
  void EndLong();
  void Keep(char c);
  void Flush();

  std::function<void(std::string_view)> give_;
  std::size_t seen_ = 0;   // bytes of the text so far
  std::size_t given_ = 0;  // bytes of the stand-in so far
  char last_ = 0;          // the text's last byte
  std::size_t run_ = 0;    // how many times it came in a row
  std::string pending_;    // the stand-in not yet given
  std::string tail_;       // past kMost: the last bytes, whole characters
  std::size_t others_ = 0;
};

}  // namespace ledgerix
