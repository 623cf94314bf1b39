/*
 * Turns the inspection of a file into printed text and an exit code. Both commands start from
 * InspectFile and CheckReportText; RunSummary then also tries to write a page and adds a line on
 * how that went. Its text is gathered first and printed once, after the page has been written or
 * given up.
 */
#include "app/file_commands.h"

#include "app/check_report.h"
#include "app/summary_page.h"
#include "base/error.h"
#include "platform/files.h"
#include "platform/system.h"
#include "support/text.h"

namespace ledgerix {

namespace {

int Code(CheckExit exit) {
  return static_cast<int>(exit);
}

// The file's own name, as the page shows it.
std::u16string FileName(const std::u16string& path) {
  // Walks back from the end to the last separator: for "a/b.xml" start stops at 2, which leaves
  // "b.xml". A path without a separator is returned whole.
  std::size_t start = path.size();
  while (start > 0 && !platform::IsPathSeparator(path[start - 1])) --start;
  return path.substr(start);
}

}  // namespace

int RunCheck(const std::u16string& path) {
  const FileInspection inspection = InspectFile(path);
  platform::WriteStandardOutput(CheckReportText(inspection));
  return Code(ExitOf(inspection));
}

// The lines after --check's text name the page as given, on one line each whatever it holds.
int RunSummary(const std::u16string& path, const std::u16string& page) {
  const FileInspection inspection = InspectFile(path);
  std::u16string text = CheckReportText(inspection);
  if (inspection.outcome != FileInspection::Outcome::kChecked) {
    text.append(u"Strona podsumowania nie została zapisana\n");
    platform::WriteStandardOutput(text);
    return Code(CheckExit::kNotChecked);
  }
  // The page would take the file's place.
  if (platform::SameFile(path, page)) {
    text.append(u"Strona podsumowania nie została zapisana: ")
        .append(ZnakiSterujaceWidoczne(page))
        .append(u" to sprawdzany plik\n");
    platform::WriteStandardOutput(text);
    return Code(CheckExit::kNotChecked);
  }
  try {
    // The page is built inside the try as well, so an Error from either step is reported below.
    platform::WriteFileAtomically(page, SummaryPage(inspection, FileName(path)));
  } catch (const Error& e) {
    text.append(u"Strona podsumowania nie została zapisana: ")
        .append(ZnakiSterujaceWidoczne(e.message()))
        .append(u"\n");
    platform::WriteStandardOutput(text);
    // A failed write outweighs the verdict: the findings are printed, but the exit code is
    // kNotChecked.
    return Code(CheckExit::kNotChecked);
  }
  text.append(u"Strona podsumowania: ").append(ZnakiSterujaceWidoczne(page)).append(u"\n");
  platform::WriteStandardOutput(text);
  return Code(ExitOf(inspection));
}

}  // namespace ledgerix
