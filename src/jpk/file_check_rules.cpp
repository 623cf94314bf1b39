/*
 * Applies the rules to each field as it ends and to each row as it closes. EndField stores the
 * value, checks dates and numbering at once and adds amounts to the column totals; EndRow then
 * compares the sums within the row and adds to its month. Control values are set aside and checked
 * by CheckControls, which needs the final row count and totals. Values that cannot be read are
 * mostly passed over in silence, being the schema's concern, and each message is built in a lambda
 * that Find calls only for a finding it keeps.
 */
#include <string>

#include "base/unicode.h"
#include "jpk/file_check_state.h"
#include "jpk/row_chain.h"

namespace ledgerix {

using file_check::Cell;
using file_check::Field;
using file_check::SaturatingAdd;
using file_check::Section;

// Expects `text` already trimmed by Close. A text that was cut is not parsed in any branch, since
// its first bytes alone could pass for a valid value.
void FileCheck::State::EndField() {
  const std::string_view value = text;
  switch (field) {
    case Field::kDateFrom:
    case Field::kDateTo: {
      const bool isFrom = field == Field::kDateFrom;
      (isFrom ? facts.dateFrom : facts.dateTo) = ShownValue(value, textLonger);
      (isFrom ? fromRead : toRead) = !textLonger && ReadIsoDate(value, isFrom ? from : to);
      // Tested only when "DataDo" ends, with "DataOd" read before it. Equal dates are a valid
      // period of one day.
      if (!isFrom && fromRead && toRead && from.dayNumber > to.dayNumber) {
        Find(false, fieldLine, fieldName, value, textLonger, [&] {
          std::u16string problem = u"DataOd ";
          problem += IsoDateText(from);
          problem += u" jest późniejsza niż DataDo";
          return problem;
        });
      }
      break;
    }
    case Field::kNip:
      // From now on Open passes over further "NIP" elements in the subject.
      nipSeen = true;
      facts.taxpayerNip = ShownValue(value, textLonger);
      break;
    case Field::kFullName:
      fullName = value;
      // Once set it stays set, because the shown name may be joined from several parts and any of
      // them may have been cut.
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
      // Without a number there is nothing to continue from, so the next row's number is accepted
      // as a new start.
      if (!k1Number) {
        chain = false;
        break;
      }
      k1Value = number;
      std::int64_t expected = 0;
      // The first number of a chain may be anything. If the previous one was the largest 64-bit
      // value it has no successor, and whatever follows is reported.
      if (chain && (__builtin_add_overflow(previousK1, 1, &expected) || number != expected)) {
        const std::int64_t previous = previousK1;
        Find(true, fieldLine, fieldName, value, textLonger, [&] { return ChainProblem(previous); });
      }
      chain = true;
      // The chain goes on from the number found, not the one expected: 7, 9, 10 gives one finding,
      // at 9.
      previousK1 = number;
      break;
    }
    case Field::kRowDate:
      dateRead = !textLonger && ReadIsoDate(value, rowDate);
      // Both ends belong to the period. When the period is reversed no row could lie in it, so
      // rows are not tested and the one finding at "DataDo" stands for them.
      if (dateRead && fromRead && toRead && from.dayNumber <= to.dayNumber &&
          (rowDate.dayNumber < from.dayNumber || rowDate.dayNumber > to.dayNumber)) {
        Find(true, fieldLine, fieldName, value, textLonger, [&] {
          std::u16string problem = u"data spoza okresu ";
          problem += IsoDateText(from);
          problem += u"..";
          problem += IsoDateText(to);
          return problem;
        });
      }
      break;
    case Field::kAmount: {
      // `fieldColumn` is a valid index here, because Open chooses kAmount only after ColumnOf has
      // found the name.
      Cell& cell = cells[static_cast<std::size_t>(fieldColumn)];
      cell.present = true;
      cell.read = textLonger ? AmountRead::kNotAmount : ReadGrosze(value, cell.value);
      cell.line = fieldLine;
      cell.text.assign(value);
      cell.longer = textLonger;
      // Comes after the cell is filled in, since AddTotal works from its read state and value.
      AddTotal(fieldColumn, cell);
      break;
    }
    case Field::kRowCount:
    case Field::kRevenueSum:
    case Field::kRevenueSum2:
      // Checked against the rows of both followers, once they are joined.
      if (controlValues.size() < file_check::kMostControlValues) {
        // Values beyond kMostControlValues are dropped, so a document that repeats these elements
        // cannot make the list grow without limit.
        controlValues.push_back({field, text, textLonger, key, fieldLine, fieldName});
      }
      break;
    case Field::kNone:
      break;
  }
}

// Goes through the values EndField set aside. It must run after the last row has been counted and
// summed. `out` points to `controls` during the loop and is turned back to `found` after it.
void FileCheck::State::CheckControls() {
  out = &controls;
  section = Section::kControl;
  for (const file_check::ControlValue& value : controlValues) CheckControl(value);
  out = &found;
}

// Loads a saved value back into the members that describe the current field, because
// CheckControlSum reads its text, line and name from there. What those members held before is
// lost.
void FileCheck::State::CheckControl(const file_check::ControlValue& value) {
  field = value.field;
  text = value.text;
  textLonger = value.longer;
  key = value.key;
  fieldLine = value.line;
  fieldName = value.name;
  switch (field) {
    case Field::kRowCount: {
      std::int64_t number = 0;
      // A text that is no whole number gives no finding; only a readable count that differs does.
      if (!textLonger && ReadWholeNumber(text, number) && number != facts.rows) {
        Find(false, fieldLine, fieldName, text, textLonger, [&] {
          std::u16string problem = u"liczba wierszy to ";
          problem += Utf8ToUtf16(std::to_string(facts.rows));
          return problem;
        });
      }
      break;
    }
    case Field::kRevenueSum:
      CheckControlSum(k9);
      break;
    case Field::kRevenueSum2:
      CheckControlSum(k9a);
      break;
    default:
      break;
  }
}

void FileCheck::State::CheckControlSum(int column) {
  // The column is -1 when the variant has none of that name.
  if (column < 0) return;
  Grosze control = 0;
  const AmountRead read = textLonger ? AmountRead::kNotAmount : ReadGrosze(text, control);
  // A control value that is no amount is the schema's to report.
  if (read == AmountRead::kNotAmount) return;
  const ColumnTotal& total = facts.totals[static_cast<std::size_t>(column)];
  const std::string_view name = columns[static_cast<std::size_t>(column)];
  if (total.incomplete) {
    // A value of the column that is no amount is reported by the schema, and leaves the sum
    // unknown; one beyond 64 bits is reported here.
    if (!overflowed[static_cast<std::size_t>(column)]) return;
    Find(false, fieldLine, fieldName, text, textLonger, [&] {
      std::u16string problem = u"suma ";
      problem += Utf8ToUtf16(name);
      problem += u" przekracza zakres sprawdzania";
      return problem;
    });
    return;
  }
  // The match must be exact, with no tolerance: 10001 against a total of 10000 is reported. A
  // control value too large to be read as an amount cannot match and is reported too.
  if (read == AmountRead::kAmount && control == total.total) return;
  Find(false, fieldLine, fieldName, text, textLonger, [&] {
    std::u16string problem = u"suma ";
    problem += Utf8ToUtf16(name);
    problem += u" wierszy to ";
    problem += GroszeText(total.total);
    return problem;
  });
}

// Checks result = first + second within the row; the arguments are column positions. With 10000 in
// "K_7", no "K_8" and 10000 in "K_9" the row passes.
void FileCheck::State::CheckRowSum(int result, int first, int second) {
  if (result < 0 || first < 0 || second < 0) return;
  const Cell& r = cells[static_cast<std::size_t>(result)];
  const Cell& a = cells[static_cast<std::size_t>(first)];
  const Cell& b = cells[static_cast<std::size_t>(second)];
  // A value that is no amount is the schema's to report; a missing one counts as 0.
  for (const Cell* cell : {&r, &a, &b}) {
    if (cell->present && cell->read != AmountRead::kAmount) return;
  }
  const Grosze expectedResult = r.present ? r.value : 0;
  Grosze sum = 0;
  // A sum beyond 64 bits cannot be compared, so the row gets no finding here.
  if (__builtin_add_overflow(a.present ? a.value : 0, b.present ? b.value : 0, &sum)) return;
  if (sum == expectedResult) return;
  const std::string_view resultName = columns[static_cast<std::size_t>(result)];
  // An absent result has no line or text of its own, so the finding points to the start of the row
  // and shows an empty value.
  Find(true, r.present ? r.line : rowLine, resultName, r.present ? r.text : std::string_view(),
       r.longer && r.present, [&] {
         std::u16string problem = Utf8ToUtf16(resultName);
         problem += u" różni się od ";
         problem += Utf8ToUtf16(columns[static_cast<std::size_t>(first)]);
         problem += u" + ";
         problem += Utf8ToUtf16(columns[static_cast<std::size_t>(second)]);
         problem += u" = ";
         problem += GroszeText(sum);
         return problem;
       });
}

// Runs once all fields of the row are stored, and before Open clears them for the next row.
void FileCheck::State::EndRow() {
  CheckRowSum(k9, k7, k8);
  CheckRowSum(k14, k12, k13);
  // EndField does not run for an absent "K_1", so the chain has to be broken here. Otherwise the
  // next row would be compared with a number from two rows back.
  if (!k1Seen) chain = false;
  if (head) edges.Begins({row, k1Seen && k1Number, k1Value, ShownValue(k1, k1Longer)});
  // A row without a readable date still counts in the column totals, but belongs to no month.
  if (!dateRead) return;
  // Months are numbered without gaps: March 2024 is 2024 * 12 + 3 - 1 = 24290. The entry is
  // created with zero amounts, so a month appears even if none of its amounts can be read.
  MonthTotals& month = months[rowDate.year * 12 + rowDate.month - 1];
  month.year = rowDate.year;
  month.month = rowDate.month;
  // Needs no test for -1, because "K_9" and "K_14" are in the column lists of all three variants.
  const Cell& revenue = cells[static_cast<std::size_t>(k9)];
  const Cell& costs = cells[static_cast<std::size_t>(k14)];
  if (revenue.present && revenue.read == AmountRead::kAmount) {
    // Stops at the limit of 64 bits instead of wrapping round, so an extreme value cannot change
    // the sign of the month.
    month.revenue = SaturatingAdd(month.revenue, revenue.value);
  }
  if (costs.present && costs.read == AmountRead::kAmount) {
    month.costs = SaturatingAdd(month.costs, costs.value);
  }
  monthsChanged = true;
}

}  // namespace ledgerix
