/*
 * Defines the column layouts of the ledger's tables and fills those tables with sample rows.
 * `WriteLedger` writes one table after another, each through its own `DbfWriter`, with `Finish`
 * after the last row. For the rows table it hands `WriteRows` a callback that builds the row of a
 * given K1, either from fixed texts or, when varied, from a hash of K1. Variant 3 rows are first
 * built in the layout of variant 2 and then rearranged. Values are matched to columns by position
 * alone, so a change to a column list needs the same change where its rows are filled.
 */
#include "ledger_writer.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/calendar.h"
#include "base/unicode.h"
#include "dbf_writer.h"
#include "platform/codepage.h"
#include "rules/check_digits.h"
#include "sample_values.h"

namespace ledgerix::tools {

namespace {

// The texts of varied rows, encoded once.
struct VariedTexts {
  std::vector<std::pair<std::string, std::string>> contractors;  // name, address
  std::vector<std::string> sales, purchases, costs, remarks;
  std::string research;

  // `s` is the character standard that `Encode` stores the Polish letters in. Encoding here once
  // spares doing it again for each row; `VariedRow` then only copies the bytes.
  explicit VariedTexts(int s) {
    const char* const kContractors[][2] = {
        {"Hurtownia Świętokrzyska Spółka Jawna", "ul. Żeromskiego 5, 25-001 Kielce"},
        {"Przedsiębiorstwo Handlowe \"Łączność\" Sp. z o.o.",
         "ul. Piłsudskiego 112/4, 90-368 Łódź"},
        {"Kowalski & Syn Usługi Remontowo-Budowlane", "ul. Grunwaldzka 7, 80-244 Gdańsk"},
        {"Biuro Rachunkowe Żaneta Wójcik", "al. Niepodległości 18, 02-653 Warszawa"},
        {"Zakład Stolarski Józef Pióro", "Różana 3, 34-500 Zakopane"},
        {"Spółdzielnia Mleczarska \"Mazowsze\"", "ul. Ogrodowa 21, 07-410 Ostrołęka"},
        {"Ośrodek Szkoleniowy Gęśla i Wspólnicy", "ul. Źródlana 9 lok. 2, 60-101 Poznań"},
        {"PHU Małgorzata Dąbrowska", "ul. Kościuszki 45, 31-143 Kraków"},
    };
    for (const auto& c : kContractors) contractors.emplace_back(Encode(c[0], s), Encode(c[1], s));
    for (const char* t : {"Sprzedaż usług księgowych", "Sprzedaż towarów handlowych wg faktury",
                          "Usługa transportowa na trasie Łódź-Gdańsk",
                          "Naprawa urządzeń chłodniczych", "Sprzedaż detaliczna - raport dzienny"})
      sales.push_back(Encode(t, s));
    for (const char* t : {"Zakup towarów handlowych", "Zakup materiałów podstawowych"})
      purchases.push_back(Encode(t, s));
    for (const char* t : {"Opłata za energię elektryczną", "Czynsz za lokal użytkowy",
                          "Wynagrodzenia pracowników za miesiąc", "Paliwo do samochodu służbowego",
                          "Usługi telekomunikacyjne i dostęp do sieci"})
      costs.push_back(Encode(t, s));
    for (const char* t : {"Korekta faktury", "Zwrot towaru", "Płatność gotówką"})
      remarks.push_back(Encode(t, s));
    research = Encode("Prace badawczo-rozwojowe (ulga B+R)", s);
  }
};

// The columns K1 to K17 of the varied row whose K1 is i, among rows in all.
void VariedRow(const VariedTexts& texts, long i, long rows, int variant, int year,
               std::vector<std::string>& row) {
  // Apart from K1, the day and a revenue row's document number, the choices below are cut from
  // this one hash by different shifts. No state passes from row to row, so a row comes out the
  // same in whatever order the rows are asked for.
  const std::uint64_t h = Mix(static_cast<std::uint64_t>(i));
  const auto pick = [](const std::vector<std::string>& list,
                       std::uint64_t r) -> const std::string& { return list[r % list.size()]; };
  // The caller reuses `row`, and a revenue row leaves the cost cells untouched and the other way
  // round, so old values must go first. Only the strings are emptied; the vector keeps its size,
  // which the indexes below rely on.
  for (std::string& value : row) value.clear();
  const auto& contractor = texts.contractors[h % texts.contractors.size()];
  // Spreads K1 evenly over January: with 20 rows, K1 = 1 gives day 1, K1 = 11 gives 1 + 310 / 20 =
  // 16 and K1 = 20 gives 1 + 589 / 20 = 30. While `i` is at most `rows` the day stays within 31.
  // The inner test avoids dividing by zero.
  const int day = static_cast<int>(1 + (i - 1) * 31 / (rows > 0 ? rows : 1));
  const bool revenue = (h >> 8) % 10 < 6;
  row[0] = std::to_string(i);
  row[1] = DbfWriter::Date(year, 1, day);
  // A revenue document takes K1 as its number, so those numbers do not repeat; a cost document
  // takes a five-digit one from the hash, from 10000 to 99999.
  row[2] = std::string(revenue ? "FV/" : "FZ/")
               .append(std::to_string(revenue ? i : static_cast<long>(h >> 40) % 90000 + 10000))
               .append("/01/")
               .append(std::to_string(year));
  row[3] = contractor.first;
  row[4] = contractor.second;
  const long long amount = static_cast<long long>((h >> 16) % 4'999'900) + 100;  // 1.00 to 50,000
  if (revenue) {
    row[5] = pick(texts.sales, h >> 24);
    // One revenue row in ten also has K8, a seventh of K7, and K9 is the sum of both: 700.00 and
    // 100.00 give 800.00. On the other rows K8 stays empty rather than zero.
    const long long other = (h >> 32) % 10 == 0 ? amount / 7 : 0;
    row[6] = Money(amount);
    if (other != 0) row[7] = Money(other);
    row[8] = Money(amount + other);
  } else {
    const unsigned column = static_cast<unsigned>((h >> 24) % 5);  // K10, K11, K12, K13, K15
    row[5] = column < 2 ? pick(texts.purchases, h >> 28) : pick(texts.costs, h >> 28);
    if (column == 0) row[9] = Money(amount);
    if (column == 1) row[10] = Money(amount / 10);
    // K12 and K13 are repeated in K14 as their total. Rows with K10, K11 or K15 leave K14 empty,
    // and `VariantThreeRow` relies on that to recognise a cost row.
    if (column == 2 || column == 3) {
      row[column == 2 ? 11 : 12] = Money(amount);
      row[13] = Money(amount);
    }
    if (column == 4) row[14] = Money(amount / 3);
  }
  // The conditional yields a temporary string, not a reference into `texts.remarks`; binding it to
  // a const reference keeps it alive to the end of the function.
  const std::string& remark = (h >> 36) % 10 == 0 ? pick(texts.remarks, h >> 44) : std::string();
  // Index 15 is K16, the remarks, in variant 1 but K16A in variant 2, where the remarks move to
  // K17 at index 17. `row` must therefore hold 16 or 18 cells to suit the variant.
  if (variant == 1) {
    row[15] = remark;
  } else {
    if ((h >> 48) % 20 == 0) {
      row[15] = texts.research;
      row[16] = Money(amount / 4 + 1);
    }
    row[17] = remark;
  }
}

// The row of form variant 3 whose K1 is i, from the same row in the layout of variant 2 (K1 to
// K15, K16A, K16B, K17), in the order of RowColumns(3). It adds, fixed by K1 alone: a KSeF number
// on a third of the revenue rows (the taxpayer's NIP, the row's date, random digits), the
// counterparty's country and tax identifier on three rows in four (one of them in eight
// German; a Polish one a NIP whose check digit holds), a second revenue K9A on one revenue row in
// ten and a second cost K14A on one cost row in six.
void VariantThreeRow(const std::vector<std::string>& two, long i, std::vector<std::string>& row) {
  // The XOR gives a hash different from the one `VariedRow` takes from the same K1, so the
  // additions do not simply follow that row's own choices.
  const std::uint64_t h = Mix(static_cast<std::uint64_t>(i) ^ 0x5BD1E995u);
  // The kind of row is read back from its totals: K9 filled means revenue, K14 filled means cost.
  // A row with only K10, K11 or K15 is neither and gets no K3B, K9A or K14A.
  const bool revenue = !two[8].empty();
  const bool cost = !two[13].empty();
  std::string ksef, country, taxId, revenue2, cost2;
  if (revenue && h % 3 == 0) {
    // Ten digits, an eight-character date, groups of 6, 6 and 2, and four dashes make 36
    // characters, the width of K3B.
    ksef = "1234563218-" + two[1] + "-" + Hex(h >> 8, 6) + "-" + Hex(h >> 32, 6) + "-" +
           Hex(h >> 56, 2);
  }
  // Country and identifier are set together, so K4A and K4B are both filled or both empty.
  if ((h >> 4) % 4 != 0) {
    const bool german = (h >> 12) % 8 == 0;
    country = german ? "DE" : "PL";
    taxId =
        german ? "DE" + std::to_string(1'000'000'000 + (h >> 20) % 8'999'999'999) : Nip(h >> 20);
  }
  if (revenue && (h >> 16) % 10 == 0)
    revenue2 = Money(static_cast<long long>((h >> 24) % 99'900) + 100);
  if (cost && (h >> 40) % 6 == 0) cost2 = Money(static_cast<long long>((h >> 44) % 49'900) + 100);
  // Lays the 18 cells of variant 2 and the 5 new ones out as the 23 columns of `RowColumns(3)`. K9
  // and K14 are copied as they were; K9A and K14A are not added to them.
  row.assign({two[0],  two[1],  two[2], ksef,    country,  taxId,   two[3],  two[4],
              two[5],  two[6],  two[7], two[8],  revenue2, two[9],  two[10], two[11],
              two[12], two[13], cost2,  two[14], two[15],  two[16], two[17]});
}

}  // namespace

namespace {

// K1 to K15, the columns of both form variants.
std::vector<DbfColumn> CommonRowColumns(AmountWidth amounts) {
  std::vector<DbfColumn> columns = {{"K1", 'N', 9},   {"K2", 'D', 8},   {"K3", 'C', 20},
                                    {"K4", 'C', 100}, {"K5", 'C', 100}, {"K6", 'C', 100}};
  // `Amount` is given only the letter, and the number is appended to the name afterwards, making
  // K7 to K15.
  for (int k = 7; k <= 15; ++k) {
    columns.push_back(Amount("K", amounts));
    columns.back().name.append(std::to_string(k));
  }
  return columns;
}

void AddVariantTwoRowColumns(std::vector<DbfColumn>& columns, AmountWidth amounts) {
  columns.push_back({"K16A", 'C', 100});
  columns.push_back(Amount("K16B", amounts));
  columns.push_back({"K17", 'C', 100});
}

}  // namespace

// CELZLOZ goes last, so the first six columns keep their positions in every variant.
std::vector<DbfColumn> HeaderColumns(int variant) {
  std::vector<DbfColumn> columns = {{"DWYTW", 'D', 8}, {"WARFORM", 'N', 1}, {"DOD", 'D', 8},
                                    {"DDO", 'D', 8},   {"KODWAL", 'C', 3},  {"KODURZEDU", 'C', 4}};
  if (variant == 3) columns.push_back({"CELZLOZ", 'N', 1});
  return columns;
}

// The 13 common columns come first and variant 3 appends 7, in the order in which `WriteLedger`
// fills `subject`.
std::vector<DbfColumn> SubjectColumns(int variant) {
  std::vector<DbfColumn> columns = {
      {"NAZWA", 'C', 120},   {"REGON", 'C', 14},    {"KODKRAJU", 'C', 2}, {"WOJEWODZ", 'C', 36},
      {"POWIAT", 'C', 36},   {"GMINA", 'C', 36},    {"ULICA", 'C', 65},   {"NRDOMU", 'C', 9},
      {"NRLOKALU", 'C', 10}, {"MIEJSCOW", 'C', 56}, {"KOD", 'C', 8},      {"POCZTA", 'C', 56},
      {"NIP", 'C', 10}};
  if (variant == 3) {
    for (const DbfColumn& c : std::initializer_list<DbfColumn>{{"IMIE", 'C', 30},
                                                               {"NAZWISKO", 'C', 81},
                                                               {"DATAUR", 'D', 8},
                                                               {"EMAIL", 'C', 60},
                                                               {"TELEFON", 'C', 16},
                                                               {"KASOWY", 'L', 1},
                                                               {"ROLNIK", 'N', 1}})
      columns.push_back(c);
  }
  return columns;
}

std::vector<DbfColumn> InfoColumns(AmountWidth amounts) {
  std::vector<DbfColumn> columns = {{"LP", 'N', 5}};
  for (const char* name : {"P1", "P2", "P3", "P4"}) columns.push_back(Amount(name, amounts));
  columns.push_back({"P5A", 'D', 8});
  columns.push_back(Amount("P5B", amounts));
  return columns;
}

std::vector<DbfColumn> InventoryColumns(AmountWidth amounts) {
  std::vector<DbfColumn> columns = {{"LP", 'N', 5}, {"P5A", 'D', 8}};
  columns.push_back(Amount("P5B", amounts));
  return columns;
}

// Gives 16 columns for variant 1, 23 for variant 3 and 18 for any other value, which is treated as
// variant 2. Variant 3 has its own list because it splits K3, K4 and K5 and puts K9A and K14A
// among the amounts.
std::vector<DbfColumn> RowColumns(int variant, AmountWidth amounts) {
  if (variant == 3) {
    std::vector<DbfColumn> columns = {{"K1", 'N', 9},    {"K2", 'D', 8},    {"K3A", 'C', 20},
                                      {"K3B", 'C', 36},  {"K4A", 'C', 2},   {"K4B", 'C', 20},
                                      {"K5A", 'C', 100}, {"K5B", 'C', 100}, {"K6", 'C', 100}};
    for (const char* name :
         {"K7", "K8", "K9", "K9A", "K10", "K11", "K12", "K13", "K14", "K14A", "K15"})
      columns.push_back(Amount(name, amounts));
    AddVariantTwoRowColumns(columns, amounts);
    return columns;
  }
  std::vector<DbfColumn> columns = CommonRowColumns(amounts);
  if (variant == 1) {
    columns.push_back({"K16", 'C', 100});
  } else {
    AddVariantTwoRowColumns(columns, amounts);
  }
  return columns;
}

std::vector<DbfColumn> RowColumnsOfBothVariants(AmountWidth amounts) {
  std::vector<DbfColumn> columns = CommonRowColumns(amounts);
  columns.push_back({"K16", 'C', 100});
  AddVariantTwoRowColumns(columns, amounts);
  return columns;
}

void WriteLedger(const LedgerOptions& o) {
  std::string dir = o.dir;
  // An empty directory stays empty, so the tables go to the current directory; adding a slash
  // would send them to the root.
  if (!dir.empty() && dir.back() != '/') dir.push_back('/');
  if (!dir.empty()) std::filesystem::create_directories(dir);
  const int s = o.standard;
  {
    DbfWriter t(HeaderColumns(o.variant), dir + "KPNAGL.dbf", o.languageDriver);
    // With `emptyHeader` the table is still written with its columns, just without a row.
    if (!o.emptyHeader) {
      t.AddRow({DbfWriter::Date(o.year, 2, 1),
                std::to_string(o.warform < 0 ? o.variant : o.warform),
                DbfWriter::Date(o.year, 1, 1), DbfWriter::Date(o.year, 1, 31), "PLN", "1471", "1"});
    }
    t.Finish();
  }
  {
    DbfWriter t(SubjectColumns(o.variant), dir + "KPPODM1.dbf", o.languageDriver);
    std::vector<std::string> subject = {Encode("Zakład Usług Różnych Łukasz Żółć", s),
                                        "123456785",
                                        "PL",
                                        Encode("mazowieckie", s),
                                        Encode("Łódź", s),
                                        Encode("Śródmieście", s),
                                        Encode("Źródlana", s),
                                        "12",
                                        "3",
                                        Encode("Łódź", s),
                                        "90-001",
                                        Encode("Łódź", s),
                                        "1234563218"};
    if (o.variant == 3 && !o.company) {
      // A person who keeps the ledger by the cash method.
      subject.insert(subject.end(),
                     {Encode("Łukasz", s), Encode("Żółć", s), DbfWriter::Date(1980, 5, 17),
                      "lukasz.zolc@example.com", "+48 600 100 200", "T", "0"});
    } else if (o.variant == 3) {
      // A company: no person's names; a farmer's ledger.
      subject.insert(subject.end(), {"", "", "", "biuro@example.com", "", "F", "1"});
    }
    t.AddRow(subject);
    t.Finish();
  }
  {
    DbfWriter t(InfoColumns(), dir + "KPINFO.dbf", o.languageDriver);
    if (!o.emptyInfo) {
      // The first row carries only the amounts P1 to P4, the second only the date P5A and the
      // amount P5B; the unused cells are empty.
      t.AddRow({"1", Money(1000000), Money(250050), Money(99), Money(0), "", ""});
      t.AddRow({"2", "", "", "", "", DbfWriter::Date(o.year, 1, 31), Money(1234567)});
    }
    t.Finish();
  }
  if (o.variant == 2 || o.variant == 3) {
    DbfWriter t(InventoryColumns(), dir + "KPSPIS.dbf", o.languageDriver);
    t.AddRow({"1", DbfWriter::Date(o.year, 1, 1), Money(500000)});
    t.AddRow({"2", DbfWriter::Date(o.year, 1, 31), Money(750025)});
    t.Finish();
  }
  const std::vector<DbfColumn> columns = RowColumns(o.variant);
  DbfWriter t(columns, dir + "KPWIERSZ.dbf", o.languageDriver);
  const std::string contractor = Encode("Hurtownia Świętokrzyska Spółka Jawna", s);
  const std::string address = Encode("ul. Żeromskiego 5, 25-001 Kielce", s);
  const std::string description = Encode("Sprzedaż usług księgowych", s);
  // Fixed rows never read `texts`, so the standard given in that case has no effect on the output.
  const VariedTexts texts(o.varied ? s : 3);
  // Variant 3 is filled as variant 2 and then laid out as its own.
  const int filled = o.variant == 3 ? 2 : o.variant;
  // Sized once for the layout being filled, since `fill` and `VariedRow` assign by index and never
  // grow it. For variant 3 that is 18 cells, while `three` receives the 23 of the table.
  std::vector<std::string> row(RowColumns(filled).size());
  std::vector<std::string> three;
  const auto fill = [&](long i) {
    if (o.varied) return VariedRow(texts, i, o.rows, filled, o.year, row);
    row[0] = std::to_string(i);
    // Days run from 1 to 31 and start again, so K1 = 32 is dated the 1st once more.
    row[1] = DbfWriter::Date(o.year, 1, static_cast<int>(1 + (i - 1) % 31));
    row[2] =
        std::string("FV/").append(std::to_string(i)).append("/").append(std::to_string(o.year));
    row[3] = contractor;
    row[4] = address;
    row[5] = description;
    // K7 and K9 get the same amount and K8 and K10 to K15 are emptied: K1 = 3 gives 37035, or
    // 370.35. The remainder keeps amounts below 10,000.00.
    for (int k = 7; k <= 15; ++k)
      row[static_cast<std::size_t>(k - 1)] = k == 7 || k == 9 ? Money(i * 12345 % 1000000) : "";
    if (filled == 1) {
      row[15] = i % 10 == 0 ? Encode("Uwagi do zapisu", s) : "";
    } else {
      // K16A and K16B are filled together on every tenth row and K17 on every seventh, so K1 = 70
      // has all three. The empty branches matter, as `row` still holds the previous row's values.
      row[15] = i % 10 == 0 ? Encode("Badania i rozwój", s) : "";
      row[16] = i % 10 == 0 ? Money(10000) : "";
      row[17] = i % 7 == 0 ? Encode("Korekta", s) : "";
    }
  };
  // The callback returns a reference to `row` or `three`, which the next call overwrites, so a
  // returned row must be used before another is asked for.
  WriteRows(t, o, [&](long k1) -> const std::vector<std::string>& {
    fill(k1);
    if (o.variant != 3) return row;
    VariantThreeRow(row, k1, three);
    return three;
  });
  t.Finish();
}

}  // namespace ledgerix::tools
