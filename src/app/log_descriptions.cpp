/*
 * Builds the run log's descriptions of schema violations, broken document rules and unreadable
 * values. A description is one text whose lines are separated by "|", so quoted values pass
 * through JednaLinia or Bajty, which keep that character out of them. The two descriptions of
 * findings work alike: they collect the row numbers, turn them into record numbers with one walk
 * of the rows table, then write a numbered line for each kept finding and the number of the rest.
 * That walk moves the table's cursor and does not put it back.
 */
#include "app/log_descriptions.h"

#include <algorithm>
#include <string>

#include "base/unicode.h"
#include "dbf/table.h"
#include "support/runlog.h"

namespace ledgerix {

// The broken bar U+00A6 replaces "|" one for one, so the text keeps its length and stays readable.
std::u16string JednaLinia(std::u16string tekst) {
  for (char16_t& c : tekst) {
    if (c == u'|') c = u'\u00A6';
  }
  return tekst;
}

namespace {

// The record number in the rows table of every row named (by its place among the rows written,
// 0 for none), found by walking the table in the order the rows were written.
std::vector<std::int32_t> RekordyWierszy(TUniTable& tabela,
                                         const std::vector<std::int64_t>& wiersze) {
  std::vector<std::int32_t> rekordy(wiersze.size(), 0);
  std::int64_t ostatni = 0;
  for (const std::int64_t w : wiersze) ostatni = std::max(ostatni, w);
  // When no finding names a row, the table's cursor is not moved at all.
  if (ostatni == 0) return rekordy;
  std::int64_t wiersz = 1;
  // Places count from 1 and the walk ends at the highest one asked for: {5, 0, 2} visits at most
  // five rows and leaves the middle result 0. The table must still be in the order used for
  // writing, or the places would point at other records.
  for (tabela.First(); !tabela.Eof() && wiersz <= ostatni; tabela.Next(), ++wiersz) {
    for (std::size_t i = 0; i < wiersze.size(); ++i) {
      // The inner loop goes on after a match, because several findings can name the same row.
      if (wiersze[i] == wiersz) rekordy[i] = tabela.RecNo();
    }
  }
  return rekordy;
}

// "Wiersz K_1 "3" (rekord 4 w KPWIERSZ.dbf)" for a row of the rows table `tabela`, "Sekcja
// Naglowek" elsewhere.
void DopiszMiejsce(std::u16string& opis, std::int64_t wiersz, const std::u16string& k1,
                   std::int32_t rekord, const std::u16string& sekcja,
                   const std::u16string& tabela) {
  if (wiersz > 0) {
    opis.append(u"Wiersz K_1 \"").append(JednaLinia(k1)).append(u"\"");
    // A 0 means that the walk did not reach the row, and then no record is named.
    if (rekord > 0) {
      opis.append(u" (rekord ")
          .append(Utf8ToUtf16(std::to_string(rekord)))
          .append(u" w ")
          .append(tabela)
          .append(u".dbf)");
    }
  } else {
    opis.append(u"Sekcja ").append(sekcja);
  }
}

// The stored bytes of a value as one line of a log description: printable ASCII as it is, any
// other byte (and "|", "\\") as \xHH.
std::u16string Bajty(std::string_view bajty) {
  static constexpr char16_t kCyfry[] = u"0123456789ABCDEF";
  std::u16string tekst;
  for (const char c : bajty) {
    // A plain char can be negative from 0x80 up, which would spoil the index into kCyfry. As
    // unsigned, byte 0xB9 splits into 11 and 9 and becomes \xB9.
    const auto b = static_cast<unsigned char>(c);
    // The backslash is escaped too, so that one in the result always begins an escape.
    if (b >= 0x20 && b < 0x7F && c != '|' && c != '\\') {
      tekst.push_back(b);
    } else {
      tekst += {u'\\', u'x', kCyfry[b >> 4], kCyfry[b & 15]};
    }
  }
  return tekst;
}

}  // namespace

std::u16string OpisNaruszen(const SchemaVerdict& werdykt, TUniTable& wiersze,
                            const std::u16string& plik, const std::u16string& katalog) {
  std::vector<std::int64_t> numery;
  for (const SchemaViolation& n : werdykt.details) numery.push_back(n.row);
  // The record numbers keep the order of details, so one index serves both below.
  const std::vector<std::int32_t> rekordy = RekordyWierszy(wiersze, numery);
  // Built by appending: GCC 12 at -O3 warns wrongly on a literal added to a temporary text.
  std::u16string opis = u"Plik: ";
  opis.append(plik).append(u"|Katalog: ").append(katalog);
  for (std::size_t i = 0; i < werdykt.details.size(); ++i) {
    const SchemaViolation& n = werdykt.details[i];
    opis.append(u"|").append(Utf8ToUtf16(std::to_string(i + 1))).append(u". ");
    DopiszMiejsce(opis, n.row, n.k1, rekordy[i], n.section, wiersze.TableName);
    if (!n.element.empty()) opis.append(u", element ").append(n.element);
    if (n.value) opis.append(u", wartość \"").append(JednaLinia(*n.value)).append(u"\"");
    opis.append(u": ").append(JednaLinia(n.message));
  }
  // The count can exceed the details kept: 120 counted and 100 kept give 20 here.
  const std::int64_t dalsze = werdykt.count - static_cast<std::int64_t>(werdykt.details.size());
  opis.append(u"|Dalsze naruszenia: ").append(Utf8ToUtf16(std::to_string(dalsze)));
  return opis;
}

std::u16string OpisNiespojnosci(const DocumentRules& reguly, TUniTable& wiersze,
                                const std::u16string& plik, const std::u16string& katalog) {
  std::vector<std::int64_t> numery;
  for (const RuleFinding& f : reguly.kept()) numery.push_back(f.row);
  const std::vector<std::int32_t> rekordy = RekordyWierszy(wiersze, numery);
  std::u16string opis = u"Plik: ";
  opis.append(plik).append(u"|Katalog: ").append(katalog);
  for (std::size_t k = 0; k < kRuleKinds; ++k) {
    const std::int64_t ile = reguly.counts()[k];
    if (ile == 0) continue;
    opis.append(u"|")
        .append(RuleKindText(static_cast<RuleKind>(k)))
        .append(u": ")
        .append(Utf8ToUtf16(std::to_string(ile)));
  }
  for (std::size_t i = 0; i < reguly.kept().size(); ++i) {
    const RuleFinding& f = reguly.kept()[i];
    opis.append(u"|").append(Utf8ToUtf16(std::to_string(i + 1))).append(u". ");
    DopiszMiejsce(opis, f.row, f.k1, rekordy[i], f.section, wiersze.TableName);
    opis.append(u", element ").append(Utf8ToUtf16(f.breach.element));
    opis.append(u", wartość \"").append(JednaLinia(f.value)).append(u"\"");
    opis.append(u": ").append(BreachText(f.breach));
  }
  const std::int64_t dalsze = reguly.count() - static_cast<std::int64_t>(reguly.kept().size());
  opis.append(u"|Dalsze niezgodności: ").append(Utf8ToUtf16(std::to_string(dalsze)));
  return opis;
}

void ZalogujNieczytelne(TLogFile& log, TUniTable& tabela) {
  for (const TField& pole : tabela.Fields()) {
    // A column with unreadable values gets a log entry of its own; the others add nothing.
    if (pole.UnreadableCount() == 0) continue;
    std::u16string opis = u"Baza " + tabela.TableName + u".dbf, kolumna " + pole.FieldName() +
                          u"|Nieczytelne wartości odczytane jako puste: " +
                          Utf8ToUtf16(std::to_string(pole.UnreadableCount()));
    for (const UnreadableValue& wartosc : pole.UnreadableSamples()) {
      opis += u"|Rekord " + Utf8ToUtf16(std::to_string(wartosc.record)) + u": \"" +
              Bajty(wartosc.bytes) + u"\"";
    }
    log.addLog(u"Odczyt danych z bazy", NrBledu::kOdczytBazy, opis, true);
  }
}

}  // namespace ledgerix
