/*
 * Judges a document's values against each other and words what is wrong in Polish. The rule
 * functions hold no state: they compare the values given and return either nothing or a Breach
 * with the figures its text needs. DocumentRules feeds them from one document and keeps what spans
 * rows: the period, the previous K_1, the row count and the revenue totals. Period has to come
 * before the rows, or their dates go unjudged, and Control after the last row, because it compares
 * against the finished totals. Results pass through Found, which counts them and keeps the first
 * few.
 */
#include "rules/consistency.h"

#include "base/calendar.h"
#include "base/unicode.h"
#include "rules/check_digits.h"

namespace ledgerix {

namespace {

// Pads with zeros on the left up to `width` and never cuts: 7 at width 2 gives "07", 123 stays
// "123".
void AppendNumber(std::u16string& out, std::int64_t number, int width = 1) {
  const std::string digits = std::to_string(number);
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out.push_back(u'0');
  out.append(digits.begin(), digits.end());
}

void AppendDate(std::u16string& out, std::int64_t day) {
  int year = 0, month = 0, dayOfMonth = 0;
  CivilDate(day, year, month, dayOfMonth);
  AppendNumber(out, year, 4);
  out.push_back(u'-');
  AppendNumber(out, month, 2);
  out.push_back(u'-');
  AppendNumber(out, dayOfMonth, 2);
}

// Widens char by char, which is right for ASCII only; a multi-byte UTF-8 letter would come out as
// several wrong characters.
void AppendAscii(std::u16string& out, std::string_view text) {
  out.append(text.begin(), text.end());
}

// The breach keeps a view of `element`, not a copy, so the text must outlive it; string literals
// do. Fields a rule does not set keep their defaults.
Breach Make(RuleKind kind, std::string_view element) {
  Breach breach;
  breach.kind = kind;
  breach.element = element;
  return breach;
}

template <class Char>
std::optional<Breach> TaxpayerNip(std::basic_string_view<Char> nip) {
  // A text of another form is the schema's to report.
  if (!TenDigits(nip) || NipHolds(nip)) return std::nullopt;
  // `digits` keeps its default of true, so BreachText blames the check digit, which is the one
  // fault that gets this far.
  return Make(RuleKind::kNip, "NIP");
}

template <class Char>
std::optional<Breach> CounterpartyNip(std::basic_string_view<Char> country,
                                      std::basic_string_view<Char> taxId) {
  // The country must be exactly "PL" in capitals, and an empty tax id passes.
  if (country.size() != 2 || country[0] != Char('P') || country[1] != Char('L') || taxId.empty() ||
      NipHolds(taxId)) {
    return std::nullopt;
  }
  Breach breach = Make(RuleKind::kNip, "K_4B");
  // Unlike the taxpayer's NIP, a text that is not ten digits is a breach here; the flag chooses
  // the wording. "123" is reported as not having ten digits, not as having a wrong check digit.
  breach.digits = TenDigits(taxId);
  return breach;
}

template <class Char>
std::optional<Breach> Ksef(std::basic_string_view<Char> number, std::string_view element) {
  // Only the 35-character form carries a checksum where this rule can find it.
  if (number.size() != kKsefLength || number[32] != Char('-')) return std::nullopt;
  // KsefChecksumHolds also returns false for a wrong length or a missing dash, so those forms had
  // to be let through above for false to mean a checksum fault here.
  if (KsefChecksumHolds(number)) return std::nullopt;
  return Make(RuleKind::kKsef, element);
}

}  // namespace

const char16_t* RuleKindText(RuleKind kind) {
  switch (kind) {
    case RuleKind::kPeriod:
      return u"okres: DataOd po DataDo";
    case RuleKind::kNip:
      return u"cyfra kontrolna NIP";
    case RuleKind::kNumbering:
      return u"numeracja K_1";
    case RuleKind::kOutsidePeriod:
      return u"data K_2 spoza okresu";
    case RuleKind::kRowSum:
      return u"sumy w wierszach";
    case RuleKind::kKsef:
      return u"suma kontrolna numeru KSeF";
    case RuleKind::kRowCount:
      return u"liczba wierszy";
    case RuleKind::kControlSum:
      return u"sumy kontrolne";
    case RuleKind::kControlSumAbsent:
      return u"brak sumy kontrolnej";
  }
  // Reached only by a value outside the enumerators. With no default case, compilers can warn when
  // a new kind lacks its text.
  return u"";
}

// Reads only the fields that the rule of each kind fills in, so a rule and its case here must
// change together. A row sum of 3000 grosze reads "K_9 różni się od K_7 + K_8 = 30.00".
std::u16string BreachText(const Breach& b) {
  std::u16string text;
  switch (b.kind) {
    case RuleKind::kPeriod:
      text = u"DataOd ";
      AppendDate(text, b.from);
      text += u" jest późniejsza niż DataDo";
      break;
    case RuleKind::kNip:
      text = b.digits ? u"błędna cyfra kontrolna NIP" : u"NIP nie składa się z 10 cyfr";
      break;
    case RuleKind::kNumbering:
      text = u"K_1 nie następuje po ";
      AppendNumber(text, b.number);
      text += u" (poprzedni wiersz)";
      break;
    case RuleKind::kOutsidePeriod:
      text = u"data spoza okresu ";
      AppendDate(text, b.from);
      text += u"..";
      AppendDate(text, b.to);
      break;
    case RuleKind::kRowSum:
      AppendAscii(text, b.element);
      text += u" różni się od ";
      AppendAscii(text, b.first);
      text += u" + ";
      AppendAscii(text, b.second);
      text += u" = ";
      text += GroszeText(b.amount);
      break;
    case RuleKind::kKsef:
      text = u"błędna suma kontrolna numeru KSeF";
      break;
    case RuleKind::kRowCount:
      text = u"liczba wierszy to ";
      AppendNumber(text, b.number);
      break;
    case RuleKind::kControlSum:
      text = u"suma ";
      AppendAscii(text, b.first);
      text += u" wierszy to ";
      text += GroszeText(b.amount);
      break;
    case RuleKind::kControlSumAbsent:
      text = u"brak SumaPrzychodow2, choć wiersze mają K_9A (suma ";
      text += GroszeText(b.amount);
      text += u")";
      break;
  }
  return text;
}

std::optional<Breach> PeriodRule(std::int64_t from, std::int64_t to) {
  // Equal days are a valid period of one day.
  if (from <= to) return std::nullopt;
  Breach breach = Make(RuleKind::kPeriod, "DataDo");
  breach.from = from;
  breach.to = to;
  return breach;
}

std::optional<Breach> TaxpayerNipRule(std::u16string_view nip) {
  return TaxpayerNip(nip);
}
std::optional<Breach> TaxpayerNipRule(std::string_view nip) {
  return TaxpayerNip(nip);
}

std::optional<Breach> NumberingRule(std::int64_t previous, std::int64_t number) {
  std::int64_t expected = 0;
  // The builtin returns true on overflow, so the highest 64-bit number has no successor and
  // whatever follows it is a breach. After 7 only 8 passes; a repeated 7 or a 9 does not.
  if (!__builtin_add_overflow(previous, 1, &expected) && number == expected) return std::nullopt;
  Breach breach = Make(RuleKind::kNumbering, "K_1");
  breach.number = previous;
  return breach;
}

std::optional<Breach> RowDateRule(std::int64_t day, std::int64_t from, std::int64_t to,
                                  std::string_view element) {
  // A period that ends before it begins is found once, at its end, not at every row.
  if (from > to || (day >= from && day <= to)) return std::nullopt;
  Breach breach = Make(RuleKind::kOutsidePeriod, element);
  breach.from = from;
  breach.to = to;
  return breach;
}

std::optional<Breach> RowSumRule(std::string_view result, Grosze resultValue,
                                 std::string_view first, Grosze firstValue, std::string_view second,
                                 Grosze secondValue) {
  // The comparison is exact, with no tolerance: 1000 + 2050 against 3051 is a breach that carries
  // 3050, the sum the parts give.
  const Grosze sum = firstValue + secondValue;
  if (sum == resultValue) return std::nullopt;
  Breach breach = Make(RuleKind::kRowSum, result);
  breach.first = first;
  breach.second = second;
  breach.amount = sum;
  return breach;
}

std::optional<Breach> CounterpartyNipRule(std::u16string_view country, std::u16string_view taxId) {
  return CounterpartyNip(country, taxId);
}
std::optional<Breach> CounterpartyNipRule(std::string_view country, std::string_view taxId) {
  return CounterpartyNip(country, taxId);
}

std::optional<Breach> KsefRule(std::u16string_view number, std::string_view element) {
  return Ksef(number, element);
}
std::optional<Breach> KsefRule(std::string_view number, std::string_view element) {
  return Ksef(number, element);
}

std::optional<Breach> RowCountRule(std::int64_t written, std::int64_t rows) {
  if (written == rows) return std::nullopt;
  Breach breach = Make(RuleKind::kRowCount, "LiczbaWierszy");
  // The breach carries the counted rows; the written number reaches the finding as its value.
  breach.number = rows;
  return breach;
}

std::optional<Breach> ControlSumRule(std::string_view element, std::string_view column,
                                     Grosze written, Grosze total) {
  if (written == total) return std::nullopt;
  Breach breach = Make(RuleKind::kControlSum, element);
  breach.first = column;
  breach.amount = total;
  return breach;
}

std::optional<Breach> ControlSumAbsentRule(bool rowsWithK9A, bool written, Grosze total) {
  // Presence decides, not the total: rows whose K_9A add up to zero still need the element.
  if (!rowsWithK9A || written) return std::nullopt;
  Breach breach = Make(RuleKind::kControlSumAbsent, "SumaPrzychodow2");
  breach.amount = total;
  return breach;
}

// ---------------------------------------------------------------------------------------------
// DocumentRules

void DocumentRules::Found(const std::optional<Breach>& breach, std::u16string_view section,
                          std::u16string_view value, const Row* row) {
  if (!breach) return;
  // Counting comes before the limit below, so the counts cover findings that are not kept, even
  // with `keep_` at 0.
  ++count_;
  // The kind is the array index, so RuleKind must run from 0 without gaps and kRuleKinds must
  // match its length.
  ++counts_[static_cast<std::size_t>(breach->kind)];
  if (kept_.size() >= keep_) return;
  RuleFinding& f = kept_.emplace_back();
  f.breach = *breach;
  // The finding owns copies of the texts, because the row's views end with AddRow.
  f.section = section;
  f.value = value;
  if (row != nullptr) {
    // AddRow has already counted the current row, so the first row is 1.
    f.row = rows_;
    f.k1 = row->k1Text;
  }
}

void DocumentRules::Period(std::int64_t from, std::int64_t to, std::u16string_view toText) {
  // Set even when the period is reversed; RowDateRule then stays silent for the rows.
  period_ = true;
  from_ = from;
  to_ = to;
  Found(PeriodRule(from, to), u"Naglowek", toText);
}

void DocumentRules::TaxpayerNip(std::u16string_view nip) {
  Found(TaxpayerNipRule(nip), u"Podmiot1", nip);
}

void DocumentRules::AddRevenueRecordRow(const Row& row) {
  constexpr std::u16string_view kRow = u"EWPWiersz";
  if (row.k1) {
    if (previousK1_) Found(NumberingRule(*previousK1_, *row.k1), kRow, row.k1Text, &row);
  }
  // Taken from the row itself, even after a breach, so 1, 2, 5, 6 gives one finding, at 5. A row
  // without a K_1 clears it, and the next row is then not judged.
  previousK1_ = row.k1;
  if (period_ && row.k2) Found(RowDateRule(*row.k2, from_, to_), kRow, row.k2Text, &row);
  if (period_ && row.k3) Found(RowDateRule(*row.k3, from_, to_, "K_3"), kRow, row.k3Text, &row);
  if (!row.ksef.empty()) Found(KsefRule(row.ksef, "K_5"), kRow, row.ksef, &row);
  // This structure's revenue is K_8, which Control compares under that column name.
  revenue_ += row.k8;
}

void DocumentRules::AddRow(const Row& row) {
  // Counted before any rule runs, because Found uses the count as the row's place.
  ++rows_;
  if (structure_ == Structure::kRevenueRecord) return AddRevenueRecordRow(row);
  constexpr std::u16string_view kRow = u"PKPIRWiersz";
  if (row.k1) {
    if (previousK1_) Found(NumberingRule(*previousK1_, *row.k1), kRow, row.k1Text, &row);
  }
  previousK1_ = row.k1;
  if (period_ && row.k2) Found(RowDateRule(*row.k2, from_, to_), kRow, row.k2Text, &row);
  if (!row.ksef.empty()) Found(KsefRule(row.ksef), kRow, row.ksef, &row);
  Found(CounterpartyNipRule(row.country, row.taxId), kRow, row.taxId, &row);
  // The rule runs first so that the amount is turned into text only for a broken row.
  if (const auto b = RowSumRule("K_9", row.k9, "K_7", row.k7, "K_8", row.k8)) {
    Found(b, kRow, GroszeText(row.k9), &row);
  }
  if (const auto b = RowSumRule("K_14", row.k14, "K_12", row.k12, "K_13", row.k13)) {
    Found(b, kRow, GroszeText(row.k14), &row);
  }
  // Adds K_9 as written, not K_7 + K_8, so a wrong row sum does not also show up as a wrong
  // control sum.
  revenue_ += row.k9;
  if (row.k9a) {
    revenue2_ += *row.k9a;
    // Kept apart from the total, which can be zero although rows have a K_9A.
    withK9A_ = true;
  }
}

void DocumentRules::Control(std::int64_t rows, Grosze revenue, std::optional<Grosze> revenue2,
                            bool variant3) {
  const bool ledger = structure_ == Structure::kLedger;
  const std::u16string_view kControl = ledger ? u"PKPIRCtrl" : u"EWPCtrl";
  std::u16string count;
  // The written count arrives as a number, so its text for the finding is made again here.
  AppendNumber(count, rows);
  Found(RowCountRule(rows, rows_), kControl, count);
  if (const auto b = ControlSumRule("SumaPrzychodow", ledger ? "K_9" : "K_8", revenue, revenue_)) {
    Found(b, kControl, GroszeText(revenue));
  }
  if (!variant3) return;
  if (revenue2) {
    if (const auto b = ControlSumRule("SumaPrzychodow2", "K_9A", *revenue2, revenue2_)) {
      Found(b, kControl, GroszeText(*revenue2));
    }
  } else {
    // This branch means the element is absent, hence false for `written` and an empty value.
    Found(ControlSumAbsentRule(withK9A_, false, revenue2_), kControl, u"");
  }
}

}  // namespace ledgerix
