#include "testing/summary_sample.h"

#include <cstdint>
#include <iterator>

namespace ledgerix::testing_support {

std::vector<MonthTotals> SampleMonths(std::size_t count) {
  std::vector<MonthTotals> months;
  for (std::size_t i = 0; i < count; ++i) {
    const auto n = static_cast<Grosze>(i);
    MonthTotals m;
    m.year = 2024 + static_cast<int>(i / 12);
    m.month = static_cast<int>(i % 12) + 1;
    m.revenue = 3'000'000 + (n * 731'129) % 2'600'000;
    m.costs = 2'100'000 + (n * 517'303) % 2'300'000;
    months.push_back(m);
  }
  return months;
}

FileInspection SampleInspection() {
  FileInspection inspection;
  FileFacts& facts = inspection.facts;
  facts.variant = 3;
  facts.rootName = u"{http://jpk.mf.gov.pl/wzor/2022/02/17/02171/}JPK";
  facts.taxpayerName = u"Usługi Remontowo-Budowlane \u201EDąbrowski i Wspólnicy\u201D Sp. j.";
  facts.taxpayerNip = u"5261040828";
  facts.dateFrom = u"2024-01-01";
  facts.dateTo = u"2024-12-31";
  facts.rows = 1284;
  const Grosze totals[] = {48'211'050, 1'203'300, 49'414'350, 20'145'000, 310'000,
                           21'400'112, 9'870'045, 31'580'157, 0,          412'300};
  const char* const names[] = {"K_7",  "K_8",  "K_9",  "K_10", "K_11",
                               "K_12", "K_13", "K_14", "K_15", "K_16B"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    facts.totals.push_back({names[i], totals[i], false});
  }
  facts.months = SampleMonths(12);
  facts.months[2].costs = -125'000;
  facts.months[7].revenue = 0;

  const auto finding = [&](std::int64_t line, std::int64_t row, const char16_t* k1,
                           const char16_t* element, const char16_t* value,
                           const char16_t* problem) {
    inspection.findings.push_back({line, row, k1, element, value, problem, {}});
  };
  finding(3, 0, u"", u"KodFormularza", u"JPK_PKPIR ",
          u"Wartość spoza listy dozwolonych: JPK_PKPIR");
  finding(214, 17, u"17", u"K_2", u"2024-02-30", u"Niepoprawna data");
  finding(1102, 96, u"96", u"K_9", u"1 250,00", u"Niepoprawna kwota: oczekiwano 1250.00");
  finding(4410, 388, u"388", u"K_5A", u"", u"Pusty element, wymagany co najmniej jeden znak");
  finding(0, 0, u"", u"PKPIRInfo", u"", u"Brak elementu P_4 po P_3");
  finding(2875, 250, u"249", u"K_1", u"249", u"Numer wiersza powtarza poprzedni (249)");
  finding(5120, 451, u"451", u"K_2", u"2025-01-03", u"Data poza okresem 2024-01-01 – 2024-12-31");
  finding(7733, 680, u"680", u"K_13", u"1520.00",
          u"K_13 różni się od sumy K_12 i K_11: 1\u00A0510,00\u00A0zł");
  finding(9004, 791, u"791", u"K_14", u"-310.00", u"Koszty poniżej zera bez korekty w K_6");
  finding(14610, 0, u"", u"K_16B", u"412300.00",
          u"Suma kontrolna różni się od sumy K_16B wierszy: 4\u00A0123,00\u00A0zł");
  inspection.schemaFindings = 5;
  inspection.otherFindings = 8;
  return inspection;
}

}  // namespace ledgerix::testing_support
