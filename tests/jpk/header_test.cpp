/*
 * Fills header sections with a form code, variant, dates, currency and office code, writes them
 * and compares the XML read back. The code and the variant together decide which elements follow
 * DataDo, so one test runs through a table of such pairs. The rest look at how texts are
 * converted, at refilling a header and at input that raises. Values are accepted when the header
 * is built, and a bad variant or date comes to light when it is written.
 */
#include "jpk/header.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"
#include "base/unicode.h"
#include "testing/section_document.h"

namespace ledgerix {
namespace {

using testing_support::ChildNames;
using testing_support::SectionDocument;
using testing_support::Tree;

constexpr DateTime k20May2021 = 44336;
constexpr DateTime k1May2021 = 44317;
constexpr DateTime k31May2021 = 44347;
// The divisor is a double because integer division would give 0, and so midnight.
constexpr DateTime kAt134507 = (13 * 3600 + 45 * 60 + 7) / 86400.0;

// A header for May 2021 in which the variant alone differs between uses.
TNaglowek KpirHeader(std::u16string_view variant) {
  return TNaglowek(u"JPK_PKPIR", variant, u"1-0", 1, k20May2021 + kAt134507, k1May2021, k31May2021,
                   u"PLN", u"1471");
}

TEST(HeaderSection, KpirHeader) {
  SectionDocument doc;
  EXPECT_TRUE(KpirHeader(u"2").Zapisz2XML(doc.writer()));
  // The tree starts at the enclosing JPK element, so this is also the place where the namespaces
  // around the header are checked. The kodSystemowy attribute is joined from the code and the
  // variant.
  EXPECT_EQ(Tree(doc.Save()),
            "JPK"
            " @xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
            " @xmlns:etd=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/"
            "DefinicjeTypy/\""
            " @xmlns:kck=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2013/05/23/eD/"
            "KodyCECHKRAJOW/\""
            " @xmlns=\"http://jpk.mf.gov.pl/wzor/2016/10/26/10262/\"\n"
            "  Naglowek\n"
            "    KodFormularza @kodSystemowy=\"JPK_PKPIR (2)\" @wersjaSchemy=\"1-0\" = "
            "\"JPK_PKPIR\"\n"
            "    WariantFormularza = \"2\"\n"
            "    CelZlozenia = \"1\"\n"
            "    DataWytworzeniaJPK = \"2021-05-20T13:45:07\"\n"
            "    DataOd = \"2021-05-01\"\n"
            "    DataDo = \"2021-05-31\"\n"
            "    DomyslnyKodWaluty = \"PLN\"\n"
            "    KodUrzedu = \"1471\"\n");
}

TEST(HeaderSection, ChildrenByFormCodeAndVariant) {
  const std::string eight =
      "KodFormularza WariantFormularza CelZlozenia DataWytworzeniaJPK DataOd DataDo "
      "DomyslnyKodWaluty KodUrzedu";
  const std::string six =
      "KodFormularza WariantFormularza CelZlozenia DataWytworzeniaJPK DataOd DataDo";
  struct Case {
    std::u16string code, variant;
    std::string children;
  };
  // For VAT the number counts, so "03" and " 4" drop the currency and the office code and bring
  // NazwaSystemu. For PKPIR the text counts, so "3" drops the currency and "03" does not. FA at 3
  // loses the currency and keeps the office code.
  const Case cases[] = {
      {u"JPK_PKPIR", u"1", eight},
      // Only the VAT and FA codes read the variant as a number: a letter is no error here.
      {u"JPK_PKPIR", u"A", eight},
      {u"JPK_PKPIR", u"7", eight},
      // Variant 3 has no currency; its text is compared, so "03" keeps it.
      {u"JPK_PKPIR", u"3", six + " KodUrzedu"},
      {u"JPK_PKPIR", u"03", eight},
      {u"", u"", eight},
      {u"JPK_VAT", u"2", eight},
      {u"JPK_VAT", u"3", six + " NazwaSystemu"},
      {u"JPK_VAT", u"03", six + " NazwaSystemu"},
      {u"JPK_VAT", u" 4", six + " NazwaSystemu"},
      {u"jpk_vat", u"3", eight},  // the codes are compared exactly
      {u"JPK_FA", u"2", eight},
      {u"JPK_FA", u"3", six + " KodUrzedu"},
      {u"JPK_FA", u"-3", eight},
  };
  // All headers go into one document, and the second loop relies on finding them in the order of
  // the table.
  SectionDocument doc;
  for (const Case& c : cases) {
    TNaglowek header(c.code, c.variant, u"1-0", 1, k20May2021, k1May2021, k31May2021, u"PLN",
                     u"1471");
    EXPECT_TRUE(header.Zapisz2XML(doc.writer()));
  }
  pugi::xml_node header = doc.Save().child("Naglowek");
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.code + u" " + c.variant));
    // Without this stop a missing header would be reported again for each case left.
    ASSERT_TRUE(header);
    EXPECT_EQ(ChildNames(header), c.children);
    EXPECT_EQ(header.child("KodFormularza").attribute("kodSystemowy").value(),
              Utf16ToUtf8(c.code + u" (" + c.variant + u")"));
    if (header.child("NazwaSystemu")) {
      EXPECT_STREQ(header.child("NazwaSystemu").text().get(), "Norvalis VEXOR");
    }
    header = header.next_sibling("Naglowek");
  }
  // After the last case no header may remain, so none was written twice.
  EXPECT_FALSE(header);
}

TEST(HeaderSection, VariantThatIsNoNumberRaisesForVatAndFaOnly) {
  for (const char16_t* code : {u"JPK_VAT", u"JPK_FA"}) {
    // Letters, an empty text, a digit followed by a letter and a number too large for 32 bits are
    // all refused. None of them is read as far as it goes: "3a" does not count as 3.
    for (const char16_t* variant : {u"A", u"", u"3a", u"99999999999"}) {
      SCOPED_TRACE(Utf16ToUtf8(std::u16string(code) + u" " + variant));
      SectionDocument doc;
      // The header is built outside the EXPECT_THROW, so the constructor must accept the variant
      // and the error must come from writing.
      TNaglowek header(code, variant, u"1-0", 1, k20May2021, k1May2021, k31May2021);
      EXPECT_THROW(header.Zapisz2XML(doc.writer()), Error);
    }
  }
}

// The form code, the variant, the currency and the office code are written exactly as stored;
// only the attribute list goes through the letter conversion.
TEST(HeaderSection, TextsAreWrittenAsStoredAndOnlyTheAttributesAreConverted) {
  SectionDocument doc;
  // The same letter U+0104 is put into the code, the schema version and the office code to show
  // where it is converted. The spaces around the variant and the currency show that nothing is
  // trimmed.
  TNaglowek naglowek(u"JPK_PKPIR\u0104", u" 2 ", u"1-0\u0104", -7, k20May2021, k1May2021,
                     k31May2021, u" PLN ", u"1471\u0104 ");
  naglowek.UstawStandard(2);  // code page 852: "ą" arrives as U+0104
  naglowek.Zapisz2XML(doc.writer());
  const pugi::xml_node header = doc.Save().child("Naglowek");
  // In the attributes the letter has become U+0105, the bytes C4 85. In the element texts it is
  // still U+0104, the bytes C4 84. The code appears in both forms, as it is written in both
  // places.
  EXPECT_EQ(Tree(header),
            "Naglowek\n"
            "  KodFormularza @kodSystemowy=\"JPK_PKPIR\xC4\x85 ( 2 )\""
            " @wersjaSchemy=\"1-0\xC4\x85\" = \"JPK_PKPIR\xC4\x84\"\n"
            "  WariantFormularza = \" 2 \"\n"
            "  CelZlozenia = \"-7\"\n"
            "  DataWytworzeniaJPK = \"2021-05-20T00:00:00\"\n"
            "  DataOd = \"2021-05-01\"\n"
            "  DataDo = \"2021-05-31\"\n"
            "  DomyslnyKodWaluty = \" PLN \"\n"
            "  KodUrzedu = \"1471\xC4\x84 \"\n");
}

TEST(HeaderSection, SevenValuesLeaveCurrencyAndOfficeEmptyAndUstawRefillsAll) {
  SectionDocument doc;
  // The form without currency and office code still writes both elements, empty, because this code
  // and variant call for them.
  TNaglowek header(u"JPK_PKPIR", u"1", u"1-0", 1, k20May2021, k1May2021, k31May2021);
  EXPECT_TRUE(header.Zapisz2XML(doc.writer()));
  // The same object is filled again after being written, and nothing of the first form may stay
  // behind. "EUR" is taken but not written, since FA at variant 3 has no currency element.
  EXPECT_TRUE(header.Ustaw(u"JPK_FA", u"3", u"2-0", 2, k31May2021, k20May2021, k20May2021, u"EUR",
                           u"0202"));
  EXPECT_TRUE(header.Zapisz2XML(doc.writer()));
  const pugi::xml_node first = doc.Save().child("Naglowek");
  EXPECT_EQ(Tree(first),
            "Naglowek\n"
            "  KodFormularza @kodSystemowy=\"JPK_PKPIR (1)\" @wersjaSchemy=\"1-0\" = "
            "\"JPK_PKPIR\"\n"
            "  WariantFormularza = \"1\"\n"
            "  CelZlozenia = \"1\"\n"
            "  DataWytworzeniaJPK = \"2021-05-20T00:00:00\"\n"
            "  DataOd = \"2021-05-01\"\n"
            "  DataDo = \"2021-05-31\"\n"
            "  DomyslnyKodWaluty\n"
            "  KodUrzedu\n");
  EXPECT_EQ(Tree(first.next_sibling()),
            "Naglowek\n"
            "  KodFormularza @kodSystemowy=\"JPK_FA (3)\" @wersjaSchemy=\"2-0\" = \"JPK_FA\"\n"
            "  WariantFormularza = \"3\"\n"
            "  CelZlozenia = \"2\"\n"
            "  DataWytworzeniaJPK = \"2021-05-31T00:00:00\"\n"
            "  DataOd = \"2021-05-20\"\n"
            "  DataDo = \"2021-05-20\"\n"
            "  KodUrzedu = \"0202\"\n");
}

TEST(HeaderSection, DateOutsideTheWritableYearsRaises) {
  SectionDocument doc;
  // A day count of 1e9 lies far beyond 2958465, the last day of the year 9999. The header takes
  // it, and the error comes when the date is turned into text.
  TNaglowek header(u"JPK_PKPIR", u"1", u"1-0", 1, 1e9, k1May2021, k31May2021);
  EXPECT_THROW(header.Zapisz2XML(doc.writer()), Error);
}

}  // namespace
}  // namespace ledgerix
