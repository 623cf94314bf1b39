// Looking into a file against the schema check alone, on the same document (named by
// LEDGERIX_BENCH_DOCUMENT): the schema check as a run does it (the document's bytes handed over
// in pieces, two validating threads), --check (that, with the file's own checks following the
// validators) and --summary (that, with the page written). Run with repetitions interleaved, so
// that each figure meets the same machine.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/summary_page.h"
#include "base/unicode.h"
#include "inspect/file_inspection.h"
#include "platform/files.h"
#include "platform/input_file.h"
#include "xml/schema_check.h"

namespace ledgerix {
namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

std::string Document() {
  const char* path = std::getenv("LEDGERIX_BENCH_DOCUMENT");
  return path == nullptr ? std::string() : std::string(path);
}

// The variant the root's namespace names, read from the document's beginning (the revenue
// record's, JPK_EWP(4), among them).
SchemaCheck::Form FormOf(platform::InputFile& file) {
  std::string head(4096, '\0');
  head.resize(file.ReadAt(0, head.data(), head.size()));
  if (head.find("http://jpk.mf.gov.pl/wzor/2024/10/30/10301/") != std::string::npos)
    return SchemaCheck::Form::Ewp;
  if (head.find("http://jpk.mf.gov.pl/wzor/2016/03/09/03096/") != std::string::npos)
    return SchemaCheck::Form::Variant1;
  if (head.find("http://jpk.mf.gov.pl/wzor/2024/10/30/10302/") != std::string::npos)
    return SchemaCheck::Form::Variant3;
  return SchemaCheck::Form::Variant2;
}

void BM_SchemaCheckAlone(benchmark::State& state) {
  const std::string path = Document();
  if (path.empty()) return state.SkipWithError("LEDGERIX_BENCH_DOCUMENT names no document");
  std::vector<char> piece(kPiece);
  for (auto _ : state) {
    platform::InputFile file;
    if (!file.Open(Utf8ToUtf16(path))) return state.SkipWithError("the document cannot be read");
    SchemaCheck check(FormOf(file), 100);
    std::uint64_t offset = 0;
    while (std::size_t got = file.ReadAt(offset, piece.data(), piece.size())) {
      check.Write(std::string_view(piece.data(), got));
      offset += got;
    }
    const SchemaVerdict verdict = check.Finish();
    if (!verdict.checked) return state.SkipWithError("the schema check did not run");
  }
}

void BM_Check(benchmark::State& state) {
  const std::string path = Document();
  if (path.empty()) return state.SkipWithError("LEDGERIX_BENCH_DOCUMENT names no document");
  for (auto _ : state) {
    const FileInspection inspection = InspectFile(Utf8ToUtf16(path));
    if (inspection.outcome != FileInspection::Outcome::kChecked)
      return state.SkipWithError("the document was not checked");
  }
}

void BM_Summary(benchmark::State& state) {
  const std::string path = Document();
  if (path.empty()) return state.SkipWithError("LEDGERIX_BENCH_DOCUMENT names no document");
  const std::filesystem::path page = std::filesystem::path(path).replace_extension(".html");
  for (auto _ : state) {
    const FileInspection inspection = InspectFile(Utf8ToUtf16(path));
    if (inspection.outcome != FileInspection::Outcome::kChecked)
      return state.SkipWithError("the document was not checked");
    platform::WriteFileAtomically(Utf8ToUtf16(page.string()), SummaryPage(inspection, u"bench"));
  }
  std::filesystem::remove(page);
}

BENCHMARK(BM_SchemaCheckAlone)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Check)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Summary)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace ledgerix
