/*
 * Judges values as their elements close, then whole rows, and last the control section. EndField
 * turns the gathered text into dates, numbers and cells, and sends rule breaches to FindBreach.
 * What depends on several fields waits for EndRow, which reads the cells and marks that EndField
 * left. Control values are only stored at first, because they concern the rows of both followers;
 * CheckControls goes through them after Finish has joined the halves. A text that was cut is
 * generally not parsed, since its beginning could pass for a different value.
 */
#include <iterator>
#include <optional>
#include <string>

#include "base/unicode.h"
#include "inspect/file_check_state.h"
#include "inspect/row_chain.h"
#include "rules/consistency.h"

namespace ledgerix {

using file_check::Cell;
using file_check::Field;
using file_check::Section;

void FileCheck::State::EndField() {
  const std::string_view value = text;
  switch (field) {
    case Field::kDateFrom:
    case Field::kDateTo: {
      const bool isFrom = field == Field::kDateFrom;
      (isFrom ? facts.dateFrom : facts.dateTo) = ShownValue(value, textLonger);
      (isFrom ? fromRead : toRead) = !textLonger && ReadIsoDate(value, isFrom ? from : to);
      // Both followers read the period, for the rows' dates; the one that owns the header
      // judges it.
      if (!isFrom && own && fromRead && toRead) {
        // The rule runs when "DataDo" closes, so it needs a "DataOd" that has been read by then.
        FindBreach(false, PeriodRule(from.dayNumber, to.dayNumber), fieldLine, value, textLonger);
      }
      break;
    }
    case Field::kNip:
      // Set even for an empty value; from here on Open ignores any further "NIP" in the subject.
      nipSeen = true;
      facts.taxpayerNip = ShownValue(value, textLonger);
      if (!textLonger) FindBreach(false, TaxpayerNipRule(value), fieldLine, value, textLonger);
      break;
    case Field::kFullName:
      fullName = value;
      // The flag adds up over all the name fields, because Close may join two of them into one
      // shown name.
      nameLonger = nameLonger || textLonger;
      break;
    case Field::kFirstName:
      firstName = value;
      nameLonger = nameLonger || textLonger;
      break;
    case Field::kSurname:
      surname = value;
      nameLonger = nameLonger || textLonger;
      break;
    case Field::kRowNumber: {
      k1 = value;
      k1Longer = textLonger;
      k1Seen = true;
      std::int64_t number = 0;
      k1Number = !textLonger && ReadWholeNumber(value, number);
      if (!k1Number) {
        // A number that can't be read interrupts the comparison. For 1, 2, x, 7 the 2 is checked
        // against 1, x stops the chain, and 7 starts a new one without being checked.
        chain = false;
        break;
      }
      k1Value = number;
      // This has to come before `previousK1` is overwritten below, as the rule compares the two
      // neighbours.
      if (chain) FindBreach(true, NumberingRule(previousK1, number), fieldLine, value, textLonger);
      chain = true;
      previousK1 = number;
      break;
    }
    case Field::kRowDate:
      dateRead = !textLonger && ReadIsoDate(value, rowDate);
      // Without both ends of the period the date isn't judged, but `dateRead` still lets the row
      // count towards its month.
      if (dateRead && fromRead && toRead) {
        FindBreach(true, RowDateRule(rowDate.dayNumber, from.dayNumber, to.dayNumber), fieldLine,
                   value, textLonger);
      }
      break;
    case Field::kEarnedDate: {
      IsoDate earned;
      if (!textLonger && ReadIsoDate(value, earned) && fromRead && toRead) {
        FindBreach(true, RowDateRule(earned.dayNumber, from.dayNumber, to.dayNumber, fieldName),
                   fieldLine, value, textLonger);
      }
      break;
    }
    case Field::kKsef:
      if (!textLonger) {
        FindBreach(true, KsefRule(Trimmed(value), fieldName), fieldLine, value, textLonger);
      }
      break;
    case Field::kRate:
      // The schema's type of the rate is a token: white space around it is no part of it.
      for (std::size_t i = 0; i < std::size(kRevenueRates) && !textLonger; ++i) {
        // The comparison is by text, not by value: "12.5" gives index 3, while "12.50" matches
        // nothing and leaves `rate` at kOffTheList, where BeginRow put it.
        if (Trimmed(value) == kRevenueRates[i].text) rate = i;
      }
      break;
    case Field::kCountry:
      country.assign(Trimmed(value));
      break;
    case Field::kTaxId:
      // Kept until the row ends, since the rule also needs the country from "K_4A".
      taxId.assign(value);
      taxIdSeen = true;
      taxIdLonger = textLonger;
      taxIdLine = fieldLine;
      break;
    case Field::kAmount: {
      Cell& cell = cells[static_cast<std::size_t>(fieldColumn)];
      cell.present = true;
      // For a cut text `cell.value` isn't written and may be an old one, so it may be used only
      // when `read` is kAmount.
      cell.read = textLonger ? AmountRead::kNotAmount : ReadGrosze(value, cell.value);
      cell.line = fieldLine;
      cell.text.assign(value);
      cell.longer = textLonger;
      AddTotal(fieldColumn, cell);
      break;
    }
    case Field::kRowCount:
    case Field::kRevenueSum:
    case Field::kRevenueSum2:
      // Checked against the rows of both followers, once they are joined.
      if (controlValues.size() < file_check::kMostControlValues) {
        // The text is copied because `text` is reused by the next field. Values beyond the limit
        // are dropped, which keeps memory bounded.
        controlValues.push_back({field, text, textLonger, key, fieldLine, fieldName});
      }
      break;
    case Field::kNone:
      break;
  }
}

void FileCheck::State::CheckControls() {
  // Findings go to `controls` for the time of these checks, and `section` is set by hand because
  // Close has cleared it since. `out` must be put back afterwards.
  out = &controls;
  section = Section::kControl;
  for (const file_check::ControlValue& value : controlValues) CheckControl(value);
  CheckControlSumPresent();
  out = &found;
}

void FileCheck::State::CheckControl(const file_check::ControlValue& value) {
  // Loads the stored value back into the members EndField works with, so that the checks below see
  // it as if its element had just closed.
  field = value.field;
  text = value.text;
  textLonger = value.longer;
  key = value.key;
  fieldLine = value.line;
  fieldName = value.name;
  switch (field) {
    case Field::kRowCount: {
      std::int64_t number = 0;
      if (!textLonger && ReadWholeNumber(text, number)) {
        FindBreach(false, RowCountRule(number, facts.rows), fieldLine, text, textLonger);
      }
      break;
    }
    case Field::kRevenueSum:
      // `revenue` is the column of "K_9" in the ledger and of "K_8" in the revenue record.
      CheckControlSum(revenue);
      break;
    case Field::kRevenueSum2:
      CheckControlSum(k9a);
      break;
    default:
      break;
  }
}

void FileCheck::State::CheckControlSum(int column) {
  if (column < 0) return;
  Grosze control = 0;
  // A control value that is no amount, or a column with a value that is none, is the schema's to
  // report: the sum is then unknown.
  if (textLonger || ReadGrosze(text, control) != AmountRead::kAmount) return;
  const ColumnTotal& total = facts.totals[static_cast<std::size_t>(column)];
  if (total.incomplete) return;
  FindBreach(
      false,
      ControlSumRule(fieldName, columns[static_cast<std::size_t>(column)], control, total.total),
      fieldLine, text, textLonger);
}

void FileCheck::State::CheckControlSumPresent() {
  // `k9a` is also an index into the totals below, so it must not be negative.
  if (facts.variant != 3 || !controlSeen || k9a < 0) return;
  bool written = false;
  for (const file_check::ControlValue& value : controlValues) {
    // Being there is enough; whether the value can be read makes no difference here.
    if (value.field == Field::kRevenueSum2) written = true;
  }
  const std::optional<Breach> breach =
      ControlSumAbsentRule(k9aRows, written, facts.totals[static_cast<std::size_t>(k9a)].total);
  if (!breach) return;
  // There is no element to point at, so the finding takes the place and the line of the control
  // section itself.
  key = controlKey;
  FindBreach(false, breach, controlLine, std::string_view(), false);
}

void FileCheck::State::CheckRowSum(int result, int first, int second) {
  if (result < 0 || first < 0 || second < 0) return;
  const Cell& r = cells[static_cast<std::size_t>(result)];
  const Cell& a = cells[static_cast<std::size_t>(first)];
  const Cell& b = cells[static_cast<std::size_t>(second)];
  // A value that is no amount is the schema's to report; a missing one counts as 0.
  for (const Cell* cell : {&r, &a, &b}) {
    if (cell->present && cell->read != AmountRead::kAmount) return;
  }
  const auto value = [](const Cell& cell) { return cell.present ? cell.value : Grosze{0}; };
  const std::string_view resultName = columns[static_cast<std::size_t>(result)];
  // A missing result is compared as 0 and reported on the row's own line with no text. With "K_7"
  // at 100.00 and neither "K_8" nor "K_9", the rule gets 0 for the result, then 100.00 and 0.
  FindBreach(true,
             RowSumRule(resultName, value(r), columns[static_cast<std::size_t>(first)], value(a),
                        columns[static_cast<std::size_t>(second)], value(b)),
             r.present ? r.line : rowLine, r.present ? r.text : std::string_view(),
             r.longer && r.present);
}

void FileCheck::State::CheckCounterparty() {
  if (!taxIdSeen || taxIdLonger) return;
  FindBreach(true, CounterpartyNipRule(country, Trimmed(taxId)), taxIdLine, taxId, false);
}

void FileCheck::State::EndRow() {
  // In the revenue record these columns are -1, so both sums are skipped.
  CheckRowSum(k9, k7, k8);
  CheckRowSum(k14, k12, k13);
  CheckCounterparty();
  // A "K_9A" that is present counts even when its text is no amount.
  if (k9a >= 0 && cells[static_cast<std::size_t>(k9a)].present) k9aRows = true;
  // EndField never ran for a missing "K_1", so the chain is broken here; otherwise the next row
  // would be compared with the one before this.
  if (!k1Seen) chain = false;
  if (head) {
    // Only the first row of a run is reported: its number has to be compared with the end of the
    // run before it, which may lie with the other follower.
    edges.Begins({row, k1Seen && k1Number, k1Value, ShownValue(k1, k1Longer), SectionName()});
  }
  AddToMonthAndRate();
}

void FileCheck::State::AddToMonthAndRate() {
  // An amount that is missing, or is none, adds nothing (and leaves its column's total
  // incomplete, which AddTotal marks).
  const auto amount = [&](int column) -> std::optional<Grosze> {
    if (column < 0) return Grosze{0};
    const Cell& cell = cells[static_cast<std::size_t>(column)];
    if (!cell.present) return Grosze{0};
    if (cell.read != AmountRead::kAmount) return std::nullopt;
    return cell.value;
  };
  const std::optional<Grosze> rowRevenue = amount(revenue);
  if (facts.revenueRecord()) {
    RateTotal& total = rates[rate];
    // The row counts at its rate even if its amount can't be read; only the revenue is then marked
    // incomplete.
    ++total.rows;
    if (rowRevenue) {
      total.revenue += *rowRevenue;
    } else {
      total.incomplete = true;
    }
  }
  if (!dateRead) return;
  // One key for each calendar month, without gaps: March 2024 gives 2024 * 12 + 3 - 1 = 24290, and
  // December 2024 (24299) is followed by January 2025 (24300).
  MonthTotals& month = months[rowDate.year * 12 + rowDate.month - 1];
  month.year = rowDate.year;
  month.month = rowDate.month;
  month.revenue += rowRevenue.value_or(0);
  month.costs += amount(costs).value_or(0);
  monthsChanged = true;
}

}  // namespace ledgerix
