#include "support/log_lines.h"

#include <cstddef>
#include <string_view>

#include "base/unicode.h"
#include "platform/codepage.h"
#include "support/text.h"

namespace ledgerix {

std::string ZakodujLinie(const std::vector<std::u16string>& lines) {
  std::string bytes;
  for (const std::u16string& line : lines) {
    bytes += platform::EncodeCodePage(platform::kAnsiCodePage, line);
    bytes += "\r\n";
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
  return Podziel(u"|", opis);
}

}  // namespace ledgerix
