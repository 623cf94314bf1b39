// Looking into a file: any bytes through the check (the scan, the schema check, the file's own
// checks and the second scan for the complaints' lines), its report and, for a document that was
// checked, its summary page. Nothing may crash, leak or hang; the report always ends with the
// verdict.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/check_report.h"
#include "app/summary_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ledgerix;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A small limit, so that the findings beyond it are counted, not kept.
  const FileInspection inspection = InspectDocument(bytes, 5);
  if (inspection.findings.size() > 5) std::abort();
  const std::u16string report = CheckReportText(inspection);
  if (report.find(u"Wynik: ") == std::u16string::npos) std::abort();
  if (inspection.outcome == FileInspection::Outcome::kChecked) {
    const std::string page = SummaryPage(inspection, u"plik.xml");
    if (page.empty()) std::abort();
  }
  return 0;
}
