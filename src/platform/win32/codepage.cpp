#include "platform/codepage.h"

#include "platform/codepage_tables.h"
#include "platform/win32/native.h"

namespace ledgerix::platform {

namespace {

// The system converts every code page that tables name except Mazovia, which it does not
// know; that one goes through its own table.
bool SystemConverts(int codePage) {
  return codePage != 620 && CodePageTable(codePage) != nullptr &&
         ::IsValidCodePage(static_cast<UINT>(codePage));
}

int Effective(int codePage) {
  return codePage == 620 || SystemConverts(codePage) ? codePage : kAnsiCodePage;
}

}  // namespace

bool CodePageSupported(int codePage) {
  return codePage == 620 ? CodePageTable(620) != nullptr : SystemConverts(codePage);
}

void DecodeCodePageAppend(int codePage, std::string_view bytes, std::u16string& out) {
  const std::size_t start = out.size();
  out.resize(start + bytes.size());
  if (bytes.empty()) return;
  char16_t* dst = out.data() + start;
  const int effective = Effective(codePage);
  if (effective == 620) {
    const HighHalf& table = *CodePageTable(620);
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      *dst++ = b < 0x80 ? char16_t(b) : table[b - 0x80];
    }
    return;
  }
  // One byte gives one character in these code pages; the bytes a code page leaves undefined
  // come out as the control characters of the same number.
  const int n = ::MultiByteToWideChar(
      static_cast<UINT>(effective), 0, bytes.data(), static_cast<int>(bytes.size()),
      reinterpret_cast<wchar_t*>(dst), static_cast<int>(bytes.size()));
  if (n != static_cast<int>(bytes.size())) {
    for (std::size_t i = 0; i < bytes.size(); ++i) dst[i] = static_cast<unsigned char>(bytes[i]);
  }
}

std::u16string DecodeCodePage(int codePage, std::string_view bytes) {
  std::u16string out;
  DecodeCodePageAppend(codePage, bytes, out);
  return out;
}

std::string EncodeCodePage(int codePage, std::u16string_view text) {
  std::string out(text.size(), '?');
  if (text.empty()) return out;
  const int effective = Effective(codePage);
  if (effective == 620) {
    const HighHalf& table = *CodePageTable(620);
    for (std::size_t k = 0; k < text.size(); ++k) {
      const char16_t c = text[k];
      if (c < 0x80) {
        out[k] = static_cast<char>(c);
        continue;
      }
      for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == c) {
          out[k] = static_cast<char>(0x80 + i);
          break;
        }
      }
    }
    return out;
  }
  // Each code unit gives one byte: a surrogate, half of a character no single-byte code page
  // has, becomes '?' on its own, and no character is replaced by a look-alike.
  std::wstring wide(text.size(), L'?');
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char16_t c = text[k];
    if (c < 0xD800 || c > 0xDFFF) wide[k] = static_cast<wchar_t>(c);
  }
  BOOL usedDefault = FALSE;
  const int n = ::WideCharToMultiByte(static_cast<UINT>(effective), WC_NO_BEST_FIT_CHARS,
                                      wide.data(), static_cast<int>(wide.size()), out.data(),
                                      static_cast<int>(out.size()), "?", &usedDefault);
  if (n != static_cast<int>(out.size())) {
    for (std::size_t k = 0; k < text.size(); ++k)
      out[k] = text[k] < 0x80 ? static_cast<char>(text[k]) : '?';
  }
  return out;
}

}  // namespace ledgerix::platform
