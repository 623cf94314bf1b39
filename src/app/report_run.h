#pragma once

namespace ledgerix {

// The report run: everything between the checked command line and the saving of the log.
// An error that escapes it is shown by the caller, and the run still saves its log.
void UruchomRaport();

}  // namespace ledgerix
