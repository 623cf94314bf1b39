/*
 * Builds inspection results in memory from fixed values, without reading or checking a document.
 * Both inspection builders fill the facts first, taking twelve months from SampleMonths and
 * overwriting some of them, then append findings through a local lambda. The two finding counters
 * are set by hand at the end and add up to more than the findings listed. Nothing is random or
 * shared, so repeated calls give the same data.
 */
#include "testing/summary_sample.h"

#include <cstdint>
#include <iterator>
#include <string>

#include "base/unicode.h"

namespace ledgerix::testing_support {

std::vector<MonthTotals> SampleMonths(std::size_t count) {
  std::vector<MonthTotals> months;
  for (std::size_t i = 0; i < count; ++i) {
    const auto n = static_cast<Grosze>(i);
    MonthTotals m;
    // Index 13 gives 2025 and month 2.
    m.year = 2024 + static_cast<int>(i / 12);
    m.month = static_cast<int>(i % 12) + 1;
    // The remainder keeps revenue from 3'000'000 to 5'599'999 and costs from 2'100'000 to
    // 4'399'999. Each multiplier shares no factor with its modulus, so amounts do not repeat
    // within a sample of ordinary size. Index 4 gives revenue 3'324'516 and costs 4'169'212, a
    // month with a loss.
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
  // Paired by index with the names below, so both arrays must keep the same length and order. The
  // amounts agree among themselves: K_9 is K_7 plus K_8 (49'414'350), and K_14 is K_11 plus K_12
  // plus K_13 (31'580'157). They are not summed from the months.
  const Grosze totals[] = {48'211'050, 1'203'300, 49'414'350, 20'145'000, 310'000,
                           21'400'112, 9'870'045, 31'580'157, 0,          412'300};
  const char* const names[] = {"K_7",  "K_8",  "K_9",  "K_10", "K_11",
                               "K_12", "K_13", "K_14", "K_15", "K_16B"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    facts.totals.push_back({names[i], totals[i], false});
  }
  facts.months = SampleMonths(12);
  // SampleMonths gives only amounts above zero, so the negative and the zero amount are put in
  // afterwards; index 7 is August.
  facts.months[2].costs = -125'000;
  facts.months[7].revenue = 0;

  // k1 is passed apart from the row because the two can differ: the repeated number below stands
  // in row 250 with k1 249. Findings outside the rows use row 0 and an empty k1.
  const auto finding = [&](std::int64_t line, std::int64_t row, const char16_t* k1,
                           const char16_t* element, const char16_t* value,
                           const char16_t* problem) {
    inspection.findings.push_back({line, row, k1, element, value, problem, {}});
  };
  // The value ends in a blank, the only difference from the name in the problem text.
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
  // The 4 123,00 zł in the text is the K_16B total of 412'300 set above; the two must change
  // together.
  finding(14610, 0, u"", u"K_16B", u"412300.00",
          u"Suma kontrolna różni się od sumy K_16B wierszy: 4\u00A0123,00\u00A0zł");
  // 5 and 8 make thirteen findings, three more than the ten in the list.
  inspection.schemaFindings = 5;
  inspection.otherFindings = 8;
  return inspection;
}

FileInspection SampleRevenueRecordInspection() {
  FileInspection inspection;
  FileFacts& facts = inspection.facts;
  facts.variant = kRevenueRecordVariant;
  facts.rootName = u"{http://jpk.mf.gov.pl/wzor/2024/10/30/10301/}JPK";
  facts.taxpayerName = u"Katarzyna Zielińska";
  facts.taxpayerNip = u"1234563218";
  facts.dateFrom = u"2024-01-01";
  facts.dateTo = u"2024-12-31";
  facts.months = SampleMonths(12);
  // SampleMonths fills in costs too, which a record of revenue alone does not have.
  for (MonthTotals& month : facts.months) month.costs = 0;
  facts.months[4].revenue = -12'050;  // a month of corrections
  Grosze revenue = 0;
  std::int64_t rows = 0;
  for (std::size_t i = 0; i < std::size(kRevenueRates); ++i) {
    // The first rate gets 10 rows and 1'000'050, the second 17 rows and 2'000'100, so the rates
    // can be told apart by either figure.
    RateTotal rate{std::string(kRevenueRates[i].text), kRevenueRates[i].basisPoints,
                   static_cast<std::int64_t>(10 + 7 * i), static_cast<Grosze>(1'000'050 * (i + 1)),
                   false};
    rows += rate.rows;
    revenue += rate.revenue;
    facts.rates.push_back(rate);
  }
  // This rate is added after the loop, so its 2 rows and 35'000 are missing from the running sums
  // and are added again by hand to facts.rows and K_8. A change here must be made there too.
  facts.rates.push_back({"", 0, 2, 35'000, false});
  facts.rows = rows + 2;
  facts.totals.push_back({"K_8", revenue + 35'000, false});

  const auto finding = [&](std::int64_t line, std::int64_t row, const char16_t* element,
                           const char16_t* value, const char16_t* problem) {
    // Here k1 always follows the row number, and stays empty for row 0.
    const std::u16string k1 = row > 0 ? Utf8ToUtf16(std::to_string(row)) : u"";
    inspection.findings.push_back({line, row, k1, element, value, problem, {}});
  };
  finding(31, 1, u"K_9", u"7", u"niezgodność ze schematem: Element 'K_9': [facet 'enumeration']");
  finding(44, 2, u"K_9", u"2", u"niezgodność ze schematem: Element 'K_9': [facet 'enumeration']");
  finding(120, 10, u"K_2", u"2024-02-30", u"niezgodność ze schematem: Niepoprawna data");
  finding(205, 17, u"K_8", u"1 250,00", u"niezgodność ze schematem: Niepoprawna kwota");
  finding(410, 33, u"K_4", u"", u"niezgodność ze schematem: Pusty element");
  finding(1022, 81, u"K_3", u"2025-01-03", u"data spoza okresu 2024-01-01..2024-12-31");
  finding(1100, 88, u"K_5", u"1234563218-20240312-01000047B3C1-EE",
          u"błędna suma kontrolna numeru KSeF");
  finding(2873, 230, u"K_1", u"232", u"K_1 nie następuje po 230 (poprzedni wiersz)");
  finding(4460, 0, u"LiczbaWierszy", u"356", u"liczba wierszy to 355");
  finding(4461, 0, u"SumaPrzychodow", u"450220.00", u"suma K_8 wierszy to 450222.50");
  // The list holds five findings worded as schema mismatches and five others; the counters stand
  // one higher for each kind.
  inspection.schemaFindings = 6;
  inspection.otherFindings = 6;
  return inspection;
}

}  // namespace ledgerix::testing_support
