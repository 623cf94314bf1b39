#include <algorithm>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "platform/files.h"

namespace ledgerix::platform {

bool IsSingleName(std::u16string_view name) {
  // ":" names a drive or a stream on Windows.
  const std::u16string_view breaks = PathSeparator() == u'\\' ? u"/\\:" : u"/\\";
  // A control character (a line feed, say) would break the one-line files that name the entry.
  const bool control =
      std::any_of(name.begin(), name.end(), [](char16_t c) { return c < u' ' || c == u'\x7F'; });
  return !name.empty() && name != u"." && name != u".." && !control &&
         name.find_first_of(breaks) == std::u16string_view::npos;
}

bool IsPathSeparator(char16_t c) {
  return c == u'/' || c == PathSeparator();
}

bool StartsAsNetworkPath(std::u16string_view path) {
  return path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]);
}

bool CreateDirectories(const std::u16string& path, bool ownerOnly) {
  if (path.empty() || StartsAsNetworkPath(path)) return false;
  // Each level from the top, where a separator ends its name; a level that exists (the root, a
  // drive) is passed.
  for (std::size_t end = 1; end <= path.size(); ++end) {
    if (end < path.size() && !IsPathSeparator(path[end])) continue;
    if (IsPathSeparator(path[end - 1])) continue;
    const std::u16string level = path.substr(0, end);
    if (!DirectoryExists(level)) CreateDirectoryLevel(level, ownerOnly);
  }
  return DirectoryExists(path);
}

bool PasujeDoWzorca(const std::u16string& name, const std::u16string& pattern) {
  // Iterative wildcard match with one backtrack point: linear in practice, never exponential.
  size_t n = 0, p = 0;
  size_t starP = std::u16string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == u'?' || WielkaLitera(pattern[p]) == WielkaLitera(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::u16string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

std::vector<std::u16string> ListaPlikow(const std::u16string& pathAndPattern) {
  const char16_t sep = PathSeparator();
  const size_t cut = pathAndPattern.find_last_of(sep);
  const std::u16string directory =
      cut == std::u16string::npos ? std::u16string() : pathAndPattern.substr(0, cut + 1);
  const std::u16string pattern =
      cut == std::u16string::npos ? pathAndPattern : pathAndPattern.substr(cut + 1);
  std::vector<std::u16string> names;
  for (std::u16string& name : DirectoryEntries(directory)) {
    if (PasujeDoWzorca(name, pattern)) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace ledgerix::platform
