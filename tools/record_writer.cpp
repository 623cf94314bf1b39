#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "dbf_writer.h"
#include "ledger_writer.h"
#include "rules/check_digits.h"
#include "sample_values.h"

// The sample revenue record of a lump-sum taxpayer: EWNAGL, EWPODM1 and EWWIERSZ.

namespace ledgerix::tools {

namespace {

// The revenue record's period: the year 2026.
constexpr int kEwYear = 2026;
constexpr long kEwDays = 365;

// The date of day `day` (from 0) of the year 2026.
std::string EwDay(long day) {
  int year = 0, month = 0, date = 0;
  CivilDate(DayNumber(kEwYear, 1, 1) + day, year, month, date);
  return DbfWriter::Date(year, month, date);
}

// The rates of kEwRates as a text column holds them: a decimal comma, blanks around some.
constexpr const char* kEwRateTexts[] = {"17", "15 ", " 14",  "12,5", "12",
                                        "10", "8,5", " 5,5", " 3 "};
static_assert(std::size(kEwRateTexts) == std::size(kEwRates));

std::string EwRate(std::size_t index, bool asText) {
  return asText ? kEwRateTexts[index] : DbfWriter::Number(kEwRates[index], 2);
}

// A KSeF number of an invoice the seller whose NIP is given issued on the date (YYYYMMDD): the
// twelve characters after the date from x, and the CRC-8 of the first 32 characters.
std::string Ksef(const std::string& nip, const std::string& date, std::uint64_t x) {
  const std::string number = nip + "-" + date + "-" + Hex(x, 12);
  return number + "-" +
         Hex(Crc8(reinterpret_cast<const std::uint8_t*>(number.data()), number.size()), 2);
}

// The encoded texts of the revenue rows.
struct RevenueTexts {
  std::vector<std::string> remarks;
  std::string note;

  explicit RevenueTexts(int s) {
    for (const char* t :
         {"Korekta faktury", "Sprzedaż na rzecz osoby fizycznej", "Zapłata gotówką przy odbiorze",
          "Usługa zlecona przez wspólnotę", "Zwrot zaliczki pobranej w grudniu"})
      remarks.push_back(Encode(t, s));
    note = Encode("Uwagi do zapisu", s);
  }
};

// The columns K1 to K10 of the revenue row whose K1 is i, of the taxpayer whose NIP is given.
void RevenueRow(const RevenueTexts& texts, const LedgerOptions& o, const std::string& nip, long i,
                std::vector<std::string>& row) {
  for (std::string& value : row) value.clear();
  row[0] = std::to_string(i);
  if (!o.varied) {
    row[1] = row[2] = EwDay((i - 1) % kEwDays);
    row[3] = "FV/" + std::to_string(i) + "/2026";
    row[7] = Money(static_cast<long long>(i) * 12345 % 1000000 + 100);
    row[8] = EwRate(static_cast<std::size_t>((i - 1) % 9), o.ratesAsText);
    if (i % 10 == 0) row[9] = texts.note;
    return;
  }
  const std::uint64_t h = Mix(static_cast<std::uint64_t>(i) ^ 0x45574557u);
  // Entered through the year in the order of K1, earned up to three days before.
  const auto entered =
      static_cast<long>(static_cast<long long>(i - 1) * kEwDays / std::max(o.rows, 1L));
  const std::string earned = EwDay(std::max(0L, entered - static_cast<long>(h % 4)));
  row[1] = EwDay(entered);
  row[2] = earned;
  // Invoices on seven rows in ten, the rest the day's cash register report.
  const bool invoice = (h >> 8) % 10 < 7;
  row[3] = (invoice ? "FV/" : "RK/") + std::to_string(i) + "/" + row[1].substr(4, 2) + "/2026";
  long long amount = 0;
  if (invoice) {
    amount = static_cast<long long>((h >> 16) % 2'990'001) + 10'000;  // 100.00 to 30,000.00
    if ((h >> 40) % 3 == 0) row[4] = Ksef(nip, earned, h >> 12);
    // The counterparty's country and tax identifier on three invoices in four: one in eight
    // German, one in eight Czech, the others Polish.
    if ((h >> 4) % 4 != 0) {
      const std::uint64_t country = (h >> 44) % 8;
      const std::uint64_t digits = h >> 20;
      row[5] = country == 0 ? "DE" : country == 1 ? "CZ" : "PL";
      row[6] = country == 0   ? "DE" + std::to_string(100'000'000 + digits % 900'000'000)
               : country == 1 ? "CZ" + std::to_string(10'000'000 + digits % 90'000'000)
                              : Nip(digits);
    }
  } else {
    amount = static_cast<long long>((h >> 16) % 198'001) + 2'000;  // 20.00 to 2,000.00
  }
  row[7] = Money(amount);
  // Each rate once among any nine rows of consecutive K1.
  row[8] = EwRate(static_cast<std::size_t>(i * 4 % 9), o.ratesAsText);
  if ((h >> 48) % 8 == 0) row[9] = texts.remarks[(h >> 52) % texts.remarks.size()];
}

}  // namespace

std::vector<DbfColumn> EwHeaderColumns() {
  return {{"DWYTW", 'D', 8}, {"WARFORM", 'N', 1},   {"DOD", 'D', 8},
          {"DDO", 'D', 8},   {"KODURZEDU", 'C', 4}, {"CELZLOZ", 'N', 1}};
}

std::vector<DbfColumn> EwSubjectColumns() {
  std::vector<DbfColumn> columns = SubjectColumns(3);
  std::erase_if(columns, [](const DbfColumn& c) { return c.name == "ROLNIK"; });
  return columns;
}

std::vector<DbfColumn> EwRowColumns(AmountWidth amounts, bool ratesAsText) {
  std::vector<DbfColumn> columns = {{"K1", 'N', 9},  {"K2", 'D', 8},       {"K3", 'D', 8},
                                    {"K4", 'C', 20}, {"K5", 'C', 35},      {"K6", 'C', 2},
                                    {"K7", 'C', 20}, Amount("K8", amounts)};
  columns.push_back(ratesAsText ? DbfColumn{"K9", 'C', 5} : DbfColumn{"K9", 'N', 5, 2});
  columns.push_back({"K10", 'C', 100});
  return columns;
}

void WriteRevenueRecord(const LedgerOptions& o) {
  std::string dir = o.dir;
  if (!dir.empty() && dir.back() != '/') dir.push_back('/');
  if (!dir.empty()) std::filesystem::create_directories(dir);
  const int s = o.standard;
  {
    DbfWriter t(EwHeaderColumns(), dir + "EWNAGL.dbf", o.languageDriver);
    if (!o.emptyHeader) {
      t.AddRow({DbfWriter::Date(kEwYear + 1, 1, 15), std::to_string(o.warform < 0 ? 4 : o.warform),
                DbfWriter::Date(kEwYear, 1, 1), DbfWriter::Date(kEwYear, 12, 31), "1471", "1"});
    }
    t.Finish();
  }
  const std::string nip = o.company ? "6771005139" : "7451871396";
  {
    DbfWriter t(EwSubjectColumns(), dir + "EWPODM1.dbf", o.languageDriver);
    std::vector<std::string> subject = {
        Encode(o.company ? "Usługi Ogrodnicze Żak i Wspólnicy Spółka Jawna"
                         : "Gabinet Fizjoterapii Małgorzata Wąsik",
               s),
        o.company ? "521078332" : "367215408",
        "PL",
        Encode("małopolskie", s),
        Encode("nowotarski", s),
        Encode("Nowy Targ", s),
        Encode("Świętej Anny", s),
        "41",
        o.company ? "" : "2",
        Encode("Nowy Targ", s),
        "34-400",
        Encode("Nowy Targ", s),
        nip};
    if (o.company) {
      subject.insert(subject.end(), {"", "", "", "biuro@example.com", "+48 18 266 10 20", "F"});
    } else {
      subject.insert(subject.end(),
                     {Encode("Małgorzata", s), Encode("Wąsik", s), DbfWriter::Date(1985, 9, 23),
                      "m.wasik@example.com", "+48 602 345 678", "T"});
    }
    t.AddRow(subject);
    t.Finish();
  }
  const std::vector<DbfColumn> columns = EwRowColumns({}, o.ratesAsText);
  DbfWriter t(columns, dir + "EWWIERSZ.dbf", o.languageDriver);
  const RevenueTexts texts(s);
  std::vector<std::string> row(columns.size());
  WriteRows(t, o, [&](long k1) -> const std::vector<std::string>& {
    RevenueRow(texts, o, nip, k1, row);
    return row;
  });
  t.Finish();
}

}  // namespace ledgerix::tools
