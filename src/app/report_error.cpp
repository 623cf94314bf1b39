/*
 * Writes a failure's operation, number and description as one log entry.
 */
#include "app/report_error.h"

#include "support/runlog.h"

namespace ledgerix {

void ZalogujBlad(TLogFile& log, const BladRaportu& blad) {
  log.addLog(blad.operacja(), blad.numer(), blad.opis(), true);
}

}  // namespace ledgerix
