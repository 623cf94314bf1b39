#include "app/report_run.h"

namespace ledgerix {

void UruchomRaport() {
  // The conversion itself is not part of the program yet: a run with valid parameters records
  // its start in the log and ends.
}

}  // namespace ledgerix
