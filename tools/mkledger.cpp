// mkledger DIR [--variant 1|2] [--rows N] [--standard 1-4] [--deleted N] [--varied] [--shuffle]:
// writes a sample KPIR ledger (KPNAGL, KPPODM1, KPINFO, KPWIERSZ and, for variant 2, KPSPIS) into
// DIR, with the Polish letters of its texts in the given character standard. --varied gives rows
// of varied contractors, descriptions and amounts (deleted rows spread among them); --shuffle
// writes the rows in a fixed pseudo-random order of K1.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "ledger_writer.h"

namespace {

using Options = ledgerix::tools::LedgerOptions;

void Usage() {
  std::fprintf(stderr,
               "usage: mkledger DIR [--variant 1|2] [--rows N] [--standard 1-4] [--deleted N] "
               "[--varied] [--shuffle]\n");
}

bool Parse(int argc, char** argv, Options& o) {
  if (argc < 2) return false;
  o.dir = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--varied" || name == "--shuffle") {
      (name == "--varied" ? o.varied : o.shuffle) = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const long value = std::strtol(argv[++i], nullptr, 10);
    if (name == "--variant" && (value == 1 || value == 2)) {
      o.variant = static_cast<int>(value);
    } else if (name == "--rows" && value >= 0) {
      o.rows = value;
    } else if (name == "--standard" && value >= 1 && value <= 4) {
      o.standard = static_cast<int>(value);
    } else if (name == "--deleted" && value >= 0) {
      o.deleted = value;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    Usage();
    return 2;
  }
  try {
    ledgerix::tools::WriteLedger(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkledger: %s\n", e.what());
    return 1;
  }
  return 0;
}
