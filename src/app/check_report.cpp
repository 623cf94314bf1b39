#include <string>

#include "app/file_inspection.h"
#include "base/unicode.h"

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
  return variant == 1 ? std::u16string(u"JPK_PKPIR") : u"JPK_PKPIR (" + Number(variant) + u")";
}

// One line: the row (by its "K_1", or its place when it has none) and the line, the element
// and its value, and what is wrong.
void AppendFinding(std::u16string& text, const FileFinding& f) {
  std::u16string place;
  if (f.row > 0) {
    place.append(u"Wiersz ");
    if (f.k1.empty())
      place.append(u"nr ").append(Number(f.row)).append(u" (bez K_1)");
    else
      place.append(u"K_1 ").append(f.k1);
  }
  if (f.line > 0) place.append(place.empty() ? u"Linia " : u", linia ").append(Number(f.line));
  if (place.empty()) place = u"Dokument";
  text.append(place).append(u": ");
  if (!f.element.empty()) {
    text.append(f.element);
    if (!f.value.empty()) text.append(u" = \"").append(f.value).append(u"\"");
    text.append(u": ");
  }
  text.append(f.problem).append(u"\n");
}

}  // namespace

std::u16string CheckReportText(const FileInspection& inspection) {
  std::u16string text;
  switch (inspection.outcome) {
    case FileInspection::Outcome::kUnreadable:
      text.append(u"Nie można sprawdzić pliku: ").append(inspection.message).append(u"\n");
      text.append(u"Wynik: plik nie został sprawdzony\n");
      return text;
    case FileInspection::Outcome::kNotWellFormed:
      text.append(u"Plik nie jest poprawnym dokumentem XML: linia ")
          .append(Number(inspection.fault.line))
          .append(u", kolumna ")
          .append(Number(inspection.fault.column))
          .append(u": ")
          .append(inspection.fault.message)
          .append(u"\n");
      text.append(u"Wynik: plik nie został sprawdzony\n");
      return text;
    case FileInspection::Outcome::kNotJpk:
      text.append(u"Plik nie jest dokumentem JPK_PKPIR");
      if (!inspection.facts.rootName.empty())
        text.append(u": element główny ").append(inspection.facts.rootName);
      text.append(u"\nWynik: plik nie został sprawdzony\n");
      return text;
    case FileInspection::Outcome::kChecked:
      break;
  }
  for (const FileFinding& f : inspection.findings) AppendFinding(text, f);
  const std::int64_t all = inspection.schemaFindings + inspection.otherFindings;
  const auto shown = static_cast<std::int64_t>(inspection.findings.size());
  if (all > shown) text.append(u"… i jeszcze ").append(Findings(all - shown)).append(u"\n");
  text.append(u"Wynik: ");
  if (all == 0) {
    text.append(Variant(inspection.facts.variant))
        .append(u", ")
        .append(Rows(inspection.facts.rows))
        .append(u": zgodny ze schematem, sumy kontrolne i rachunki się zgadzają\n");
  } else {
    text.append(Variant(inspection.facts.variant))
        .append(u": ")
        .append(Findings(all))
        .append(u" (ze schematem: ")
        .append(Number(inspection.schemaFindings))
        .append(u", w sumach i rachunkach: ")
        .append(Number(inspection.otherFindings))
        .append(u")\n");
  }
  return text;
}

}  // namespace ledgerix
