// ledger_seeds DIR: writes small valid ledgers of the ledger writer, packed as ledger_fuzz
// inputs, into DIR: every form variant, standards 2 and 3, and code page 852 named in the
// headers, a few rows.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ledger_layout.h"
#include "ledger_writer.h"

namespace fs = std::filesystem;

// Each pass writes one ledger into a scratch directory, reads its tables back and packs them into
// one file of DIR. Three variants times three allowed pairs of standard and driver give nine
// files, from ledger-v1-s2 to ledger-v3-s3. The exit code is 2 for a wrong argument count and 1
// for an exception.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ledger_seeds DIR\n");
    return 2;
  }
  try {
    const fs::path out = argv[1];
    fs::create_directories(out);
    const fs::path scratch = out / ".ledger";
    for (int variant : {1, 2, 3}) {
      for (int standard : {2, 3}) {
        for (std::uint8_t driver : {std::uint8_t{0}, std::uint8_t{0x64}}) {
          // Driver 0x64 goes only with standard 2, so standard 3 gives one file per variant, not
          // two.
          if (driver != 0 && standard != 2) continue;
          // Without this, a table left by the previous pass could be packed into this ledger.
          fs::remove_all(scratch);
          ledgerix::tools::LedgerOptions options;
          options.dir = scratch.string();
          options.variant = variant;
          options.standard = standard;
          options.rows = 3;
          options.deleted = variant != 1 ? 1 : 0;
          options.languageDriver = driver;
          options.varied = standard == 2;
          ledgerix::tools::WriteLedger(options);
          ledgerix::fuzz::PackedLedger ledger;
          ledger.standard = standard;
          for (std::size_t i = 0; i < ledgerix::fuzz::kTables.size(); ++i) {
            std::ifstream in(scratch / ledgerix::fuzz::kTables[i], std::ios::binary);
            // A table that cannot be opened stays an empty string, which stands for a table left
            // out.
            if (in) ledger.tables[i].assign(std::istreambuf_iterator<char>(in), {});
          }
          const std::string name = "ledger-v" + std::to_string(variant) + "-s" +
                                   std::to_string(standard) + (driver ? "-cp852" : "");
          std::ofstream(out / name, std::ios::binary) << ledgerix::fuzz::Pack(ledger);
        }
      }
    }
    fs::remove_all(scratch);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ledger_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
