#pragma once

#include <cstdint>

#include "support/text.h"

namespace ledgerix::testing_support {

// Sets the run's letter standard (ParamStandard) for a scope and puts the previous one back at
// its end.
class LetterStandardScope {
 public:
  explicit LetterStandardScope(std::int32_t standard) : saved_(ParamStandard) {
    ParamStandard = standard;
  }
  ~LetterStandardScope() { ParamStandard = saved_; }
  LetterStandardScope(const LetterStandardScope&) = delete;
  LetterStandardScope& operator=(const LetterStandardScope&) = delete;

 private:
  std::int32_t saved_;
};

}  // namespace ledgerix::testing_support
