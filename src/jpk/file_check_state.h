#pragma once

// The state FileCheck keeps while it follows a document: where it stands, the field being read,
// the row being read and what is gathered; shared by the following of the events and the rules.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "jpk/file_check.h"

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
  kAmount,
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

inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline Grosze SaturatingAdd(Grosze a, Grosze b) {
  Grosze sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b < 0 ? std::numeric_limits<Grosze>::min() : std::numeric_limits<Grosze>::max();
}

}  // namespace file_check

struct FileCheck::State {
  explicit State(std::size_t k) : keep(k) { text.reserve(file_check::kTextKept); }

  void Root(std::string_view localName, std::string_view nameSpace);
  void Open(std::string_view localName, std::int64_t line);
  void Close();
  void EndField();
  void EndRow();
  void CheckRowSum(int result, int first, int second);
  void CheckControlSum(int column);
  void SyncMonths();
  int ColumnOf(std::string_view name) const;
  void AddTotal(int column, const file_check::Cell& cell);

  // A finding about the field just read (in a row when `inRow`); `problem` is only built when
  // the finding is kept.
  template <typename Problem>
  void Find(bool inRow, std::int64_t line, std::string_view element, std::string_view value,
            bool longer, Problem problem) {
    ++count;
    if (findings.size() >= keep) return;
    FileFinding& f = findings.emplace_back();
    f.line = line;
    if (inRow) {
      f.row = facts.rows;
      f.k1 = ShownValue(k1, k1Longer);
    }
    f.element = Utf8ToUtf16(element);
    f.value = ShownValue(value, longer);
    f.problem = problem();
  }

  std::size_t keep;
  FileFacts facts;
  std::vector<FileFinding> findings;
  std::int64_t count = 0;
  bool rootSeen = false;

  std::span<const std::string_view> columns;
  int k7 = -1, k8 = -1, k9 = -1, k9a = -1, k12 = -1, k13 = -1, k14 = -1;
  std::array<bool, file_check::kMostColumns> overflowed{};  // a value or the sum went past 64 bits

  std::int64_t depth = 0;  // elements open, 1: the root
  file_check::Section section = file_check::Section::kNone;
  file_check::Field field = file_check::Field::kNone;
  int fieldColumn = -1;
  std::int64_t fieldDepth = 0;
  std::int64_t fieldLine = 0;
  std::string_view fieldName;  // one of the names above, or a column's
  std::string text;            // of the field, its first bytes (kTextKept)
  bool textLonger = false;

  bool fromRead = false, toRead = false;
  IsoDate from, to;

  bool nipSeen = false;
  std::string fullName, firstName, surname;
  bool nameLonger = false;

  std::string k1;
  bool k1Longer = false;
  bool k1Seen = false;
  bool chain = false;  // the previous row's "K_1" was a whole number
  std::int64_t previousK1 = 0;
  bool dateRead = false;
  IsoDate rowDate;
  std::array<file_check::Cell, file_check::kMostColumns> cells;
  std::int64_t rowLine = 0;

  std::map<int, MonthTotals> months;  // by year * 12 + month - 1: at most 9999 * 12 entries
  bool monthsChanged = false;
};

}  // namespace ledgerix
