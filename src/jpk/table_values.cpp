/*
 * Reads single columns whose presence varies between tables, looking each up with FindField and
 * answering with a default when it is absent.
 */
#include "jpk/table_values.h"

#include "dbf/values.h"
#include "support/text.h"

namespace ledgerix {

std::int32_t CelZlozenia(TUniTable& n) {
  const TField* pole = n.FindField(u"CELZLOZ");
  if (pole == nullptr) return 1;
  // A text column holding no number is not blank, but its reading counts as unreadable.
  const std::int64_t nieczytelne = pole->UnreadableCount();
  // This read has to stay between the two counts, because a changed count marks a failed
  // conversion.
  const std::int32_t cel = pole->AsInteger();
  return pole->IsNull() || pole->UnreadableCount() != nieczytelne ? 1 : cel;
}

std::u16string Opcjonalna(TUniTable& tabela, std::u16string_view kolumna) {
  const TField* pole = tabela.FindField(kolumna);
  return pole != nullptr ? pole->AsString() : std::u16string();
}

bool Flaga(TUniTable& tabela, std::u16string_view kolumna) {
  const TField* pole = tabela.FindField(kolumna);
  if (pole == nullptr) return false;
  // Logical and text columns pass on either test; other types need exactly 1, so 2 leaves the flag
  // unset.
  if (pole->DataType() == 'L' || pole->DataType() == 'C') {
    return dbf::ParseLogical(pole->Raw()) == 1 || ObetnijWidok(pole->AsString()) == u"1";
  }
  return pole->AsInteger() == 1;
}

}  // namespace ledgerix
