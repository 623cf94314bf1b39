// Writing ledger rows through the XML writer: throughput in bytes of output, and the number of
// heap allocations per row once the writer has warmed up (expected: none).

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "base/unicode.h"
#include "heap_counter.h"
#include "jpk/formats.h"
#include "xml/document.h"

namespace ledgerix {
namespace {

constexpr int kRowsPerDocument = 20'000;  // a fresh document now and then keeps the disk use low
constexpr int kWarmUpRows = 1'000;        // past the first growth of the file buffers

const std::array<std::u16string, 16> kNames = {u"K_1",  u"K_2",  u"K_3",  u"K_4",  u"K_5",  u"K_6",
                                               u"K_7",  u"K_8",  u"K_9",  u"K_10", u"K_11", u"K_12",
                                               u"K_13", u"K_14", u"K_15", u"K_16"};

std::u16string Directory() {
  const auto dir =
      std::filesystem::temp_directory_path() / ("ledgerix-bench-" + std::to_string(std::rand()));
  std::filesystem::create_directories(dir);
  return Utf8ToUtf16(dir.string() + "/");
}

void Open(std::optional<TXML>& xml, const std::u16string& dir) {
  xml.emplace(u"bench.xml", dir, u"1.0", u"UTF-8", dir + u"bench.rap");
  xml->AddNode(u"JPK", u"xmlns:etd^urn:etd|xmlns^urn:jpk");
}

// Runs rows through writers, timing only the rows; reports output bytes and allocations per row.
template <class WriteRow>
void RunRows(benchmark::State& state, WriteRow writeRow) {
  const std::u16string dir = Directory();

  // The bytes of one row: a document with one row less a document with none.
  std::uintmax_t rowBytes = 0;
  for (int rows : {0, 1}) {
    std::optional<TXML> xml;
    Open(xml, dir);
    for (int i = 0; i < rows; ++i) writeRow(*xml);
    xml->Zapisz();
    const auto size = std::filesystem::file_size(Utf16ToUtf8(dir) + "bench.xml");
    rowBytes = size - rowBytes;
  }

  std::optional<TXML> xml;
  long allocations = 0;
  int rowsInDocument = kRowsPerDocument;
  for (auto _ : state) {
    if (rowsInDocument == kRowsPerDocument) {
      state.PauseTiming();
      xml.reset();
      Open(xml, dir);
      for (int i = 0; i < kWarmUpRows; ++i) writeRow(*xml);
      rowsInDocument = 0;
      state.ResumeTiming();
    }
    const long before = bench::HeapAllocations();
    writeRow(*xml);
    allocations += bench::HeapAllocations() - before;
    ++rowsInDocument;
  }
  xml.reset();
  std::filesystem::remove_all(Utf16ToUtf8(dir));

  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rowBytes));
  state.counters["row_bytes"] = static_cast<double>(rowBytes);
  state.counters["allocs_per_row"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// One "PKPIRWiersz" with its 16 leaves, values as text.
void BM_WriteRow(benchmark::State& state) {
  const std::array<std::u16string, 16> values = {
      u"1",
      u"2021-05-20",
      u"FV/2021/05/123",
      u"1234567890",
      u"Przedsiębiorstwo Handlowo-Usługowe \"Żuraw\" & Syn sp. z o.o.",
      u"ul. Długa 5, 00-950 Warszawa",
      u"Sprzedaż towarów <handlowych>",
      u"12345.67",
      u"0.00",
      u"12345.67",
      u"0.00",
      u"0.00",
      u"0.00",
      u"0.00",
      u"0.00",
      u""};
  RunRows(state, [&](TXML& xml) {
    xml.AddNode(u"PKPIRWiersz", u"typ^G");
    for (std::size_t k = 0; k < kNames.size(); ++k) xml.AddField(kNames[k], values[k], u"");
    xml.ParentNode();
  });
}
BENCHMARK(BM_WriteRow);

// The same row with its dates and amounts formatted on the way, as the row writers do.
void BM_WriteRowFormatted(benchmark::State& state) {
  // Values 1 and 7 to 15 are formatted for every row.
  std::array<std::u16string, 16> values = {
      u"1",
      u"",
      u"FV/2021/05/123",
      NIPJPK(u"PL 123-456-78-90"),
      u"Przedsiębiorstwo Handlowo-Usługowe \"Żuraw\" & Syn sp. z o.o.",
      u"ul. Długa 5, 00-950 Warszawa",
      u"Sprzedaż towarów <handlowych>"};
  Amount amount = 123'456'789;
  DateTime date = 44336;
  RunRows(state, [&](TXML& xml) {
    DataJPK(date, values[1]);
    for (std::size_t k = 7; k < 15; ++k) KwotaJPK(amount * static_cast<Amount>(k % 3), values[k]);
    DataCzasJPK(date + 0.5, values[15]);
    xml.AddNode(u"PKPIRWiersz", u"typ^G");
    for (std::size_t k = 0; k < kNames.size(); ++k) xml.AddField(kNames[k], values[k], u"");
    xml.ParentNode();
    amount += 7;
  });
}
BENCHMARK(BM_WriteRowFormatted);

}  // namespace
}  // namespace ledgerix
