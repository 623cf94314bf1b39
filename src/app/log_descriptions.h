#pragma once

#include <string>

#include "rules/consistency.h"
#include "xml/schema_check.h"

namespace ledgerix {

class TLogFile;
class TUniTable;

// The descriptions of the run log's entries that tell about the document and its tables.

// A text of the document as one line of a log description: "|" would start a new line.
std::u16string JednaLinia(std::u16string tekst);

// The description of a verdict that failed: the file, then each complaint described (where: the
// ledger row by its "K_1" and its record in `wiersze`, found by walking the table in the order
// the rows were written, or the section; the element; the value; the schema's words), then how
// many more there are.
std::u16string OpisNaruszen(const SchemaVerdict& werdykt, TUniTable& wiersze,
                            const std::u16string& plik, const std::u16string& katalog);

// The description of the rules a document broke: the file, each kind of finding with its count,
// the findings kept described as OpisNaruszen describes complaints (with the rule's words), then
// how many more there are.
std::u16string OpisNiespojnosci(const DocumentRules& reguly, TUniTable& wiersze,
                                const std::u16string& plik, const std::u16string& katalog);

// Logs, for each column of the table whose values could not be read and were taken as empty,
// one entry: the column, how many records, and the first of them with their bytes.
void ZalogujNieczytelne(TLogFile& log, TUniTable& tabela);

}  // namespace ledgerix
