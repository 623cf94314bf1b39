#pragma once

#include <stdexcept>
#include <string>

namespace ledgerix {

// The one exception type of the converter. The message is kept as text (UTF-16) for the log;
// what() gives it in UTF-8 for diagnostics.
class Error : public std::runtime_error {
 public:
  explicit Error(std::u16string message);
  const std::u16string& message() const noexcept { return message_; }

 private:
  std::u16string message_;
};

}  // namespace ledgerix
