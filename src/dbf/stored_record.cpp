#include "dbf/stored_record.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ledgerix::dbf {

namespace {

// A part's bytes count kept bytes or blanks up to this many; longer stretches take several
// parts.
constexpr std::size_t kMaxPart = 255;
// Shorter runs of blanks stay among the bytes kept as they are: a count in their place would
// save little more than the bytes of a part, and cost a part more to restore.
constexpr std::size_t kMinBlankRun = 4;

// Copies count bytes, and perhaps some of the kCopySlack bytes after them.
void CopyWide(char* to, const char* from, std::size_t count) {
#if defined(__SSE2__)
  for (std::size_t at = 0; at < count; at += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
  }
#else
  std::memcpy(to, from, count);
#endif
}

// Sets count bytes to blanks, and perhaps some of the kCopySlack bytes after them.
void BlanksWide(char* to, std::size_t count) {
#if defined(__SSE2__)
  const __m128i blanks = _mm_set1_epi8(' ');
  for (std::size_t at = 0; at < count; at += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), blanks);
#else
  std::memset(to, ' ', count);
#endif
}

// The bytes that kept bytes followed by blanks take as parts.
constexpr std::size_t PartsBytes(std::size_t kept, std::size_t blanks) {
  const std::size_t keptParts = kept == 0 ? 1 : (kept + kMaxPart - 1) / kMaxPart;
  const std::size_t blankParts = blanks <= kMaxPart ? 0 : (blanks - 1) / kMaxPart;
  return kept + 2 * (keptParts + blankParts);
}

// Marks the blanks of a record: bit i % 64 of word i / 64 is set where byte i is a blank. Bits
// past the record are clear, and so is one more word, which words must have room for.
void MarkBlanks(const char* record, std::size_t length, std::uint64_t* words) {
  const std::size_t count = (length + 63) / 64;
  for (std::size_t w = 0; w < count; ++w) {
    const char* p = record + w * 64;
    const std::size_t n = std::min<std::size_t>(64, length - w * 64);
#if defined(__SSE2__)
    // The last, partial word is marked from a copy padded with bytes that are no blanks.
    alignas(16) char tail[64];
    if (n < 64) {
      std::memset(tail, 0, sizeof tail);
      std::memcpy(tail, p, n);
      p = tail;
    }
    const __m128i blank = _mm_set1_epi8(' ');
    std::uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      const auto bits = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blank)));
      mask |= std::uint64_t{bits} << (16 * k);
    }
#else
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < n; ++i) mask |= std::uint64_t{p[i] == ' '} << i;
#endif
    words[w] = mask;
  }
  words[count] = 0;
}

// The places where a run of at least kMinBlankRun blanks begins or goes on, within word w of
// the marks.
std::uint64_t LongRunsIn(const std::uint64_t* words, std::size_t w) {
  static_assert(kMinBlankRun == 4);
  const std::uint64_t m = words[w], next = words[w + 1];
  return m & ((m >> 1) | (next << 63)) & ((m >> 2) | (next << 62)) & ((m >> 3) | (next << 61));
}

// Appends kept bytes followed by blanks as parts.
char* PutParts(char* out, const char* bytes, std::size_t kept, std::size_t blanks) {
  for (;;) {
    const std::size_t k = std::min(kept, kMaxPart);
    *out++ = static_cast<char>(k);
    CopyWide(out, bytes, k);
    out += k;
    bytes += k;
    kept -= k;
    if (kept == 0) break;
    *out++ = 0;
  }
  for (;;) {
    const std::size_t b = std::min(blanks, kMaxPart);
    *out++ = static_cast<char>(b);
    blanks -= b;
    if (blanks == 0) return out;
    *out++ = 0;
  }
}

// Restores the parts of a stored record to the record until `want` is reached or the parts end;
// false when a part does not fit in the stored bytes or the record. The record is blanks
// already where no part has set it, up to 16 bytes past the part last restored.
bool RestoreParts(const char*& stored, const char* storedEnd, char*& record, const char* end,
                  const char* want) {
  while (record < want && stored < storedEnd) {
    const std::size_t k = static_cast<unsigned char>(*stored++);
    if (k >= static_cast<std::size_t>(storedEnd - stored) ||
        k > static_cast<std::size_t>(end - record))
      return false;
    CopyWide(record, stored, k);
    stored += k;
    record += k;
    // The copy may have set up to 15 bytes past the kept ones, where blanks may belong.
    BlanksWide(record, 1);
    const std::size_t b = static_cast<unsigned char>(*stored++);
    if (b > static_cast<std::size_t>(end - record)) return false;
    record += b;
  }
  return true;
}

}  // namespace

std::size_t StoreRecord(const char* record, std::size_t length, char* out, std::uint64_t* words) {
  char* const start = out;
  // The stored record must end before this, or it is no shorter than the record.
  const char* const limit = out + length;
  const auto asItIs = [&] {
    std::memcpy(start, record, length);
    return length;
  };
  MarkBlanks(record, length, words);
  const std::size_t count = (length + 63) / 64;
  std::size_t kept = 0;  // the first byte not stored yet
  std::size_t w = 0;
  std::uint64_t runs = count > 0 ? LongRunsIn(words, 0) : 0;
  for (;;) {
    // The next long run of blanks at or after kept: the first place of such a run that follows
    // a byte stored as it is is its beginning.
    while (runs == 0 && ++w < count) runs = LongRunsIn(words, w);
    if (runs == 0) break;
    const std::size_t begin = w * 64 + static_cast<std::size_t>(std::countr_zero(runs));
    // Where the run ends: the first byte that is no blank, or the record's end.
    std::size_t e = begin / 64;
    std::uint64_t others = ~words[e] & (~std::uint64_t{0} << (begin % 64));
    while (others == 0) others = ~words[++e];
    const std::size_t end =
        std::min(length, e * 64 + static_cast<std::size_t>(std::countr_zero(others)));
    const std::size_t before = begin - kept, blanks = end - begin;
    if (PartsBytes(before, blanks) >= static_cast<std::size_t>(limit - out)) return asItIs();
    out = PutParts(out, record + kept, before, blanks);
    kept = end;
    // On from the run's end.
    if (kept >= length) break;
    w = kept / 64;
    runs = LongRunsIn(words, w) & (~std::uint64_t{0} << (kept % 64));
  }
  const std::size_t rest = length - kept;
  if (rest == 0) return static_cast<std::size_t>(out - start);
  if (PartsBytes(rest, 0) >= static_cast<std::size_t>(limit - out)) return asItIs();
  return static_cast<std::size_t>(PutParts(out, record + kept, rest, 0) - start);
}

bool RestoreRecord(const char* stored, std::size_t storedLength, char* record, std::size_t length) {
  if (storedLength == length) {
    std::memcpy(record, stored, length);
    return true;
  }
  BlanksWide(record, length);
  const char* const storedEnd = stored + storedLength;
  const char* const end = record + length;
  return RestoreParts(stored, storedEnd, record, end, end) && stored == storedEnd && record == end;
}

bool RestorePrefix(const char* stored, std::size_t storedLength, char* record, std::size_t length,
                   std::size_t prefix) {
  if (storedLength == length) {
    std::memcpy(record, stored, prefix);
    return true;
  }
  BlanksWide(record, prefix);
  const char* const storedEnd = stored + storedLength;
  const char* const want = record + prefix;
  return RestoreParts(stored, storedEnd, record, record + length, want) && record >= want;
}

}  // namespace ledgerix::dbf
