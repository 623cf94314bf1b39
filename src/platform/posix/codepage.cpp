/*
 * Converts between single-byte code pages and UTF-16 with one table per page for the bytes from
 * 0x80 up; lower values map to themselves. Decoding indexes the table by byte, and encoding
 * searches the same table for the character. Both fall back to the ANSI page for an unknown number
 * without reporting it, so only CodePageSupported tells a caller that this would happen.
 */
#include "platform/codepage.h"

#include <cstdint>
#include <cstring>

#include "platform/codepage_tables.h"

namespace ledgerix::platform {

namespace {

// The table of a code page; an unsupported one decodes and encodes as Windows-1250.
const HighHalf& TableOrAnsi(int codePage) {
  const HighHalf* table = CodePageTable(codePage);
  return table != nullptr ? *table : *CodePageTable(kAnsiCodePage);
}

}  // namespace

bool CodePageSupported(int codePage) {
  return CodePageTable(codePage) != nullptr;
}

void DecodeCodePageAppend(int codePage, std::string_view bytes, std::u16string& out) {
  const HighHalf& table = TableOrAnsi(codePage);
  const size_t start = out.size();
  // One byte gives exactly one UTF-16 unit, so a single resize suffices and the text already in
  // out stays.
  out.resize(start + bytes.size());
  char16_t* dst = out.data() + start;
  const char* src = bytes.data();
  const char* const end = src + bytes.size();
  // Eight bytes at a time; those of ASCII alone, which every code page keeps, without the table.
  for (; end - src >= 8; src += 8, dst += 8) {
    std::uint64_t word;
    std::memcpy(&word, src, sizeof word);
    // The mask tests the top bit of all eight bytes at once; a single 0xE9 sends the whole block
    // through the table.
    if ((word & 0x8080808080808080ULL) == 0) {
      for (int k = 0; k < 8; ++k) dst[k] = static_cast<unsigned char>(src[k]);
      continue;
    }
    for (int k = 0; k < 8; ++k) {
      const auto b = static_cast<unsigned char>(src[k]);
      dst[k] = b < 0x80 ? char16_t(b) : table[b - 0x80];
    }
  }
  for (; src != end; ++src) {
    const auto b = static_cast<unsigned char>(*src);
    *dst++ = b < 0x80 ? char16_t(b) : table[b - 0x80];
  }
}

std::u16string DecodeCodePage(int codePage, std::string_view bytes) {
  std::u16string out;
  DecodeCodePageAppend(codePage, bytes, out);
  return out;
}

std::string EncodeCodePage(int codePage, std::u16string_view text) {
  const HighHalf& table = TableOrAnsi(codePage);
  std::string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    char byte = '?';
    // The first match wins, and a character the table lacks stays '?'.
    for (size_t i = 0; i < table.size(); ++i) {
      if (table[i] == c) {
        byte = static_cast<char>(0x80 + i);
        break;
      }
    }
    out.push_back(byte);
  }
  return out;
}

}  // namespace ledgerix::platform
