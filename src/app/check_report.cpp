#include "app/check_report.h"

#include <string>
#include <string_view>

#include "base/unicode.h"
#include "support/text.h"

// The text --check prints: a line a finding, how many more there are, and the verdict.

namespace ledgerix {

namespace {

std::u16string Number(std::int64_t n) {
  return Utf8ToUtf16(std::to_string(n));
}

// "1 niezgodność", "5 niezgodności": the only form that differs is the one for 1.
std::u16string Findings(std::int64_t n) {
  return Number(n) + (n == 1 ? u" niezgodność" : u" niezgodności");
}

// "1 wiersz", "3 wiersze", "12 wierszy", "22 wiersze".
std::u16string Rows(std::int64_t n) {
  const std::int64_t units = n % 10, tens = n % 100;
  const bool few = units >= 2 && units <= 4 && (tens < 12 || tens > 14);
  return Number(n) + (n == 1 ? u" wiersz" : few ? u" wiersze" : u" wierszy");
}

std::u16string Variant(int variant) {
  if (variant == kRevenueRecordVariant) return u"JPK_EWP (4)";
  return variant == 1 ? std::u16string(u"JPK_PKPIR") : u"JPK_PKPIR (" + Number(variant) + u")";
}

// Ends a line of the text. Whatever the line quotes from the file (a value, a "K_1", the
// validator's words about a value) stays on it: a control character is shown as "\xHH".
void AppendLine(std::u16string& text, std::u16string_view line) {
  text.append(ZnakiSterujaceWidoczne(line)).append(u"\n");
}

// One line: the row (by its "K_1", or its place when it has none) and the line, the element
// and its value, and what is wrong.
void AppendFinding(std::u16string& text, const FileFinding& f) {
  std::u16string line;
  if (f.row > 0) {
    line.append(u"Wiersz ");
    if (f.k1.empty())
      line.append(u"nr ").append(Number(f.row)).append(u" (bez K_1)");
    else
      line.append(u"K_1 ").append(f.k1);
  }
  if (f.line > 0) line.append(line.empty() ? u"Linia " : u", linia ").append(Number(f.line));
  if (line.empty()) line = u"Dokument";
  line.append(u": ");
  if (!f.element.empty()) {
    line.append(f.element);
    if (!f.value.empty()) line.append(u" = \"").append(f.value).append(u"\"");
    line.append(u": ");
  }
  line.append(f.problem);
  AppendLine(text, line);
}

}  // namespace

std::u16string CheckReportText(const FileInspection& inspection) {
  std::u16string text;
  std::u16string line;
  const std::u16string_view unchecked = u"Wynik: plik nie został sprawdzony";
  switch (inspection.outcome) {
    case FileInspection::Outcome::kUnreadable:
      line.append(u"Nie można sprawdzić pliku: ").append(inspection.message);
      AppendLine(text, line);
      AppendLine(text, unchecked);
      return text;
    case FileInspection::Outcome::kNotWellFormed:
      line.append(u"Plik nie jest poprawnym dokumentem XML: linia ")
          .append(Number(inspection.fault.line))
          .append(u", kolumna ")
          .append(Number(inspection.fault.column))
          .append(u": ")
          .append(inspection.fault.message);
      AppendLine(text, line);
      AppendLine(text, unchecked);
      return text;
    case FileInspection::Outcome::kNotJpk:
      line.append(u"Plik nie jest dokumentem JPK_PKPIR ani JPK_EWP(4)");
      if (!inspection.facts.rootName.empty())
        line.append(u": element główny ").append(inspection.facts.rootName);
      AppendLine(text, line);
      AppendLine(text, unchecked);
      return text;
    case FileInspection::Outcome::kChecked:
      break;
  }
  for (const FileFinding& f : inspection.findings) AppendFinding(text, f);
  const std::int64_t all = inspection.schemaFindings + inspection.otherFindings;
  const auto shown = static_cast<std::int64_t>(inspection.findings.size());
  if (all > shown) AppendLine(text, std::u16string(u"… i jeszcze ").append(Findings(all - shown)));
  line.assign(u"Wynik: ").append(Variant(inspection.facts.variant));
  if (all == 0) {
    line.append(u", ")
        .append(Rows(inspection.facts.rows))
        .append(u": zgodny ze schematem, sumy kontrolne i rachunki się zgadzają");
  } else {
    line.append(u": ")
        .append(Findings(all))
        .append(u" (ze schematem: ")
        .append(Number(inspection.schemaFindings))
        .append(u", w sumach i rachunkach: ")
        .append(Number(inspection.otherFindings))
        .append(u")");
  }
  AppendLine(text, line);
  return text;
}

}  // namespace ledgerix
