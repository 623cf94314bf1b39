/*
 * Builds TPodmiot1 objects, has each one write its Podmiot1 section through Zapisz2XML into a
 * SectionDocument, and compares the XML that Save() returns with expected trees or child-name
 * lists. The cases cover how form code and variant choose the layout, how blank and untidy values
 * are treated, the postal-code rule and letter conversion. Several tests write many subjects into
 * one document and then walk the sibling sections in the order of writing, so Save() comes after
 * the last write. The last test embeds the section in a whole document and runs the schema check
 * on it.
 */
#include "kpir/subject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/unicode.h"
#include "jpk/control.h"
#include "jpk/header.h"
#include "support/text.h"
#include "testing/schema.h"
#include "testing/section_document.h"
#include "testing/temp_dir.h"

namespace ledgerix {
namespace {

using testing_support::ChildNames;
using testing_support::SectionDocument;
using testing_support::Tree;

// Default input for the tests, untidy on purpose: outer blanks around the name, the REGON and the
// street, a NIP with country prefix and dashes, and a postal code without its dash. A test
// overwrites just the members it is about and keeps the rest.
struct Address {
  std::u16string nip = u"PL 526-104-08-28";
  std::u16string nazwa = u"  Firma Handlowa Sp. z o.o. ";
  std::u16string regon = u" 012345678 ";
  std::u16string kodKraju = u"PL";
  std::u16string wojewodztwo = u"mazowieckie";
  std::u16string powiat = u"warszawski";
  std::u16string gmina = u"Warszawa";
  std::u16string ulica = u"Prosta ";
  std::u16string nrDomu = u"12";
  std::u16string nrLokalu = u"3A";
  std::u16string miejscowosc = u"Warszawa";
  std::u16string kod = u"00850";
  std::u16string poczta = u"Warszawa";
};

// The address constructor takes no form code, so the helper sets it afterwards. Both setters must
// run before Zapisz2XML, since the form code decides the layout and the standard decides the
// letter conversion.
TPodmiot1 Subject(const Address& a, std::uint8_t warForm, std::u16string_view code) {
  TPodmiot1 subject(a.nip, a.nazwa, a.regon, a.kodKraju, a.wojewodztwo, a.powiat, a.gmina, a.ulica,
                    a.nrDomu, a.nrLokalu, a.miejscowosc, a.kod, a.poczta, warForm);
  // Form code and warForm select the layout together: JPK_PKPIR with 1 gives prefixed address
  // names, with 2 plain ones.
  subject.UstawKodForm(code);
  subject.UstawStandard(2);  // code page 852: "ą" arrives as U+0104
  return subject;
}

// Returns the first Podmiot1, so it suits documents that hold a single section. The pugi node is a
// handle that does not own the tree: it must not be used after the document behind it is gone.
pugi::xml_node Written(SectionDocument& doc, const TPodmiot1& subject) {
  EXPECT_TRUE(subject.Zapisz2XML(doc.writer()));
  return doc.Save().child("Podmiot1");
}

// Expected identification for the default Address: "PL 526-104-08-28" loses its prefix, blank and
// dashes, while the name and the REGON lose just their outer blanks. In this notation each level
// indents by two spaces, and an element without a value shows as its bare name.
constexpr char kIdentification[] =
    "Podmiot1\n"
    "  IdentyfikatorPodmiotu\n"
    "    etd:NIP = \"5261040828\"\n"
    "    etd:PelnaNazwa = \"Firma Handlowa Sp. z o.o.\"\n"
    "    etd:REGON = \"012345678\"\n";

TEST(SubjectSection, KpirLayoutOfVariant2) {
  SectionDocument doc(2);
  // The post office "Warszawa" is set in the subject too, but this layout has no element for it.
  EXPECT_EQ(Tree(Written(doc, Subject(Address(), 2, u"JPK_PKPIR"))),
            std::string(kIdentification) +
                "  AdresPodmiotu\n"
                "    KodKraju = \"PL\"\n"
                "    Wojewodztwo = \"mazowieckie\"\n"
                "    Powiat = \"warszawski\"\n"
                "    Gmina = \"Warszawa\"\n"
                "    Ulica = \"Prosta\"\n"
                "    NrDomu = \"12\"\n"
                "    NrLokalu = \"3A\"\n"
                "    Miejscowosc = \"Warszawa\"\n"
                "    KodPocztowy = \"00-850\"\n");
}

// Variant 1 types the address as the Polish address of the "etd" namespace: prefixed names,
// "etd:Poczta" at the end.
TEST(SubjectSection, KpirLayoutOfVariant1IsThePolishAddressType) {
  Address a;
  // Outer blanks go, the inner one stays: " Warszawa 1 " is written as "Warszawa 1".
  a.poczta = u" Warszawa 1 ";
  SectionDocument doc(1);
  EXPECT_EQ(Tree(Written(doc, Subject(a, 1, u"JPK_PKPIR"))),
            std::string(kIdentification) +
                "  AdresPodmiotu\n"
                "    etd:KodKraju = \"PL\"\n"
                "    etd:Wojewodztwo = \"mazowieckie\"\n"
                "    etd:Powiat = \"warszawski\"\n"
                "    etd:Gmina = \"Warszawa\"\n"
                "    etd:Ulica = \"Prosta\"\n"
                "    etd:NrDomu = \"12\"\n"
                "    etd:NrLokalu = \"3A\"\n"
                "    etd:Miejscowosc = \"Warszawa\"\n"
                "    etd:KodPocztowy = \"00-850\"\n"
                "    etd:Poczta = \"Warszawa 1\"\n");
}

// Blank means empty or made of spaces; both forms appear in the input and give the same result. In
// the plain layout the REGON, street, flat and postal code disappear when blank, while the other
// address elements stay as empty elements.
TEST(SubjectSection, OptionalElementsAreLeftOutWhenBlankOthersWrittenEmpty) {
  Address a;
  a.regon = u"   ";
  a.ulica = u" ";
  a.nrLokalu = u"";
  a.kod = u"";
  a.kodKraju = a.wojewodztwo = a.powiat = a.gmina = a.nrDomu = a.miejscowosc = u" ";
  a.poczta = u"";
  {
    SectionDocument doc(2);
    EXPECT_EQ(Tree(Written(doc, Subject(a, 2, u"JPK_PKPIR"))),
              "Podmiot1\n"
              "  IdentyfikatorPodmiotu\n"
              "    etd:NIP = \"5261040828\"\n"
              "    etd:PelnaNazwa = \"Firma Handlowa Sp. z o.o.\"\n"
              "  AdresPodmiotu\n"
              "    KodKraju\n"
              "    Wojewodztwo\n"
              "    Powiat\n"
              "    Gmina\n"
              "    NrDomu\n"
              "    Miejscowosc\n");
  }
  {
    // The Polish address type: street and flat optional; postal code and post office always.
    SectionDocument doc(1);
    // Comparing names in document order checks presence and sequence, which is what differs here:
    // etd:KodPocztowy is present although the code is empty.
    EXPECT_EQ(ChildNames(Written(doc, Subject(a, 1, u"JPK_PKPIR")).child("AdresPodmiotu")),
              "etd:KodKraju etd:Wojewodztwo etd:Powiat etd:Gmina etd:NrDomu etd:Miejscowosc "
              "etd:KodPocztowy etd:Poczta");
  }
}

// The dash is inserted when the country equals PL in any letter case and the trimmed code is
// exactly five digits. So " 12345 " becomes "12-345", but "12 345" keeps its inner blank and
// stands as it is.
TEST(SubjectSection, PostalCodeRule) {
  struct Case {
    std::u16string country, code;
    std::string written;  // empty: no "KodPocztowy"
  };
  const Case cases[] = {
      {u"PL", u"12345", "12-345"},
      {u"pl", u"12345", "12-345"},
      {u"pL", u"12345", "12-345"},
      {u"PL ", u"12345", "12345"},  // the country code is not trimmed
      {u"DE", u"12345", "12345"},
      {u"", u"12345", "12345"},
      {u"PL", u" 12345 ", "12-345"},
      {u"PL", u"12-345", "12-345"},  // already formatted: kept whole
      // Only five digits are reformatted: any other text stands, for the schema to judge.
      {u"pl", u"12-3", "12-3"},
      {u"PL", u"123", "123"},
      {u"PL", u"900012", "900012"},
      {u"PL", u"1234567", "1234567"},
      {u"PL", u"12 345", "12 345"},
      {u"PL", u"1234A", "1234A"},
      {u"PL", u"", ""},
      {u"DE", u"", ""},
  };
  // All cases go into one document. Each Zapisz2XML call leaves the writer at the level where it
  // started, so the sections become siblings.
  SectionDocument doc(2);
  for (const Case& c : cases) {
    Address a;
    a.kodKraju = c.country;
    a.kod = c.code;
    EXPECT_TRUE(Subject(a, 2, u"JPK_PKPIR").Zapisz2XML(doc.writer()));
  }
  pugi::xml_node subject = doc.Save().child("Podmiot1");
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.country + u"/" + c.code));
    // Stops the test if fewer sections were written than there are cases; the checks below would
    // otherwise run on a null node.
    ASSERT_TRUE(subject);
    const pugi::xml_node address = subject.child("AdresPodmiotu");
    // text().get() gives "" for a missing element as well as for an empty one, so the next check
    // is needed to prove that the element itself is absent.
    EXPECT_EQ(address.child("KodPocztowy").text().get(), c.written);
    EXPECT_EQ(bool(address.child("KodPocztowy")), !c.written.empty());
    // The country is written trimmed even though the rule compares it untrimmed: "PL " comes out
    // as "PL" while its code stays "12345". Letter case is kept, so "pl" stays "pl".
    EXPECT_EQ(address.child("KodKraju").text().get(), Utf16ToUtf8(Obetnij(c.country)));
    subject = subject.next_sibling("Podmiot1");
  }
}

// The form code is matched with its letter case: "jpk_pkpir" falls into the general layout, which
// adds AdresPodmiotu2. JPK_PKPIR has the prefixed address at variant 1 alone, JPK_FA has it at 0
// and 2 but not at 3, and JPK_VAT puts NIP and PelnaNazwa directly under Podmiot1 from variant 3
// up to the top of the range, 255.
TEST(SubjectSection, LayoutByFormCodeAndVariant) {
  const std::string identification = "IdentyfikatorPodmiotu AdresPodmiotu";
  const std::string kpir =
      "KodKraju Wojewodztwo Powiat Gmina Ulica NrDomu NrLokalu Miejscowosc KodPocztowy";
  const std::string polish =
      "etd:KodKraju etd:Wojewodztwo etd:Powiat etd:Gmina etd:Ulica etd:NrDomu etd:NrLokalu "
      "etd:Miejscowosc etd:KodPocztowy etd:Poczta";
  struct Case {
    std::u16string code;
    std::uint8_t warForm;
    std::string children, address;
  };
  const Case cases[] = {
      {u"JPK_PKPIR", 1, identification, polish},
      {u"JPK_PKPIR", 2, identification, kpir},
      {u"JPK_PKPIR", 0, identification, kpir},
      {u"JPK_PKPIR", 3, identification, kpir},
      {u"", 2, identification + " AdresPodmiotu2", kpir},
      {u"jpk_pkpir", 1, identification + " AdresPodmiotu2", kpir},
      {u"JPK_VAT", 2, identification + " AdresPodmiotu2", kpir},
      {u"JPK_VAT", 3, "NIP PelnaNazwa AdresPodmiotu AdresPodmiotu2", kpir},
      {u"JPK_VAT", 255, "NIP PelnaNazwa AdresPodmiotu AdresPodmiotu2", kpir},
      {u"JPK_FA", 0, identification, polish},
      {u"JPK_FA", 2, identification, polish},
      {u"JPK_FA", 3, identification + " AdresPodmiotu2", kpir},
  };
  // The document is of variant 2 for every case, yet the JPK_PKPIR case with 1 still yields the
  // prefixed address: the layout follows the subject's own warForm.
  SectionDocument doc(2);
  for (const Case& c : cases) {
    EXPECT_TRUE(Subject(Address(), c.warForm, c.code).Zapisz2XML(doc.writer()));
  }
  pugi::xml_node subject = doc.Save().child("Podmiot1");
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.code) + " " + std::to_string(c.warForm));
    ASSERT_TRUE(subject);
    EXPECT_EQ(ChildNames(subject), c.children);
    EXPECT_EQ(ChildNames(subject.child("AdresPodmiotu")), c.address);
    // Whether AdresPodmiotu2 belongs here was already settled by the child list above. Its content
    // is the fixed "Brak" pair, whatever the subject's address holds.
    if (subject.child("AdresPodmiotu2")) {
      EXPECT_EQ(Tree(subject.child("AdresPodmiotu2")),
                "AdresPodmiotu2\n"
                "  KodKraju = \"Brak\"\n"
                "  Miejscowosc = \"Brak\"\n");
    }
    subject = subject.next_sibling("Podmiot1");
  }
}

TEST(SubjectSection, VatLayoutFromVariant3WithAndWithoutEmail) {
  SectionDocument doc(2);
  const TPodmiot1 withEmail(u"JPK_VAT", 3, u"526-104-08-28", u" Firma ", u" biuro@firma.pl ");
  // An e-mail of blanks counts as missing, so no Email element is written. The NIP without dashes
  // gives the same text as the dashed one above.
  const TPodmiot1 without(u"JPK_VAT", 3, u"5261040828", u"Firma", u"  ");
  EXPECT_TRUE(withEmail.Zapisz2XML(doc.writer()));
  EXPECT_TRUE(without.Zapisz2XML(doc.writer()));
  const pugi::xml_node first = doc.Save().child("Podmiot1");
  // The second constructor leaves every address value empty.
  const std::string address =
      "  AdresPodmiotu\n"
      "    KodKraju\n"
      "    Wojewodztwo\n"
      "    Powiat\n"
      "    Gmina\n"
      "    NrDomu\n"
      "    Miejscowosc\n"
      "  AdresPodmiotu2\n"
      "    KodKraju = \"Brak\"\n"
      "    Miejscowosc = \"Brak\"\n";
  EXPECT_EQ(Tree(first),
            "Podmiot1\n"
            "  NIP = \"5261040828\"\n"
            "  PelnaNazwa = \"Firma\"\n"
            "  Email = \"biuro@firma.pl\"\n" +
                address);
  EXPECT_EQ(Tree(first.next_sibling("Podmiot1")),
            "Podmiot1\n"
            "  NIP = \"5261040828\"\n"
            "  PelnaNazwa = \"Firma\"\n" +
                address);
}

// Each setter empties what only the other one fills.
TEST(SubjectSection, EachUstawEmptiesTheValuesOfTheOther) {
  SectionDocument doc(2);
  // Starts with a full address and a REGON, so that anything left over after the next Ustaw would
  // show in the first tree.
  TPodmiot1 subject = Subject(Address(), 2, u"JPK_PKPIR");
  EXPECT_TRUE(subject.Ustaw(u"JPK_FA", 2, u"5261040828", u"Firma", u"biuro@firma.pl"));
  // Zapisz2XML writes the values held at the moment of the call, so one object can supply two
  // different sections to the same document.
  EXPECT_TRUE(subject.Zapisz2XML(doc.writer()));
  // The address setter empties the form code and the e-mail, and takes the postal-code rule.
  const Address a;
  EXPECT_TRUE(subject.Ustaw(a.nip, a.nazwa, a.regon, a.kodKraju, a.wojewodztwo, a.powiat, a.gmina,
                            a.ulica, a.nrDomu, a.nrLokalu, a.miejscowosc, a.kod, a.poczta, 3));
  EXPECT_TRUE(subject.Zapisz2XML(doc.writer()));
  const pugi::xml_node first = doc.Save().child("Podmiot1");
  EXPECT_EQ(Tree(first),
            "Podmiot1\n"
            "  IdentyfikatorPodmiotu\n"
            "    etd:NIP = \"5261040828\"\n"
            "    etd:PelnaNazwa = \"Firma\"\n"
            "  AdresPodmiotu\n"
            "    etd:KodKraju\n"
            "    etd:Wojewodztwo\n"
            "    etd:Powiat\n"
            "    etd:Gmina\n"
            "    etd:NrDomu\n"
            "    etd:Miejscowosc\n"
            "    etd:KodPocztowy\n"
            "    etd:Poczta\n");
  const pugi::xml_node second = first.next_sibling("Podmiot1");
  // With the form code emptied, variant 3 takes the general layout: grouped identification, plain
  // address names and the second address.
  EXPECT_EQ(ChildNames(second), "IdentyfikatorPodmiotu AdresPodmiotu AdresPodmiotu2");
  EXPECT_STREQ(second.child("AdresPodmiotu").child("KodPocztowy").text().get(), "00-850");
}

// The name and the address are converted to the document's letters; the NIP, the REGON and the
// e-mail are not.
TEST(SubjectSection, NameAndAddressAreConvertedOtherValuesNot) {
  // In code page 852 the byte 0xA5 is "ą", while Windows-1250 reads the same byte as "Ą" (U+0104).
  // Conversion therefore turns U+0104 into U+0105, and a value that still shows U+0104 was not
  // converted.
  Address a;
  a.nazwa = u" Firma \u0104 ";
  a.regon = u"\u0104";
  a.ulica = a.nrLokalu = a.wojewodztwo = a.powiat = a.gmina = a.nrDomu = a.miejscowosc = a.poczta =
      u"\u0104";
  a.kodKraju = u"\u0104\u0104";
  // Not five digits, so the postal-code rule leaves it alone and just the letter conversion shows.
  a.kod = u"\u0104";
  const std::string converted = "\xC4\x85";    // ą
  const std::string unconverted = "\xC4\x84";  // Ą
  {
    SectionDocument doc(1);
    const pugi::xml_node subject = Written(doc, Subject(a, 1, u"JPK_PKPIR"));
    EXPECT_EQ(subject.child("IdentyfikatorPodmiotu").child("etd:PelnaNazwa").text().get(),
              "Firma " + converted);
    EXPECT_EQ(subject.child("IdentyfikatorPodmiotu").child("etd:REGON").text().get(), unconverted);
    for (pugi::xml_node value : subject.child("AdresPodmiotu").children()) {
      SCOPED_TRACE(value.name());
      // name() returns a character pointer; wrapping it in std::string makes the comparison one of
      // text, not of addresses. The country was given two letters, so it expects two converted
      // ones.
      const std::string expected =
          std::string(value.name()) == "etd:KodKraju" ? converted + converted : converted;
      EXPECT_EQ(value.text().get(), expected);
    }
  }
  {
    SectionDocument doc(2);
    TPodmiot1 vat(u"JPK_VAT", 3, u"\u0104 1", u"\u0104", u"\u0104@x.pl");
    // The second constructor takes no standard, so it has to be set before writing or the name
    // would not be converted as expected.
    vat.UstawStandard(2);
    const pugi::xml_node subject = Written(doc, vat);
    // The NIP loses its inner blank, "Ą 1" becoming "Ą1", but keeps the letter unconverted.
    EXPECT_EQ(subject.child("NIP").text().get(), unconverted + "1");
    EXPECT_EQ(subject.child("PelnaNazwa").text().get(), converted);
    EXPECT_EQ(subject.child("Email").text().get(), unconverted + "@x.pl");
  }
}

TEST(SubjectSection, WriterErrorsPassThrough) {
  Address a;
  a.gmina = u"War\u0001szawa";  // no XML 1.0 character
  SectionDocument doc(2);
  // The failure leaves Zapisz2XML as an exception, not as a false return value, so callers have to
  // handle both.
  EXPECT_THROW(Subject(a, 2, u"JPK_PKPIR").Zapisz2XML(doc.writer()), Error);
}

// A document of the header, the subject and filler ledger sections passes the official schema
// of its variant, with and without the optional address values.
TEST(SubjectSection, HeaderAndSubjectPassTheSchemaOfTheirVariant) {
  for (int variant : {1, 2}) {
    for (bool optionalValues : {true, false}) {
      SCOPED_TRACE(std::to_string(variant) + (optionalValues ? " full" : " minimal"));
      Address a;
      // Blanks out the values that both layouts may omit. The post office stays filled, because
      // variant 1 writes its element in any case.
      if (!optionalValues) a.ulica = a.nrLokalu = a.regon = u" ";
      SectionDocument doc(variant);
      TXML& xml = doc.writer();
      TNaglowek header(u"JPK_PKPIR", variant == 1 ? u"1" : u"2", u"1-0", 1, 44336.5, 44317, 44347,
                       u"PLN", u"1471");
      ASSERT_TRUE(header.Zapisz2XML(xml));
      ASSERT_TRUE(Subject(a, static_cast<std::uint8_t>(variant), u"JPK_PKPIR").Zapisz2XML(xml));
      // AddNode opens an element that receives the following AddField calls until ParentNode steps
      // back out. Without that step the next section would be nested inside this one.
      xml.AddNode(u"PKPIRInfo", u"");
      for (const char16_t* name : {u"P_1", u"P_2", u"P_3", u"P_4"})
        xml.AddField(name, u"0.00", u"");
      xml.ParentNode();
      xml.AddNode(u"PKPIRWiersz", u"typ^G");
      xml.AddField(u"K_1", u"1", u"");
      xml.AddField(u"K_2", u"2021-05-04", u"");
      for (const char16_t* name : {u"K_3", u"K_4", u"K_5", u"K_6"}) xml.AddField(name, u"x", u"");
      for (const char16_t* name :
           {u"K_7", u"K_8", u"K_9", u"K_10", u"K_11", u"K_12", u"K_13", u"K_14", u"K_15"}) {
        xml.AddField(name, u"1.50", u"");
      }
      xml.ParentNode();
      // The row count of 1 matches the single PKPIRWiersz written above.
      ASSERT_TRUE(
          TSumaCtrl(u"PKPIRCtrl", u"LiczbaWierszy", 1, u"SumaPrzychodow", 15000).Zapisz2XML(xml));
      // Has to come before the schema check, which works on the saved file and not on the writer.
      doc.Save();
      // An empty string means that the schema raised no complaint. On failure the whole file is
      // added to the message.
      EXPECT_EQ(testing_support::SchemaComplaints(doc.file()), "")
          << testing_support::ReadFile(doc.file());
    }
  }
}

}  // namespace
}  // namespace ledgerix
