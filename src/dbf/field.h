#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/decimal.h"
#include "base/types.h"
#include "dbf/dbf_file.h"

namespace ledgerix {

class TUniTable;

// A stored value that could not be read: its record number (from 1) and its bytes.
struct UnreadableValue {
  std::int32_t record = 0;
  std::string bytes;
};

// One column of the current row of an open table. A value that cannot be read reads as empty:
// empty text, 0, the zero date; the column counts such values.
class TField {
 public:
  const std::u16string& FieldName() const { return info_->name; }
  char DataType() const { return info_->type; }
  std::uint32_t Size() const { return info_->length; }
  std::uint8_t Decimals() const { return info_->decimals; }

  // Text: character fields without trailing blanks and NULs, decoded in the table's code page,
  // and so memo fields' texts, read from the memo file (a memo that cannot be read is empty);
  // numbers as stored without the blanks around them; dates as YYYY-MM-DD; logicals as "True"
  // or "False"; Visual FoxPro's binary numbers in decimal, date-times as YYYY-MM-DD HH:MM:SS;
  // other types their stored text. The reference stays valid until the next read of this field.
  const std::u16string& AsString() const;
  // A whole number, rounded half to even; a logical reads 1 for true. A number stored with a
  // fraction is read rounded and counted as unreadable all the same.
  std::int32_t AsInteger() const;
  // A date, or a date and time. Numbers and logicals hold none: they count as unreadable.
  DateTime AsDateTime() const;
  Amount AsCurrency() const;
  // The amount rounded once, half to even, from the stored value to `decimals` places (0 to 4),
  // in ten-thousandths: a value stored with more places is not first rounded to four.
  Amount AsCurrency(int decimals) const;
  bool AsBoolean() const;
  // True when the value is blank or cannot be read in the field's type.
  bool IsNull() const;
  // The stored bytes of the value.
  std::string_view Raw() const;

  // The records whose value of this column was read as text (of a number or date column),
  // number, date or amount but could not be read so and was taken as empty (a whole number with
  // a fraction: as rounded); each record counts once however often it is read. Blank values are
  // empty, not unreadable; so is a logical's unknown "?".
  std::int64_t UnreadableCount() const { return unreadable_.count; }
  // The first of them by record number, at most kUnreadableSamples.
  const std::vector<UnreadableValue>& UnreadableSamples() const { return unreadable_.first; }
  static constexpr std::size_t kUnreadableSamples = 3;

 private:
  friend class TUniTable;
  TField(const TUniTable* table, const dbf::FieldInfo* info) : table_(table), info_(info) {}

  enum class Reading { kBlank, kValue, kUnreadable };
  // The value as a number or as a moment (days since the zero date and milliseconds).
  Reading Number(Decimal& out) const;
  Reading Moment(std::int64_t& days, std::uint32_t& milliseconds) const;
  // The value as a number converted by convert (0 when blank, when it cannot be read or when
  // convert fails, the last two noted as unreadable).
  template <typename T, typename Convert>
  T NumberAs(Convert convert) const;
  // Notes that the current row's value cannot be read.
  void NoteUnreadable() const;

  const TUniTable* table_;
  const dbf::FieldInfo* info_;
  mutable std::u16string text_;
  mutable std::string memo_;  // the bytes of a memo text
  struct Unreadable {
    std::int64_t count = 0;
    std::uint64_t nextPlace = 0;  // places of the walk before this one are counted
    std::vector<UnreadableValue> first;
  };
  mutable Unreadable unreadable_;
};

}  // namespace ledgerix
