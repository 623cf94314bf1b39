// Writing the ledger rows of form variant 2 from a table of 100,000 rows through the document
// writer, as the report run does: rows per second, and the heap allocations per row made while
// the rows are walked (expected: a handful for the whole walk, none per row). With the argument
// 1 the rules of the document's own consistency judge every row written, as they do in a run
// with the schema check on; 0 writes without them, so the pair shows what the rules cost.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "base/unicode.h"
#include "dbf/table.h"
#include "dbf_writer.h"
#include "heap_counter.h"
#include "kpir/rows2.h"
#include "rules/consistency.h"
#include "support/text.h"
#include "xml/document.h"

namespace ledgerix {
namespace {

constexpr int kRows = 100'000;

// A directory with KPWIERSZ.dbf of kRows rows of variant 2, texts in code page 852 bytes.
class Ledger {
 public:
  Ledger() {
    dir_ = std::filesystem::temp_directory_path() /
           ("ledgerix-rows-bench-" + std::to_string(std::rand()));
    std::filesystem::create_directories(dir_);
    std::vector<tools::DbfColumn> columns = {{"K1", 'N', 6}, {"K2", 'D', 8}};
    for (const char* name : {"K3", "K4", "K5", "K6"}) columns.push_back({name, 'C', 60});
    for (const char* name : {"K7", "K8", "K9", "K10", "K11", "K12", "K13", "K14", "K15"}) {
      columns.push_back({name, 'N', 14, 2});
    }
    columns.push_back({"K16A", 'C', 40});
    columns.push_back({"K16B", 'N', 14, 2});
    columns.push_back({"K17", 'C', 40});
    tools::DbfWriter table(columns, (dir_ / "KPWIERSZ.dbf").string());
    // "Sprzedaż usług księgowych" and "Łódź, ul. Piękna 5" in code page 852.
    const std::string description = "Sprzeda\xBE us\x88ug ksi\xA9gowych";
    const std::string address = "\x9D\xA2\xAB, ul. Pi\xA9kna 5";
    for (int i = 1; i <= kRows; ++i) {
      const std::string amount = std::to_string(i % 9973) + "." + std::to_string(10 + i % 90);
      const std::string invoice = "FV " + std::to_string(i) + "/2024";
      const std::string party = "Kontrahent " + std::to_string(i % 500);
      table.AddRow({std::to_string(i), tools::DbfWriter::Date(2024, 1 + i % 12, 1 + i % 28),
                    invoice, party, address, description, amount, "0", amount, "0", amount, "0",
                    "0", "0", "0", i % 10 == 0 ? "korekta" : "", i % 10 == 0 ? "-12.30" : "0",
                    i % 7 == 0 ? "uwagi" : ""});
    }
    table.Finish();
  }
  ~Ledger() { std::filesystem::remove_all(dir_); }
  std::u16string Text() const { return Utf8ToUtf16(dir_.string() + "/"); }

 private:
  std::filesystem::path dir_;
};

void BM_WriteRows2(benchmark::State& state) {
  const Ledger ledger;
  const std::u16string dir = ledger.Text();
  TUniConnection connection;
  connection.Database = dir;
  connection.Connect();
  TUniTable table(&connection, u"KPWIERSZ");
  table.IndexFieldNames = u"K1";
  table.Open();

  long allocations = 0;
  std::int64_t rows = 0;
  for (auto _ : state) {
    TXML xml(u"bench.xml", dir, u"1.0", u"UTF-8", dir + u"bench.rap");
    xml.AddNode(u"JPK", u"");
    TWiersze2 writer(table);
    writer.UstawStandard(2);
    DocumentRules rules(10);
    if (state.range(0) == 1) {
      rules.Period(DayNumber(2024, 1, 1), DayNumber(2024, 12, 31), u"2024-12-31");
      writer.UstawReguly(&rules);
    }
    const long before = bench::HeapAllocations();
    const bool ok = writer.Zapisz2XML(xml);
    allocations += bench::HeapAllocations() - before;
    if (!ok || writer.DajLWierszy() != kRows) state.SkipWithError("the rows were not written");
    if (rules.count() != 0) state.SkipWithError("the rules found the bench's rows faulty");
    rows += writer.DajLWierszy();
    xml.Zapisz();
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["allocs_per_walk"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["allocs_per_row"] = static_cast<double>(allocations) / static_cast<double>(rows);
}
BENCHMARK(BM_WriteRows2)->ArgName("rules")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ledgerix
