/*
 * Builds a memo file in memory: a 512-byte header, then each text padded to whole blocks, and last
 * the number of the next free block, put back into the header.
 */
#include "memo_writer.h"

#include <cstdint>

namespace ledgerix::tools {

namespace {

// Overwrites bytes in place, so `out` must already reach `at + bytes`; 512 in two little-endian
// bytes is 00 02.
void Put(std::string& out, std::size_t at, std::uint32_t value, int bytes, bool bigEndian) {
  for (int i = 0; i < bytes; ++i) {
    const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
    out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> shift & 0xFF);
  }
}

}  // namespace

std::string MemoFileBytes(MemoFormat format, const std::vector<std::string>& texts,
                          std::vector<std::string>& pointers) {
  const std::size_t block = format == MemoFormat::kFoxPro ? 64 : 512;
  std::string out(512, '\0');
  if (format == MemoFormat::kFoxPro) Put(out, 6, static_cast<std::uint32_t>(block), 2, true);
  if (format == MemoFormat::kDbase4) Put(out, 20, static_cast<std::uint32_t>(block), 2, false);
  pointers.clear();
  for (const std::string& text : texts) {
    // Padding keeps the size a multiple of `block`, so the first text gets 512 / 64 = 8 in FoxPro
    // form and 1 otherwise.
    pointers.push_back(std::to_string(out.size() / block));
    std::string stored(8, '\0');
    switch (format) {
      case MemoFormat::kDbase3:
        stored = text + "\x1A\x1A";
        break;
      case MemoFormat::kDbase4:
        stored = std::string("\xFF\xFF\x08\x00", 4) + std::string(4, '\0') + text;
        // This length includes the 8 bytes before the text, 11 for "abc"; the FoxPro length below
        // leaves them out.
        Put(stored, 4, static_cast<std::uint32_t>(text.size() + 8), 4, false);
        break;
      case MemoFormat::kFoxPro:
        Put(stored, 0, 1, 4, true);  // a text
        Put(stored, 4, static_cast<std::uint32_t>(text.size()), 4, true);
        stored += text;
        break;
    }
    out += stored;
    // The outer remainder adds nothing after a full block; 11 stored bytes in a 64-byte block get
    // 53 zeros.
    out.append((block - out.size() % block) % block, '\0');
  }
  // The next free block, where the header keeps it.
  Put(out, 0, static_cast<std::uint32_t>(out.size() / block), 4, format == MemoFormat::kFoxPro);
  return out;
}

}  // namespace ledgerix::tools
