#include "app/log_descriptions.h"

#include <algorithm>
#include <string>

#include "base/unicode.h"
#include "dbf/table.h"
#include "support/runlog.h"

namespace ledgerix {

std::u16string JednaLinia(std::u16string tekst) {
  for (char16_t& c : tekst) {
    if (c == u'|') c = u'\u00A6';
  }
  return tekst;
}

namespace {

// The record number in the rows table of every row that a complaint names, found by walking
// the table in the order the rows were written.
std::vector<std::int32_t> RekordyWierszy(TUniTable& tabela,
                                         const std::vector<SchemaViolation>& naruszenia) {
  std::vector<std::int32_t> rekordy(naruszenia.size(), 0);
  std::int64_t ostatni = 0;
  for (const SchemaViolation& n : naruszenia) ostatni = std::max(ostatni, n.row);
  if (ostatni == 0) return rekordy;
  std::int64_t wiersz = 1;
  for (tabela.First(); !tabela.Eof() && wiersz <= ostatni; tabela.Next(), ++wiersz) {
    for (std::size_t i = 0; i < naruszenia.size(); ++i) {
      if (naruszenia[i].row == wiersz) rekordy[i] = tabela.RecNo();
    }
  }
  return rekordy;
}

// The stored bytes of a value as one line of a log description: printable ASCII as it is, any
// other byte (and "|", "\\") as \xHH.
std::u16string Bajty(std::string_view bajty) {
  static constexpr char16_t kCyfry[] = u"0123456789ABCDEF";
  std::u16string tekst;
  for (const char c : bajty) {
    const auto b = static_cast<unsigned char>(c);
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
  const std::vector<std::int32_t> rekordy = RekordyWierszy(wiersze, werdykt.details);
  // Built by appending: GCC 12 at -O3 warns wrongly on a literal added to a temporary text.
  std::u16string opis = u"Plik: ";
  opis.append(plik).append(u"|Katalog: ").append(katalog);
  for (std::size_t i = 0; i < werdykt.details.size(); ++i) {
    const SchemaViolation& n = werdykt.details[i];
    opis.append(u"|").append(Utf8ToUtf16(std::to_string(i + 1))).append(u". ");
    if (n.row > 0) {
      opis.append(u"Wiersz K_1 \"").append(JednaLinia(n.k1)).append(u"\"");
      if (rekordy[i] > 0) {
        opis.append(u" (rekord ")
            .append(Utf8ToUtf16(std::to_string(rekordy[i])))
            .append(u" w KPWIERSZ.dbf)");
      }
    } else {
      opis.append(u"Sekcja ").append(n.section);
    }
    if (!n.element.empty()) opis.append(u", element ").append(n.element);
    if (n.value) opis.append(u", wartość \"").append(JednaLinia(*n.value)).append(u"\"");
    opis.append(u": ").append(JednaLinia(n.message));
  }
  const std::int64_t dalsze = werdykt.count - static_cast<std::int64_t>(werdykt.details.size());
  opis.append(u"|Dalsze naruszenia: ").append(Utf8ToUtf16(std::to_string(dalsze)));
  return opis;
}

void ZalogujNieczytelne(TLogFile& log, TUniTable& tabela) {
  for (const TField& pole : tabela.Fields()) {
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
