/*
 * Links the program to its POSIX process: arguments, environment, clock, standard streams and
 * allocator. Text is UTF-8 on the system's side and UTF-16 on the program's, converted at this
 * border. UserStateDirectory reads its variables through EnvironmentVariable, so it tests text
 * that is already converted.
 */
#include "platform/system.h"

#include <cstdlib>
#include <ctime>
#include <iostream>

#include "base/unicode.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ledgerix::platform {

void SettleLargeAllocations() {
#if defined(__GLIBC__)
  // Setting the bound also stops glibc from raising it whenever a mapped block is freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

std::vector<std::u16string> CommandLineParameters(int argc, char** argv) {
  std::vector<std::u16string> params;
  // Index 0 is the program name, so an argc of 0 or 1 gives an empty list.
  for (int i = 1; i < argc; ++i) params.push_back(Utf8ToUtf16(argv[i]));
  return params;
}

void ShowErrorMessage(const std::u16string& title, const std::u16string& message) {
  std::cerr << Utf16ToUtf8(title) << ": " << Utf16ToUtf8(message) << std::endl;
}

void WriteStandardOutput(const std::u16string& text) {
  std::cout << Utf16ToUtf8(text) << std::flush;
}

LocalTime Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  // std::tm counts years from 1900 and months from 0: tm_year 125 with tm_mon 0 becomes 2025 and
  // 1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<std::u16string> EnvironmentVariable(const std::u16string& name) {
  const char* value = std::getenv(Utf16ToUtf8(name).c_str());
  // A variable set to nothing still gives a value, the empty text; UserStateDirectory therefore
  // tests for emptiness itself.
  if (value == nullptr) return std::nullopt;
  return Utf8ToUtf16(value);
}

std::optional<std::u16string> UserStateDirectory() {
  // A relative $XDG_STATE_HOME is invalid and ignored, as the base directory rules say.
  const auto absolute = [](const std::optional<std::u16string>& p) {
    return p && !p->empty() && p->front() == u'/';
  };
  if (auto state = EnvironmentVariable(u"XDG_STATE_HOME"); absolute(state)) return state;
  if (auto home = EnvironmentVariable(u"HOME"); absolute(home)) return *home + u"/.local/state";
  return std::nullopt;
}

}  // namespace ledgerix::platform
