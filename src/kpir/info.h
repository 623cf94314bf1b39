#pragma once

#include "dbf/table.h"
#include "xml/document.h"

namespace ledgerix {

// The "PKPIRInfo" element of form variant 1, read from the info table while it is written: the
// amounts "P_1" to "P_4" of the first record in the table's order, then for every later record
// a date and an amount, "P_5A" and "P_5B" for the second record, "P_6A" and "P_6B" for the
// third, and so on. The table is borrowed and must be open.
class TInfo {
 public:
  explicit TInfo(TUniTable& aTabInfo) : TabInfo(aTabInfo) {}

  // Writes the element and closes it again; true when it did. An empty table writes nothing
  // and gives false: the report run logs that (1205). Errors of the writer, of the table and of
  // the value formats pass through, leaving the element open.
  bool Zapisz2XML(TXML& Plik);

 private:
  TUniTable& TabInfo;
};

// The "PKPIRInfo" element of form variant 2: "P_1" to "P_4" of the first record only (the
// dates and amounts of the later records are the inventory's in this variant).
class TInfo2 {
 public:
  explicit TInfo2(TUniTable& aTabInfo) : TabInfo(aTabInfo) {}

  // As TInfo::Zapisz2XML, without the records after the first.
  bool Zapisz2XML(TXML& Plik);

 private:
  TUniTable& TabInfo;
};

}  // namespace ledgerix
