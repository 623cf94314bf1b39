#pragma once

#include "dbf/table.h"

namespace ledgerix {

// The data module: one connection to the ledger directory and one table object per file of an
// export. It lives for the report run and lends its tables to the report and the document
// sections.
class Tfmdm {
 public:
  Tfmdm();
  Tfmdm(const Tfmdm&) = delete;
  Tfmdm& operator=(const Tfmdm&) = delete;

  // The tables read the directory directly; values that cannot be read are empty and header
  // irregularities do not stop a table from opening (see TUniTable).
  TUniConnection mdConnect;
  TUniTable mdNagl{&mdConnect};                 // prefix + "NAGL", ordered by "DWYTW"
  TUniTable mdPodm1{&mdConnect};                // prefix + "PODM1", ordered by "NAZWA"
  TUniTable mdInfo{&mdConnect, u"KPINFO"};      // ordered by "LP"
  TUniTable mdWiersz{&mdConnect, u"KPWIERSZ"};  // ordered by "K1"
  TUniTable mdSpis{&mdConnect, u"KPSPIS"};      // ordered by "LP"
};

}  // namespace ledgerix
