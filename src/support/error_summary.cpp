#include "support/error_summary.h"

#include "base/error.h"
#include "platform/files.h"
#include "support/log_lines.h"
#include "support/text.h"

namespace ledgerix {

namespace {

// The standard in which the summary's Polish letters are written for the callers.
constexpr std::int32_t kSummaryStandard = 2;

}  // namespace

Terr::Terr(const std::u16string& aPlik) {
  if (platform::FileExists(aPlik) && !platform::RemoveFile(aPlik)) return;
  OkError = true;
  Plik = aPlik;
}

void Terr::adderr(NrPodsumowania nr_bledu, const std::u16string& opis_bledu) {
  strerr.push_back(TekstPodsumowania(nr_bledu));
  strerr.emplace_back();
  for (const std::u16string& piece : CzesciOpisu(opis_bledu)) strerr.push_back(piece);
}

bool Terr::saveerr() {
  if (strerr.empty()) return true;
  if (!OkError) return false;
  // A caller that keeps no summary directory asks for no summary: that is no failure.
  std::size_t slash = Plik.size();
  while (slash > 0 && !platform::IsPathSeparator(Plik[slash - 1])) --slash;
  if (slash > 0 && !platform::DirectoryExists(Plik.substr(0, slash))) return true;
  std::vector<std::u16string> lines;
  lines.reserve(strerr.size());
  for (const std::u16string& line : strerr)
    lines.push_back(KonwertujZnaki2(line, 3, kSummaryStandard));
  try {
    platform::WriteFileAtomically(Plik, ZakodujLinie(lines));
    return true;
  } catch (const Error&) {
    // The run log still tells what happened; the caller learns that the summary is missing.
    return false;
  }
}

}  // namespace ledgerix
