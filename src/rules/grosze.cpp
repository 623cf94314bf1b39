#include "rules/grosze.h"

#include <algorithm>

namespace ledgerix {

std::u16string GroszeText(Grosze amount) {
  __extension__ typedef unsigned __int128 Magnitude;
  // The magnitude in unsigned arithmetic, so that the lowest amount has one too.
  Magnitude rest =
      amount < 0 ? ~static_cast<Magnitude>(amount) + 1 : static_cast<Magnitude>(amount);
  std::u16string text;
  int digits = 0;
  do {
    text.push_back(static_cast<char16_t>(u'0' + static_cast<int>(rest % 10)));
    rest /= 10;
    if (++digits == 2) text.push_back(u'.');
  } while (rest != 0 || digits < 3);
  if (amount < 0) text.push_back(u'-');
  std::reverse(text.begin(), text.end());
  return text;
}

Grosze AtRate(Grosze amount, std::int64_t basisPoints) {
  constexpr Grosze kWhole = 10'000;  // basis points in the whole
  const Grosze magnitude = (amount < 0 ? -amount : amount) * basisPoints;
  const Grosze rounded = (magnitude + kWhole / 2) / kWhole;
  return amount < 0 ? -rounded : rounded;
}

}  // namespace ledgerix
