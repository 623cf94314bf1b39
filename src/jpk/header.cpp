#include "jpk/header.h"

#include <limits>
#include <optional>

#include "base/error.h"
#include "base/unicode.h"
#include "jpk/formats.h"
#include "support/text.h"
#include "xml/document.h"

namespace ledgerix {

namespace {

// The variant text as a number: leading blanks, an optional sign and decimal digits within the
// 32-bit range ("03" is 3). Anything else raises an error.
std::int32_t WariantJakoLiczba(const std::u16string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  const std::int64_t limit =
      negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
               : std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  bool digits = false;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9') {
      digits = false;
      break;
    }
    digits = true;
    value = value * 10 + (c - u'0');
    if (value > limit) {
      digits = false;
      break;
    }
  }
  if (!digits) throw Error(u"'" + text + u"' is not a valid integer value");
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

TNaglowek::TNaglowek(std::u16string_view aKodFormularza, std::u16string_view aWariantFormularza,
                     std::u16string_view aWersjaSchemy, std::int32_t aCelZlozenia,
                     DateTime aDataWytworzeniaJPK, DateTime aDataOd, DateTime aDataDo,
                     std::u16string_view aDomyslnyKodWaluty, std::u16string_view aKodUrzedu) {
  Ustaw(aKodFormularza, aWariantFormularza, aWersjaSchemy, aCelZlozenia, aDataWytworzeniaJPK,
        aDataOd, aDataDo, aDomyslnyKodWaluty, aKodUrzedu);
}

TNaglowek::TNaglowek(std::u16string_view aKodFormularza, std::u16string_view aWariantFormularza,
                     std::u16string_view aWersjaSchemy, std::int32_t aCelZlozenia,
                     DateTime aDataWytworzeniaJPK, DateTime aDataOd, DateTime aDataDo)
    : TNaglowek(aKodFormularza, aWariantFormularza, aWersjaSchemy, aCelZlozenia,
                aDataWytworzeniaJPK, aDataOd, aDataDo, u"", u"") {}

bool TNaglowek::Ustaw(std::u16string_view aKodFormularza, std::u16string_view aWariantFormularza,
                      std::u16string_view aWersjaSchemy, std::int32_t aCelZlozenia,
                      DateTime aDataWytworzeniaJPK, DateTime aDataOd, DateTime aDataDo,
                      std::u16string_view aDomyslnyKodWaluty, std::u16string_view aKodUrzedu) {
  KodFormularza = aKodFormularza;
  WariantFormularza = aWariantFormularza;
  WersjaSchemy = aWersjaSchemy;
  CelZlozenia = aCelZlozenia;
  DataWytworzeniaJPK = aDataWytworzeniaJPK;
  DataOd = aDataOd;
  DataDo = aDataDo;
  DomyslnyKodWaluty = aDomyslnyKodWaluty;
  KodUrzedu = aKodUrzedu;
  return true;
}

bool TNaglowek::Zapisz2XML(TXML& Plik) const {
  Plik.AddNode(u"Naglowek", u"");

  const std::u16string atrybuty =
      TekstXML(u"kodSystemowy^" + KodFormularza + u" (" + WariantFormularza + u")|wersjaSchemy^" +
                   WersjaSchemy,
               true, Standard);
  Plik.AddField(u"KodFormularza", KodFormularza, atrybuty);
  Plik.AddField(u"WariantFormularza", WariantFormularza, u"");
  Plik.AddField(u"CelZlozenia", Utf8ToUtf16(std::to_string(CelZlozenia)), u"");
  Plik.AddField(u"DataWytworzeniaJPK", DataCzasJPK(DataWytworzeniaJPK), u"");
  Plik.AddField(u"DataOd", DataJPK(DataOd), u"");
  Plik.AddField(u"DataDo", DataJPK(DataDo), u"");
  // The variant is read as a number only for the two codes whose header depends on it.
  if (KodFormularza == u"JPK_VAT" && WariantJakoLiczba(WariantFormularza) >= 3) {
    Plik.AddField(u"NazwaSystemu", u"Norvalis VEXOR", u"");
  } else {
    // Variant 3 of JPK_PKPIR has no currency, nor has the revenue record; the variant text is
    // compared, not read, since every other variant of that code keeps the currency whatever
    // its text.
    if (!(KodFormularza == u"JPK_FA" && WariantJakoLiczba(WariantFormularza) >= 3) &&
        !(KodFormularza == u"JPK_PKPIR" && WariantFormularza == u"3") &&
        KodFormularza != u"JPK_EWP") {
      Plik.AddField(u"DomyslnyKodWaluty", DomyslnyKodWaluty, u"");
    }
    Plik.AddField(u"KodUrzedu", KodUrzedu, u"");
  }
  Plik.ParentNode();
  return true;
}

void OkresDlaRegul(DocumentRules& reguly, DateTime od, DateTime do_) {
  // The period as written: the dates could be written, so they are days of the calendar.
  const std::u16string dataOd = DataJPK(od);
  const std::u16string dataDo = DataJPK(do_);
  const std::optional<std::int64_t> dzienOd = DzienJPK(dataOd);
  const std::optional<std::int64_t> dzienDo = DzienJPK(dataDo);
  if (dzienOd && dzienDo) reguly.Period(*dzienOd, *dzienDo, dataDo);
}

}  // namespace ledgerix
