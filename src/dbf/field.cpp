/*
 * Turns the stored bytes of one column in the table's current row into text, numbers, dates,
 * amounts or booleans. Number and Moment parse the bytes and report a blank, a value or something
 * unreadable; the typed readers turn that verdict into a result, fall back to an empty one, and
 * hand unreadable values to NoteUnreadable. IsNull uses the same two parsers but counts nothing.
 * Results are not kept between calls: the bytes are taken afresh from the table each time, and
 * text_ and memo_ serve only as working buffers.
 */
#include "dbf/field.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "base/binary_values.h"
#include "base/calendar.h"
#include "dbf/table.h"
#include "dbf/values.h"
#include "platform/codepage.h"

namespace ledgerix {

// The view points into the table's current record and owns nothing, so it must be used or copied
// before the table moves on.
std::string_view TField::Raw() const {
  return std::string_view(table_->current_ + info_->offset, info_->length);
}

namespace {

// NUL bytes are not blanks here, so a binary column full of zeros goes on to be decoded.
bool AllBlanks(std::string_view raw) {
  return std::all_of(raw.begin(), raw.end(), [](char c) { return c == ' '; });
}

// What the value of a field type reads as.
enum class Kind { kNumber, kMoment, kLogical, kText };

Kind KindOf(char type) {
  switch (type) {
    case 'N':
    case 'F':
    case 'Y':
    case 'I':
    case 'B':
      return Kind::kNumber;
    case 'D':
    case 'T':
      return Kind::kMoment;
    case 'L':
      return Kind::kLogical;
    // Memo columns and types without a case of their own are handled as text.
    default:
      return Kind::kText;
  }
}

}  // namespace

// The caller may use out only after kValue; a blank binary column returns without setting it.
TField::Reading TField::Number(Decimal& out) const {
  const std::string_view raw = Raw();
  bool read;
  switch (info_->type) {
    case 'Y':
    case 'I':
    case 'B':
      // Blanks have to be caught before decoding: four spaces are the bytes 0x20202020, which as
      // an integer would be 538976288.
      if (AllBlanks(raw)) return Reading::kBlank;
      if (info_->type == 'B') {
        double value;
        read = BinaryDouble(raw, out, value);
      } else {
        read = BinaryInteger(raw, info_->type == 'Y' ? 4 : info_->decimals, out);
      }
      break;
    case 'D':
    case 'T':
    case 'L':
      // No number can be read from a date or a logical; a logical's unknown "?" is blank.
      out = Decimal{};
      if (dbf::TrimBoth(raw).empty() || (info_->type == 'L' && dbf::TrimBoth(raw) == "?"))
        return Reading::kBlank;
      return Reading::kUnreadable;
    default: {
      const std::string_view trimmed = dbf::TrimBoth(raw);
      // Blankness matters only once parsing fails, to tell an empty column from one holding
      // something else.
      if (ParseNumber(trimmed, out)) return Reading::kValue;
      return trimmed.empty() ? Reading::kBlank : Reading::kUnreadable;
    }
  }
  return read ? Reading::kValue : Reading::kUnreadable;
}

// Both outputs are zero unless the result is kValue. AsDateTime relies on this, as it uses them
// whatever the result.
TField::Reading TField::Moment(std::int64_t& days, std::uint32_t& milliseconds) const {
  const std::string_view raw = Raw();
  days = 0;
  milliseconds = 0;
  if (info_->type == 'T') {
    if (AllBlanks(raw) || raw.find_first_not_of('\0') == std::string_view::npos)
      return Reading::kBlank;
    if (BinaryDateTime(raw, days, milliseconds)) return Reading::kValue;
    // Clears whatever the failed decoding may have left, to keep the outputs zero.
    days = 0;
    milliseconds = 0;
    return Reading::kUnreadable;
  }
  if (info_->type == 'L') {
    // No date can be read from a logical; its unknown "?" is blank.
    const std::string_view value = dbf::TrimBoth(raw);
    return value.empty() || value == "?" ? Reading::kBlank : Reading::kUnreadable;
  }
  if (info_->type == 'Y' || info_->type == 'I' || info_->type == 'B')
    return AllBlanks(raw) ? Reading::kBlank : Reading::kUnreadable;
  const std::string_view value = dbf::TrimBoth(raw);
  if (value.empty()) return Reading::kBlank;
  // Comes after the blank test, so that an empty numeric column is not counted as unreadable.
  if (info_->type == 'N' || info_->type == 'F') return Reading::kUnreadable;
  // Character columns get here as well as 'D', so text that ParseDate accepts also reads as a
  // date.
  int y, m, d;
  if (!ParseDate(value, y, m, d)) return Reading::kUnreadable;
  days = DayNumber(y, m, d);
  return Reading::kValue;
}

// With unreadable values at places 5, 5 again and 9, the count ends at 2 and nextPlace at 10.
void TField::NoteUnreadable() const {
  // A walk reaches its rows at rising places; a later walk that reads the column again reaches
  // places already counted.
  const std::uint64_t place = table_->position_;
  if (table_->eof_ || place < unreadable_.nextPlace) return;
  unreadable_.nextPlace = place + 1;
  ++unreadable_.count;
  const std::int32_t record = table_->RecNo();
  std::vector<UnreadableValue>& first = unreadable_.first;
  // The samples stay sorted by record number, separately from the order of the walk. With 4, 9 and
  // 12 held, record 15 is turned away, while record 7 pushes out 12 and leaves 4, 7 and 9.
  if (first.size() == kUnreadableSamples && record > first.back().record) return;
  if (first.size() == kUnreadableSamples) first.pop_back();
  const auto at = std::find_if(first.begin(), first.end(),
                               [&](const UnreadableValue& v) { return v.record > record; });
  first.insert(at, UnreadableValue{record, std::string(Raw())});
}

const std::u16string& TField::AsString() const {
  text_.clear();
  const std::string_view raw = Raw();
  // Widens byte by byte without the code page, so it suits only the plain digits, signs and
  // separators passed to it.
  const auto ascii = [&](std::string_view text) {
    for (const char c : text) text_.push_back(static_cast<char16_t>(c));
  };
  switch (KindOf(info_->type)) {
    case Kind::kNumber: {
      Decimal d;
      const Reading r = Number(d);
      if (r == Reading::kUnreadable) NoteUnreadable();
      if (r != Reading::kValue) break;
      // The stored digits are kept rather than formatted anew, so "  12.50" gives "12.50" with its
      // last zero.
      if (info_->type == 'N' || info_->type == 'F') {
        ascii(dbf::TrimBoth(raw));
      } else if (info_->type == 'B') {
        // The shortest text that reads back as the same double.
        double value;
        BinaryDouble(raw, d, value);
        // The shortest form of a double takes at most 24 characters, so the conversion cannot run
        // out of room.
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        ascii(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
      } else {
        ascii(DecimalText(d, info_->type == 'Y' ? 4 : info_->decimals));
      }
      break;
    }
    case Kind::kMoment: {
      std::int64_t days;
      std::uint32_t ms;
      const Reading r = Moment(days, ms);
      if (r == Reading::kUnreadable) NoteUnreadable();
      if (r != Reading::kValue) break;
      int y, m, d;
      CivilDate(days, y, m, d);
      char buffer[40];
      int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
      if (info_->type == 'T') {
        // For example, 45296007 milliseconds give " 12:34:56", and the remainder of 7 then adds
        // ".007"; whole seconds get no fraction.
        n += std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n),
                           " %02u:%02u:%02u", ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60);
        if (ms % 1000 != 0)
          n += std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), ".%03u",
                             ms % 1000);
      }
      ascii(std::string_view(buffer, static_cast<std::size_t>(n)));
      break;
    }
    case Kind::kLogical: {
      const int v = dbf::ParseLogical(raw);
      // An unknown logical leaves the text empty and is not counted as unreadable.
      if (v >= 0) text_ = v == 1 ? u"True" : u"False";
      break;
    }
    case Kind::kText:
      if (info_->type == 'M') {
        // A memo column holds where its text lies in the memo file.
        if (!table_->ReadMemo(raw, memo_)) NoteUnreadable();
        platform::DecodeCodePageAppend(table_->file_->codePage(), dbf::TrimTrailing(memo_), text_);
      } else {
        platform::DecodeCodePageAppend(table_->file_->codePage(), dbf::TrimTrailing(raw), text_);
      }
      break;
  }
  return text_;
}

template <typename T, typename Convert>
T TField::NumberAs(Convert convert) const {
  Decimal d;
  T v = 0;
  const Reading r = Number(d);
  if (r == Reading::kBlank) return 0;
  // A number that was read but that convert refuses, such as one out of range, falls through and
  // is noted like an unreadable one.
  if (r == Reading::kValue && convert(d, v)) return v;
  NoteUnreadable();
  return 0;
}

std::int32_t TField::AsInteger() const {
  // Logicals must bypass NumberAs, since Number never yields a value for them.
  if (info_->type == 'L') return dbf::ParseLogical(Raw()) == 1 ? 1 : 0;
  // A whole number stored with a fraction is read rounded, and noted as unreadable, since the
  // rounded number is not the one stored.
  return NumberAs<std::int32_t>([this](const Decimal& d, std::int32_t& out) {
    // Returning false leaves both the 0 and the note to NumberAs.
    if (!ToInteger(d, out)) return false;
    if (d.fraction != 0 || d.sticky) NoteUnreadable();
    return true;
  });
}

DateTime TField::AsDateTime() const {
  std::int64_t days;
  std::uint32_t ms;
  const Reading r = Moment(days, ms);
  if (r == Reading::kUnreadable) NoteUnreadable();
  // The time becomes a fraction of a day: noon is 43200000 ms, which adds 0.5.
  return static_cast<DateTime>(days) + ms / 86'400'000.0;
}

Amount TField::AsCurrency() const {
  return AsCurrency(4);
}

Amount TField::AsCurrency(int decimals) const {
  return NumberAs<Amount>(
      [decimals](const Decimal& d, Amount& out) { return ToAmount(d, out, decimals); });
}

// Blank, unknown and unparsable values all read as false, and none of them is counted.
bool TField::AsBoolean() const {
  return dbf::ParseLogical(Raw()) == 1;
}

bool TField::IsNull() const {
  switch (KindOf(info_->type)) {
    case Kind::kMoment: {
      std::int64_t days;
      std::uint32_t ms;
      return Moment(days, ms) != Reading::kValue;
    }
    case Kind::kLogical:
      return dbf::ParseLogical(Raw()) < 0;
    case Kind::kNumber: {
      Decimal d;
      return Number(d) != Reading::kValue;
    }
    case Kind::kText:
      break;
  }
  // A memo column is judged by the pointer bytes in the record; the memo file is not read.
  return dbf::TrimTrailing(Raw()).empty();
}

}  // namespace ledgerix
