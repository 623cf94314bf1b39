// Stores records made from arbitrary bytes as the sort stores them in its runs, and restores them:
// each must come back as it was, whole and as far as a prefix, from a stored record no longer than
// the record (and the record as it is exactly when as long). Every buffer has only kCopySlack
// bytes of room behind it, so that AddressSanitizer catches a copy that goes further; the room
// behind a record holds blanks, which must not be taken for part of it, and a record is restored
// over bytes that are no blanks. Then the bytes of the records, taken as a damaged stored record,
// must be restored or refused without reaching past that room.
//
// The input: the record length (two bytes, little-endian; 0 stands for 65,535), a byte that sets
// how far the prefix goes, then up to 16 records of that length, one after the other, as tokens:
// a byte c below 128 and the c + 1 bytes after it, taken as they are, or a byte c of 128 or more,
// which stands for c - 127 blanks. Where the bytes end, the record ends in blanks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dbf/stored_record.h"

namespace {

using ledgerix::dbf::kCopySlack;

constexpr std::size_t kMaxRecords = 16;

// A buffer of exactly `size` bytes and the room behind them.
std::vector<char> Buffer(std::size_t size, char fill) {
  return std::vector<char>(size + kCopySlack, fill);
}

// Fills a record from the tokens at `at`; false when there were no tokens left.
bool ReadRecord(const std::uint8_t*& at, const std::uint8_t* end, char* record,
                std::size_t length) {
  if (at == end) return false;
  std::size_t filled = 0;
  while (filled < length && at < end) {
    const std::uint8_t c = *at++;
    if (c >= 128) {
      const std::size_t n = std::min<std::size_t>(c - 127, length - filled);
      std::memset(record + filled, ' ', n);
      filled += n;
    } else {
      const std::size_t n =
          std::min({std::size_t{c} + 1, length - filled, static_cast<std::size_t>(end - at)});
      std::memcpy(record + filled, at, n);
      at += n;
      filled += n;
    }
  }
  std::memset(record + filled, ' ', length - filled);
  return true;
}

void RoundTrip(const char* record, std::size_t length, std::size_t prefix) {
  using namespace ledgerix::dbf;
  std::vector<char> out = Buffer(length, '\0');
  std::vector<std::uint64_t> words(StoreMarkWords(length));
  const std::size_t storedLength = StoreRecord(record, length, out.data(), words.data());
  if (storedLength > length) __builtin_trap();
  if (storedLength == length && std::memcmp(out.data(), record, length) != 0) __builtin_trap();

  std::vector<char> stored = Buffer(storedLength, '\0');
  std::memcpy(stored.data(), out.data(), storedLength);
  std::vector<char> restored = Buffer(length, '#');
  if (!RestoreRecord(stored.data(), storedLength, restored.data(), length)) __builtin_trap();
  if (std::memcmp(restored.data(), record, length) != 0) __builtin_trap();

  std::vector<char> head = Buffer(length, '#');
  if (!RestorePrefix(stored.data(), storedLength, head.data(), length, prefix)) __builtin_trap();
  if (std::memcmp(head.data(), record, prefix) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t given = data[0] | data[1] << 8;
  const std::size_t length = given == 0 ? 65535 : given;
  const std::size_t prefix = 1 + data[2] * (length - 1) / 255;  // 1 to the whole record
  const std::uint8_t* at = data + 3;
  const std::uint8_t* const end = data + size;

  // The record is followed by blanks in its room.
  std::vector<char> record = Buffer(length, ' ');
  for (std::size_t n = 0; n < kMaxRecords && ReadRecord(at, end, record.data(), length); ++n)
    RoundTrip(record.data(), length, prefix);

  // The tokens as a stored record, damaged or not, of a record of that length.
  const std::size_t storedLength = std::min<std::size_t>(size - 3, 65535);
  std::vector<char> stored = Buffer(storedLength, '\0');
  std::memcpy(stored.data(), data + 3, storedLength);
  std::vector<char> restored = Buffer(length, '#');
  (void)ledgerix::dbf::RestoreRecord(stored.data(), storedLength, restored.data(), length);
  (void)ledgerix::dbf::RestorePrefix(stored.data(), storedLength, restored.data(), length, prefix);
  return 0;
}
