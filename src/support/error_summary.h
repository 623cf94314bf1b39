#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/error_numbers.h"

namespace ledgerix {

// The error summary: written after a failed run only, it names the first error and points to
// the run log. Its Polish letters are written as code page 852 has them, which is what the
// callers read.
class Terr {
 public:
  // Removes an old summary at that path; when it cannot be removed, nothing is written.
  explicit Terr(const std::u16string& aPlik);

  void adderr(NrPodsumowania nr_bledu, const std::u16string& opis_bledu);
  std::int32_t numerr() const { return static_cast<std::int32_t>(strerr.size()); }
  void clearerr() { strerr.clear(); }
  // Writes the summary, if it holds anything and its directory exists (it is never made). False
  // when it holds something that could not be written there (or an old summary was in the way).
  bool saveerr();

  bool OkError = false;

 private:
  std::vector<std::u16string> strerr;
  std::u16string Plik;
};

}  // namespace ledgerix
