#pragma once

#include <string>

#include "base/error.h"
#include "support/error_numbers.h"

namespace ledgerix {

class TLogFile;

// A failure of the report run with the log entry that records it. Every failure of the run is
// logged through ZalogujBlad: the report's steps that return false log it there themselves, and
// the rest is raised as this error and logged there by the report run.
class BladRaportu : public Error {
 public:
  BladRaportu(std::u16string operacja, NrBledu numer, std::u16string opis, std::u16string message)
      : Error(std::move(message)),
        operacja_(std::move(operacja)),
        numer_(numer),
        opis_(std::move(opis)) {}
  const std::u16string& operacja() const { return operacja_; }
  NrBledu numer() const { return numer_; }
  const std::u16string& opis() const { return opis_; }

 private:
  std::u16string operacja_;
  NrBledu numer_;
  std::u16string opis_;
};

// Logs the failure's entry, underlined.
void ZalogujBlad(TLogFile& log, const BladRaportu& blad);

}  // namespace ledgerix
