#pragma once

#include <cstdint>
#include <string_view>

namespace ledgerix {

// The proleptic Gregorian calendar on the day count of DateTime: day 0 is the zero date,
// 1899-12-30. The arithmetic counts 400-year eras from 1 March of the year 0.

// The day number of a valid date.
constexpr std::int64_t DayNumber(int year, int month, int day) {
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Days since 1970-01-01, which is day 25569.
  return era * 146097 + doe - 719468 + 25569;
}

// The days of the years 1 to 9999: 0001-01-01 and 9999-12-31.
inline constexpr std::int64_t kFirstDayNumber = DayNumber(1, 1, 1);
inline constexpr std::int64_t kLastDayNumber = DayNumber(9999, 12, 31);

// The date of a day number.
constexpr void CivilDate(std::int64_t dayNumber, int& year, int& month, int& day) {
  const std::int64_t z = dayNumber - 25569 + 719468;  // days since 0000-03-01
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Reads "YYYYMMDD" exactly, nothing around it; false unless it names a real day of the years 1
// to 9999.
bool ParseDate(std::string_view text, int& year, int& month, int& day);

}  // namespace ledgerix
