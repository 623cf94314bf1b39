#pragma once

// The state FileCheck keeps while it follows a document: where it stands, the field being read,
// the row being read and what is gathered; shared by the following of the events and the rules.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "inspect/file_check.h"
#include "inspect/row_chain.h"
#include "rules/consistency.h"

namespace ledgerix {

namespace file_check {

inline constexpr std::size_t kMostColumns = 12;

// The first bytes of a text are kept; a text rarely needs more than a value shown (200
// characters of up to 4 bytes).
inline constexpr std::size_t kTextKept = 1024;

enum class Section { kNone, kHeader, kSubject, kRow, kControl };

enum class Field {
  kNone,
  kDateFrom,
  kDateTo,
  kNip,
  kFullName,
  kFirstName,
  kSurname,
  kRowNumber,
  kRowDate,
  kEarnedDate,  // the revenue record's "K_3"
  kKsef,
  kCountry,
  kTaxId,
  kAmount,
  kRate,  // the revenue record's "K_9"
  kRowCount,
  kRevenueSum,
  kRevenueSum2,
};

// One amount of the row being read.
struct Cell {
  bool present = false;
  AmountRead read = AmountRead::kNotAmount;
  Grosze value = 0;
  std::int64_t line = 0;
  std::string text;
  bool longer = false;
};

// Findings as they are found, each with the key that orders them in the document: twice the
// row's number for one in a row, twice the number of rows before it plus one elsewhere.
struct Found {
  std::vector<FileFinding> kept;
  std::vector<std::int64_t> keys;
  std::int64_t count = 0;
};

// A value of the control section, checked once both halves are joined.
struct ControlValue {
  Field field = Field::kNone;
  std::string text;
  bool longer = false;
  std::int64_t key = 0;
  std::int64_t line = 0;
  std::string_view name;
};
inline constexpr std::size_t kMostControlValues = 16;

// The revenue record's rates as they are gathered: those of the schema's list, then the rest.
inline constexpr std::size_t kOffTheList = std::size(kRevenueRates);
using RateTotals = std::array<RateTotal, kOffTheList + 1>;

inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace file_check

// What one follower keeps: the elements it sees and the rows it owns.
struct FileCheck::State : SchemaFollower {
  State(std::size_t k, RowChain& e) : keep(k), edges(e) { text.reserve(file_check::kTextKept); }

  void StartElement(std::string_view localName, std::string_view nameSpace,
                    std::int64_t line) override;
  void Attribute(std::string_view, std::string_view) override {}
  void Text(std::string_view text) override;
  void EndElement() override;
  void ChildBegins(bool row, std::int64_t place, bool own) override;

  void Root(std::string_view localName, std::string_view nameSpace);
  void Open(std::string_view localName, std::int64_t line);
  void BeginRow(std::int64_t line);
  void Close();
  void EndField();
  void EndRow();
  void CheckRowSum(int result, int first, int second);
  void CheckControlSum(int column);
  void SyncMonths();
  int ColumnOf(std::string_view name) const;
  void AddTotal(int column, const file_check::Cell& cell);
  // The other follower's rows join this one's: their count, totals and months.
  void Absorb(const State& other);
  // Checks the control values against the rows of both halves, into `controls`.
  void CheckControls();
  void CheckControl(const file_check::ControlValue& value);
  // The rows have "K_9A" and the control section no "SumaPrzychodow2".
  void CheckControlSumPresent();

  // A finding about the field just read (in a row when `inRow`); `problem` is only built when
  // the finding is kept.
  template <typename Problem>
  void Find(bool inRow, std::int64_t line, std::string_view element, std::string_view value,
            bool longer, Problem problem) {
    ++out->count;
    if (out->kept.size() >= keep) return;
    FileFinding& f = out->kept.emplace_back();
    out->keys.push_back(inRow ? 2 * row : key);
    f.line = line;
    f.section = SectionName();
    if (inRow) {
      f.row = row;
      f.k1 = ShownValue(k1, k1Longer);
    }
    f.element = Utf8ToUtf16(element);
    f.value = ShownValue(value, longer);
    f.problem = problem();
  }

  // A finding of a rule about the field just read, when the rule is broken.
  void FindBreach(bool inRow, const std::optional<Breach>& breach, std::int64_t line,
                  std::string_view value, bool longer) {
    if (breach)
      Find(inRow, line, breach->element, value, longer, [&] { return BreachText(*breach); });
  }
  // "K_4B" of a Polish counterparty (its "K_4A" is "PL") is a NIP.
  void CheckCounterparty();
  // The row's revenue goes to its month and, in the revenue record, to its rate.
  void AddToMonthAndRate();

  // Static text.
  std::u16string_view SectionName() const;

  std::size_t keep;
  RowChain& edges;
  FileFacts facts;
  file_check::Found found;     // the findings made while following
  file_check::Found controls;  // those of the control values, made once joined
  file_check::Found* out = &found;
  std::vector<file_check::ControlValue> controlValues;
  bool rootSeen = false;

  // The child of the root that begins next, as the validator told, and the one open.
  bool childRow = false;
  std::int64_t childPlace = 0;
  bool childOwn = true;
  bool own = true;
  std::int64_t key = 1;  // of a finding outside the rows, in the child open

  std::span<const std::string_view> columns;
  int k7 = -1, k8 = -1, k9 = -1, k9a = -1, k12 = -1, k13 = -1, k14 = -1;
  // The columns of the months' revenue and costs, and of the control sum "SumaPrzychodow".
  int revenue = -1, costs = -1;
  bool k9aRows = false;  // some row has "K_9A"

  std::int64_t depth = 0;  // elements open, 1: the root
  file_check::Section section = file_check::Section::kNone;
  file_check::Field field = file_check::Field::kNone;
  int fieldColumn = -1;
  std::int64_t fieldDepth = 0;
  std::int64_t fieldLine = 0;
  std::string_view fieldName;  // the field's element: static text, never the parser's
  std::string text;            // of the field, its first bytes (kTextKept)
  bool textLonger = false;

  bool fromRead = false, toRead = false;
  IsoDate from, to;

  bool nipSeen = false;
  // The control section: where it begins, for a finding about a value it lacks.
  bool controlSeen = false;
  std::int64_t controlLine = 0;
  std::int64_t controlKey = 0;
  std::string fullName, firstName, surname;
  bool nameLonger = false;

  std::int64_t row = 0;      // the row open: its number in the document
  std::int64_t lastRow = 0;  // the row seen last, 0 before any
  bool head = false;         // the row open begins a segment: its "K_1" goes to `edges`
  std::string k1;
  bool k1Longer = false;
  bool k1Seen = false;
  bool k1Number = false;  // "K_1" was a whole number, `k1Value`
  std::int64_t k1Value = 0;
  bool chain = false;  // the previous row's "K_1" was a whole number
  std::int64_t previousK1 = 0;
  bool dateRead = false;
  IsoDate rowDate;
  // "K_4A" and "K_4B" of the row: a Polish counterparty's number is a NIP.
  std::string country, taxId;
  bool taxIdSeen = false;
  bool taxIdLonger = false;
  std::int64_t taxIdLine = 0;
  std::array<file_check::Cell, file_check::kMostColumns> cells;
  std::int64_t rowLine = 0;

  std::map<int, MonthTotals> months;  // by year * 12 + month - 1: at most 9999 * 12 entries
  bool monthsChanged = false;
  // The revenue record: the rate of the row open (kOffTheList when it has none of the list).
  std::size_t rate = file_check::kOffTheList;
  file_check::RateTotals rates;
};

}  // namespace ledgerix
