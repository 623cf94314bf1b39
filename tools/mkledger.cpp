// mkledger DIR [--module KP|EW] [--variant 1|2|3] [--rows N] [--standard 1-4] [--deleted N]
// [--varied] [--shuffle] [--company] [--year Y] [--rates-as-text]: writes into DIR a sample KPIR
// ledger
// (--module KP, the default: KPNAGL, KPPODM1, KPINFO, KPWIERSZ and, for variants 2 and 3, KPSPIS)
// or a sample revenue record of a lump-sum taxpayer for the year 2026 (--module EW: EWNAGL,
// EWPODM1, EWWIERSZ), with the Polish letters of its texts in the given character standard.
// --varied gives rows of varied contractors, documents and amounts (deleted rows spread among
// them); --shuffle writes the rows in a fixed pseudo-random order of K1. A variant-3 ledger and a
// revenue record have a person as taxpayer, or with --company a company. A variant-3 ledger has
// KSeF numbers, counterparties' tax identifiers and second revenues and costs on some rows; a
// varied revenue record has KSeF numbers, counterparties' countries and tax identifiers and
// remarks on some rows, and every rate. --rates-as-text writes the revenue record's rates K9 as
// texts ("8,5") in a text column. --year dates the ledger in January of that year (2024 when not
// given). --variant and --year belong to KP, --rates-as-text to EW. --help prints
// the usage.
//
// Exit codes: 0 written, 1 the tables could not be written, 2 the arguments are wrong (the reason
// on standard error, nothing written).
#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "ledger_writer.h"

namespace {

using Options = ledgerix::tools::LedgerOptions;

constexpr const char* kUsage =
    "usage: mkledger DIR [--module KP] [--variant 1|2|3] [--rows N] [--standard 1-4] [--deleted "
    "N]\n"
    "                    [--varied] [--shuffle] [--company] [--year 2000-2099]\n"
    "       mkledger DIR --module EW [--rows N] [--standard 1-4] [--deleted N] [--varied]\n"
    "                    [--shuffle] [--company] [--rates-as-text]\n"
    "       mkledger --help\n";

// Rows and deleted rows beyond this are no sample a disk would hold.
constexpr long kMostRows = 100'000'000;

// The whole text as a number from `least` to `most`.
bool Number(std::string_view text, long least, long most, long& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && value >= least && value <= most;
}

// The options from the arguments and whether they ask for a revenue record (EW); an empty text,
// or why they are wrong.
std::string Parse(int argc, char** argv, Options& o, bool& revenue) {
  if (argc < 2) return "no directory given";
  o.dir = argv[1];
  // An option in the directory's place would otherwise become a directory of that name.
  if (o.dir.empty() || o.dir.starts_with("-")) return "the first argument is the directory";
  bool variant = false;
  for (int i = 2; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--varied" || name == "--shuffle" || name == "--company") {
      (name == "--varied" ? o.varied : name == "--shuffle" ? o.shuffle : o.company) = true;
      continue;
    }
    if (name == "--rates-as-text") {
      o.ratesAsText = true;
      continue;
    }
    if (name == "--module") {
      if (i + 1 >= argc) return name + " needs a value";
      const std::string module = argv[++i];
      if (module != "KP" && module != "EW")
        return "--module takes KP or EW, not \"" + module + "\"";
      revenue = module == "EW";
      continue;
    }
    struct Limits {
      const char* name;
      long least, most;
    };
    const Limits known[] = {{"--variant", 1, 3},
                            {"--rows", 0, kMostRows},
                            {"--standard", 1, 4},
                            {"--deleted", 0, kMostRows},
                            {"--year", 2000, 2099}};
    const Limits* option = nullptr;
    for (const Limits& k : known) {
      if (name == k.name) option = &k;
    }
    if (option == nullptr) return "unknown option " + name;
    if (i + 1 >= argc) return name + " needs a value";
    const std::string text = argv[++i];
    long value = 0;
    if (!Number(text, option->least, option->most, value)) {
      return name + " takes a number from " + std::to_string(option->least) + " to " +
             std::to_string(option->most) + ", not \"" + text + "\"";
    }
    variant = variant || name == "--variant" || name == "--year";
    if (name == "--variant") o.variant = static_cast<int>(value);
    if (name == "--rows") o.rows = value;
    if (name == "--standard") o.standard = static_cast<int>(value);
    if (name == "--deleted") o.deleted = value;
    if (name == "--year") o.year = static_cast<int>(value);
  }
  if (revenue && variant) return "--variant and --year belong to --module KP";
  if (!revenue && o.ratesAsText) return "--rates-as-text belongs to --module EW";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  Options o;
  bool revenue = false;
  if (const std::string wrong = Parse(argc, argv, o, revenue); !wrong.empty()) {
    std::fprintf(stderr, "mkledger: %s\n%s", wrong.c_str(), kUsage);
    return 2;
  }
  try {
    if (revenue) {
      ledgerix::tools::WriteRevenueRecord(o);
    } else {
      ledgerix::tools::WriteLedger(o);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkledger: %s\n", e.what());
    return 1;
  }
  return 0;
}
