/*
 * Builds the names of temporary files and reads the process id back out of them. NextTempName and
 * Owner must agree on the form, since the clean-up deletes by what Owner returns. Both
 * TempNameOwner overloads share one template, so narrow and wide names are judged alike.
 */
#include "platform/temp_names.h"

#include <atomic>
#include <string>

namespace ledgerix::platform {

namespace {

template <typename Char>
bool HasEnds(std::basic_string_view<Char> name) {
  // Keeps the indexing below in range and stops prefix and suffix from sharing characters: 10 and
  // 4 make 14 at least.
  if (name.size() < kTempNamePrefix.size() + kTempNameSuffix.size()) return false;
  for (std::size_t i = 0; i < kTempNamePrefix.size(); ++i) {
    if (name[i] != static_cast<Char>(kTempNamePrefix[i])) return false;
  }
  const std::size_t suffixAt = name.size() - kTempNameSuffix.size();
  for (std::size_t i = 0; i < kTempNameSuffix.size(); ++i) {
    if (name[suffixAt + i] != static_cast<Char>(kTempNameSuffix[i])) return false;
  }
  return true;
}

template <typename Char>
std::uint32_t Owner(std::basic_string_view<Char> name) {
  if (!HasEnds(name)) return 0;
  name.remove_prefix(kTempNamePrefix.size());
  name.remove_suffix(kTempNameSuffix.size());
  const std::size_t dash = name.find(Char('-'));
  // At most nine digits, so that the id fits every system's type.
  if (dash == 0 || dash == name.npos || dash + 1 == name.size() || dash > 9) return 0;
  std::uint32_t pid = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (i == dash) continue;
    if (name[i] < Char('0') || name[i] > Char('9')) return 0;
    // Digits after the dash are checked but not counted: "4711-12" has its dash at 4 and gives
    // 4711.
    if (i < dash) pid = pid * 10 + static_cast<std::uint32_t>(name[i] - Char('0'));
  }
  return pid;
}

}  // namespace

std::string NextTempName(std::uint32_t process) {
  // The count never goes back, so a name is never given twice in one process.
  static std::atomic<unsigned> counter{0};
  std::string name(kTempNamePrefix);
  name.append(std::to_string(process));
  name.push_back('-');
  // fetch_add hands each thread a different number without a lock.
  name.append(std::to_string(counter.fetch_add(1)));
  name.append(kTempNameSuffix);
  return name;
}

std::uint32_t TempNameOwner(std::string_view name) {
  return Owner(name);
}

std::uint32_t TempNameOwner(std::wstring_view name) {
  return Owner(name);
}

}  // namespace ledgerix::platform
