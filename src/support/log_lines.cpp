#include "support/log_lines.h"

#include <cstddef>
#include <string_view>

#include "base/unicode.h"
#include "platform/codepage.h"
#include "support/text.h"

namespace ledgerix {

Kodowanie KodowanieZnacznika(std::string_view poczatek) {
  if (poczatek.starts_with("\xEF\xBB\xBF")) return Kodowanie::kUtf8;
  if (poczatek.starts_with("\xFF\xFE")) return Kodowanie::kUtf16LE;
  if (poczatek.starts_with("\xFE\xFF")) return Kodowanie::kUtf16BE;
  return Kodowanie::kAnsi;
}

std::size_t DlugoscZnacznika(Kodowanie kodowanie) {
  switch (kodowanie) {
    case Kodowanie::kUtf8:
      return 3;
    case Kodowanie::kUtf16LE:
    case Kodowanie::kUtf16BE:
      return 2;
    case Kodowanie::kAnsi:
      break;
  }
  return 0;
}

bool KonczySieLinia(std::string_view koniec, Kodowanie kodowanie) {
  const auto lineEnd = [](char c) { return c == '\r' || c == '\n'; };
  switch (kodowanie) {
    case Kodowanie::kUtf16LE:
      return koniec.size() >= 2 && lineEnd(koniec[koniec.size() - 2]) && koniec.back() == '\0';
    case Kodowanie::kUtf16BE:
      return koniec.size() >= 2 && koniec[koniec.size() - 2] == '\0' && lineEnd(koniec.back());
    case Kodowanie::kAnsi:
    case Kodowanie::kUtf8:
      break;
  }
  return !koniec.empty() && lineEnd(koniec.back());
}

std::string ZakodujLinie(const std::vector<std::u16string>& lines) {
  return ZakodujLinie(lines, Kodowanie::kAnsi);
}

std::string ZakodujLinie(const std::vector<std::u16string>& lines, Kodowanie kodowanie) {
  std::string bytes;
  for (const std::u16string& line : lines) {
    switch (kodowanie) {
      case Kodowanie::kAnsi:
        bytes += platform::EncodeCodePage(platform::kAnsiCodePage, line);
        bytes += "\r\n";
        break;
      case Kodowanie::kUtf8:
        bytes += Utf16ToUtf8(line);
        bytes += "\r\n";
        break;
      case Kodowanie::kUtf16LE:
      case Kodowanie::kUtf16BE:
        for (const char16_t unit : line + u"\r\n") {
          const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
          bytes += kodowanie == Kodowanie::kUtf16LE ? low : high;
          bytes += kodowanie == Kodowanie::kUtf16LE ? high : low;
        }
        break;
    }
  }
  return bytes;
}

std::vector<std::u16string> OdkodujLinie(const std::string& bytes) {
  std::u16string text;
  const std::string_view view = bytes;
  if (view.substr(0, 3) == "\xEF\xBB\xBF") {
    text = Utf8ToUtf16(view.substr(3));
  } else if (view.substr(0, 2) == "\xFF\xFE" || view.substr(0, 2) == "\xFE\xFF") {
    const bool little = view[0] == '\xFF';
    for (size_t i = 2; i + 1 < view.size(); i += 2) {
      const auto a = static_cast<unsigned char>(view[i]);
      const auto b = static_cast<unsigned char>(view[i + 1]);
      text.push_back(static_cast<char16_t>(little ? (b << 8 | a) : (a << 8 | b)));
    }
  } else {
    text = platform::DecodeCodePage(platform::kAnsiCodePage, view);
  }
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::u16string> CzesciOpisu(const std::u16string& opis) {
  std::vector<std::u16string> lines = Podziel(u"|", opis);
  for (std::u16string& line : lines) line = ZnakiSterujaceWidoczne(line);
  return lines;
}

}  // namespace ledgerix
