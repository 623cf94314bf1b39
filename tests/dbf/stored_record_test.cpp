#include "dbf/stored_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ledgerix::dbf {
namespace {

// A buffer of exactly `size` bytes and the room behind them (AddressSanitizer builds catch a copy
// that goes further).
std::vector<char> Buffer(std::size_t size, char fill) {
  return std::vector<char>(size + kCopySlack, fill);
}

std::string Repeat(std::size_t n, char c) {
  return std::string(n, c);
}

struct RoundTripCase {
  const char* name;
  std::string record;
  bool shrinks;  // stored shorter than the record, else stored as it is
};

// Records of lengths around the sixteen bytes copied at once and the 64 bytes marked at once,
// blanks alone, no blanks, short gaps that stay bytes, and stretches longer than a part counts.
TEST(StoredRecord, EveryRecordComesBackWholeAndAsFarAsAnyPrefix) {
  const std::string gaps = "a b  c   d";  // no run of four blanks
  const RoundTripCase cases[] = {
      {"OneBlank", " ", false},
      {"OneByte", "x", false},
      {"Blanks15", Repeat(15, ' '), true},
      {"Blanks16", Repeat(16, ' '), true},
      {"Blanks17", Repeat(17, ' '), true},
      {"Full15", Repeat(15, 'x'), false},
      {"Full16", Repeat(16, 'x'), false},
      {"Full17", Repeat(17, 'x'), false},
      {"Full64", Repeat(64, '\xFF'), false},
      {"Full65", std::string(65, '\0'), false},
      {"ShortGapsStay", gaps + gaps + gaps, false},
      {"FourBlanksTooFewToGain", "a    b", false},
      {"TextThenBlanks16", "x" + Repeat(15, ' '), true},
      {"TextThenBlanks33", Repeat(17, 'x') + Repeat(16, ' '), true},
      {"FourBlanksEndTheRecord", Repeat(60, 'x') + Repeat(4, ' '), true},
      {"RunAcrossWords", Repeat(60, 'x') + Repeat(8, ' ') + Repeat(60, 'y'), true},
      {"RunsAtWordEdges", Repeat(63, 'x') + Repeat(65, ' ') + "y" + Repeat(63, ' ') + "z", true},
      {"LongerThanAPart", Repeat(300, 'k') + Repeat(600, ' ') + Repeat(256, 'k'), true},
      {"Longest", " 12" + Repeat(65000, ' ') + Repeat(532, 'q'), true},
      {"LongestBlanks", Repeat(65535, ' '), true},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t length = c.record.size();
    // Blanks behind the record must not be taken for part of it.
    std::vector<char> record(c.record.begin(), c.record.end());
    record.resize(length + kCopySlack, ' ');
    std::vector<char> out = Buffer(length, '\0');
    std::vector<std::uint64_t> words(StoreMarkWords(length));
    const std::size_t storedLength = StoreRecord(record.data(), length, out.data(), words.data());
    EXPECT_EQ(storedLength < length, c.shrinks) << storedLength;
    ASSERT_LE(storedLength, length);
    if (storedLength == length) {
      EXPECT_EQ(std::string(out.data(), length), c.record);
    }

    std::vector<char> stored = Buffer(storedLength, '\0');
    std::copy(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(storedLength), stored.begin());
    std::vector<char> restored = Buffer(length, '#');
    ASSERT_TRUE(RestoreRecord(stored.data(), storedLength, restored.data(), length));
    EXPECT_EQ(std::string(restored.data(), length), c.record);
    for (const std::size_t prefix : {std::size_t{1}, (length + 1) / 2, length}) {
      std::vector<char> head = Buffer(length, '#');
      ASSERT_TRUE(RestorePrefix(stored.data(), storedLength, head.data(), length, prefix));
      EXPECT_EQ(std::string(head.data(), prefix), c.record.substr(0, prefix)) << prefix;
    }
  }
}

// Stored bytes that do not make a record of the length (a damaged scratch file) are refused.
TEST(StoredRecord, DamagedPartsAreRefused) {
  constexpr std::size_t kLength = 8;
  const struct {
    const char* name;
    std::string stored;
    std::size_t prefix;  // restored as far as this
  } cases[] = {
      {"KeptPastTheStoredBytes",
       std::string("\x03"
                   "ab",
                   3),
       1},
      {"NoBlankCountAfterKept",
       std::string("\x02"
                   "ab",
                   3),
       1},
      {"BlanksPastTheRecord",
       std::string("\x02"
                   "ab\x07",
                   4),
       1},
      {"KeptPastTheRecord",
       std::string("\x09"
                   "abcdefghi\x00",
                   11),
       1},
      {"EndsBeforeTheRecord",
       std::string("\x02"
                   "ab\x03",
                   4),
       6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> stored = Buffer(c.stored.size(), '\0');
    c.stored.copy(stored.data(), c.stored.size());
    std::vector<char> record = Buffer(kLength, '#');
    EXPECT_FALSE(RestoreRecord(stored.data(), c.stored.size(), record.data(), kLength));
    EXPECT_FALSE(RestorePrefix(stored.data(), c.stored.size(), record.data(), kLength, c.prefix));
  }
  // Bytes left over once the record is whole spoil the record, not a prefix that ends before.
  const std::string over(
      "\x02"
      "ab\x06\x00",
      5);
  std::vector<char> stored = Buffer(over.size(), '\0');
  over.copy(stored.data(), over.size());
  std::vector<char> record = Buffer(kLength, '#');
  EXPECT_FALSE(RestoreRecord(stored.data(), over.size(), record.data(), kLength));
  EXPECT_TRUE(RestorePrefix(stored.data(), over.size(), record.data(), kLength, 4));
  EXPECT_EQ(std::string(record.data(), 4), "ab  ");
}

}  // namespace
}  // namespace ledgerix::dbf
