// Opening and walking a ledger rows table of 1,000,000 rows: rows per second, and the peak of
// heap memory the table engine holds while doing it (counted by the shared allocation counter),
// next to the size of the file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "dbf/table.h"
#include "dbf_writer.h"
#include "heap_counter.h"

namespace {

using ledgerix::tools::DbfWriter;

constexpr long kRows = 1'000'000;

std::filesystem::path TablePath(bool inOrder) {
  static const std::string stamp =
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  return std::filesystem::temp_directory_path() /
         ("ledgerix-bench-" + stamp + (inOrder ? "-asc.dbf" : "-desc.dbf"));
}

// The table, written once per process into the temporary directory: rows in ascending order of
// K1 (as the accounting program writes them), or in descending order so that an index is built.
const std::string& Table(bool inOrder) {
  static std::string paths[2];
  std::string& path = paths[inOrder ? 1 : 0];
  if (!path.empty()) return path;
  path = TablePath(inOrder).string();
  std::vector<ledgerix::tools::DbfColumn> columns = {{"K1", 'N', 9},   {"K2", 'D', 8},
                                                     {"K3", 'C', 20},  {"K4", 'C', 100},
                                                     {"K5", 'C', 100}, {"K6", 'C', 100}};
  for (int k = 7; k <= 15; ++k)
    columns.push_back({std::string("K").append(std::to_string(k)), 'N', 16, 2});
  columns.push_back({"K16", 'C', 100});
  DbfWriter writer(columns, path);
  std::vector<std::string> row(columns.size());
  row[3] = "Hurtownia \xA6wi\xEAtokrzyska Sp\xF3\xB3ka Jawna";
  row[4] =
      "ul. \xAF"
      "eromskiego 5, 25-001 Kielce";
  row[5] = "Sprzeda\xBF us\xB3ug ksi\xEAgowych";
  for (long i = 1; i <= kRows; ++i) {
    row[0] = std::to_string(inOrder ? i : kRows + 1 - i);
    row[1] = DbfWriter::Date(2024, 1, static_cast<int>(1 + i % 31));
    row[2] = std::string("FV/").append(std::to_string(i)).append("/2024");
    row[6] = DbfWriter::Number(i * 12345 % 100000000, 2);
    row[8] = row[6];
    writer.AddRow(row, i % 1000 == 0);  // a deleted record now and then
  }
  writer.Finish();
  return path;
}

void OpenAndWalk(benchmark::State& state, bool inOrder) {
  const std::string& path = Table(inOrder);
  const auto fileSize = static_cast<double>(std::filesystem::file_size(path));
  ledgerix::TUniConnection connection;
  connection.Database = ledgerix::Utf8ToUtf16(std::filesystem::path(path).parent_path().string());
  connection.Connect();
  const std::u16string name = ledgerix::Utf8ToUtf16(std::filesystem::path(path).stem().string());
  long long rows = 0, peak = 0;
  for (auto _ : state) {
    const long long before = ledgerix::bench::HeapLive();
    ledgerix::bench::ResetHeapPeak();
    ledgerix::TUniTable table(&connection, name);
    table.IndexFieldNames = u"K1";
    table.Open();
    ledgerix::Amount sum = 0;
    std::int64_t texts = 0;
    for (table.First(); !table.Eof(); table.Next()) {
      benchmark::DoNotOptimize(table.FieldByName(u"K1").AsInteger());
      benchmark::DoNotOptimize(table.FieldByName(u"K2").AsDateTime());
      texts += static_cast<std::int64_t>(table.FieldByName(u"K4").AsString().size());
      sum += table.FieldByName(u"K9").AsCurrency();
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(texts);
    table.Close();
    peak = std::max(peak, ledgerix::bench::HeapPeak() - before);
  }
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["file_MiB"] = fileSize / (1 << 20);
}

void BM_OpenAndWalkInOrder(benchmark::State& state) {
  OpenAndWalk(state, true);
}
void BM_OpenAndWalkOutOfOrder(benchmark::State& state) {
  OpenAndWalk(state, false);
}

BENCHMARK(BM_OpenAndWalkInOrder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAndWalkOutOfOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tables are removed when the process ends.
struct Cleanup {
  ~Cleanup() {
    std::error_code ec;
    for (const bool inOrder : {true, false}) std::filesystem::remove(TablePath(inOrder), ec);
  }
} gCleanup;

}  // namespace
