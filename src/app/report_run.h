#pragma once

#include "app/run_context.h"

namespace ledgerix {

// The report run: creates the data module and runs the report. An error that ends it early is
// logged with the entry that fits it and passed on to the caller, which shows it; the run still
// saves its log.
void UruchomRaport(const TParametry& parametry, TLogFile& log);

// Runs the KPIR report of the run: names the output file, connects to the ledger directory,
// opens the tables, writes the document and closes everything again.
void FormCreate(const TKontekst& kontekst);

}  // namespace ledgerix
