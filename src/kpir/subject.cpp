#include "kpir/subject.h"

#include <algorithm>
#include <span>

#include "jpk/formats.h"
#include "support/text.h"
#include "xml/document.h"

namespace ledgerix {

namespace {

// A name or address value in the standard as the document holds it: trimmed, in the
// document's letters. An optional value is left out when it trims to nothing.
void Pole(TXML& Plik, std::u16string_view nazwa, const std::u16string& value, std::int32_t standard,
          bool opcjonalne = false) {
  const std::u16string trimmed = Obetnij(value);
  if (opcjonalne && trimmed.empty()) return;
  Plik.AddField(nazwa, TekstXML(trimmed, true, standard), u"");
}

// An optional value that is trimmed but keeps its letters.
void PoleOpcjonalneBezKonwersji(TXML& Plik, std::u16string_view nazwa,
                                const std::u16string& value) {
  const std::u16string trimmed = Obetnij(value);
  if (!trimmed.empty()) Plik.AddField(nazwa, trimmed, u"");
}

// One element of an address layout: its name, the value it is written from, and whether it is
// left out when blank.
struct PoleAdresu {
  std::u16string_view nazwa;
  const std::u16string* wartosc;
  bool opcjonalne;
};

bool PiecCyfr(const std::u16string& tekst) {
  return tekst.size() == 5 &&
         std::all_of(tekst.begin(), tekst.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

bool JestPL(const std::u16string& kodKraju) {
  return kodKraju.size() == 2 && (kodKraju[0] == u'P' || kodKraju[0] == u'p') &&
         (kodKraju[1] == u'L' || kodKraju[1] == u'l');
}

}  // namespace

TPodmiot1::TPodmiot1(std::u16string_view aNIP, std::u16string_view aNazwa,
                     std::u16string_view aREGON, std::u16string_view aKodKraju,
                     std::u16string_view aWojewodztwo, std::u16string_view aPowiat,
                     std::u16string_view aGmina, std::u16string_view aUlica,
                     std::u16string_view aNrDomu, std::u16string_view aNrLokalu,
                     std::u16string_view aMiejscowosc, std::u16string_view aKodPocztowy,
                     std::u16string_view aPoczta, std::int32_t aWarForm) {
  Ustaw(aNIP, aNazwa, aREGON, aKodKraju, aWojewodztwo, aPowiat, aGmina, aUlica, aNrDomu, aNrLokalu,
        aMiejscowosc, aKodPocztowy, aPoczta, aWarForm);
}

TPodmiot1::TPodmiot1(std::u16string_view aKodFormularza, std::int32_t aWarForm,
                     std::u16string_view aNIP, std::u16string_view aNazwa,
                     std::u16string_view aEmail) {
  Ustaw(aKodFormularza, aWarForm, aNIP, aNazwa, aEmail);
}

bool TPodmiot1::Ustaw(std::u16string_view aNIP, std::u16string_view aNazwa,
                      std::u16string_view aREGON, std::u16string_view aKodKraju,
                      std::u16string_view aWojewodztwo, std::u16string_view aPowiat,
                      std::u16string_view aGmina, std::u16string_view aUlica,
                      std::u16string_view aNrDomu, std::u16string_view aNrLokalu,
                      std::u16string_view aMiejscowosc, std::u16string_view aKodPocztowy,
                      std::u16string_view aPoczta, std::int32_t aWarForm) {
  NIP = aNIP;
  Nazwa = aNazwa;
  REGON = aREGON;
  KodKraju = aKodKraju;
  Wojewodztwo = aWojewodztwo;
  Powiat = aPowiat;
  Gmina = aGmina;
  Ulica = aUlica;
  NrDomu = aNrDomu;
  NrLokalu = aNrLokalu;
  Miejscowosc = aMiejscowosc;
  KodPocztowy = aKodPocztowy;
  // A Polish postal code of five digits gets its "-" after the second. Any other text is kept
  // as it stands for the schema check to judge: cutting it to that shape would drop or change
  // characters ("900012" would become "90-001", "12-345" "12--34").
  if (const std::u16string kod = Obetnij(KodPocztowy); JestPL(KodKraju) && PiecCyfr(kod)) {
    KodPocztowy = Lewa(kod, 2) + u"-" + Srodek(kod, 3, 3);
  }
  Poczta = aPoczta;
  WarForm = aWarForm;
  KodFormularza.clear();
  Email.clear();
  return true;
}

bool TPodmiot1::Ustaw(std::u16string_view aKodFormularza, std::int32_t aWarForm,
                      std::u16string_view aNIP, std::u16string_view aNazwa,
                      std::u16string_view aEmail) {
  KodFormularza = aKodFormularza;
  WarForm = aWarForm;
  NIP = aNIP;
  Nazwa = aNazwa;
  Email = aEmail;
  for (std::u16string* value : {&REGON, &KodKraju, &Wojewodztwo, &Powiat, &Gmina, &Ulica, &NrDomu,
                                &NrLokalu, &Miejscowosc, &KodPocztowy, &Poczta}) {
    value->clear();
  }
  return true;
}

void TPodmiot1::UstawKodForm(std::u16string_view aKodFormularza) {
  KodFormularza = aKodFormularza;
}

void TPodmiot1::UstawStandard(std::int32_t aStandard) {
  Standard = aStandard;
}

bool TPodmiot1::Zapisz2XML(TXML& Plik) const {
  Plik.AddNode(u"Podmiot1", u"");

  const std::int32_t standard = Standard;
  if (KodFormularza == u"JPK_VAT" && WarForm >= 3) {
    Plik.AddField(u"NIP", NIPJPK(NIP), u"");
    Pole(Plik, u"PelnaNazwa", Nazwa, standard);
    PoleOpcjonalneBezKonwersji(Plik, u"Email", Email);
  } else {
    Plik.AddNode(u"IdentyfikatorPodmiotu", u"");
    Plik.AddField(u"etd:NIP", NIPJPK(NIP), u"");
    Pole(Plik, u"etd:PelnaNazwa", Nazwa, standard);
    PoleOpcjonalneBezKonwersji(Plik, u"etd:REGON", REGON);
    Plik.ParentNode();
  }

  // Variant 1 of JPK_PKPIR types the address as the Polish address of the "etd" namespace,
  // like JPK_FA before variant 3; variant 2 has an address type of its own, unprefixed.
  const bool polski = (KodFormularza == u"JPK_FA" && WarForm < 3) ||
                      (KodFormularza == u"JPK_PKPIR" && WarForm == 1);
  Adres(Plik, polski, standard);
  if (!polski && KodFormularza != u"JPK_PKPIR") {
    Plik.AddNode(u"AdresPodmiotu2", u"");
    Plik.AddField(u"KodKraju", u"Brak", u"");
    Plik.AddField(u"Miejscowosc", u"Brak", u"");
    Plik.ParentNode();
  }

  Plik.ParentNode();
  return true;
}

void TPodmiot1::Adres(TXML& Plik, bool polski, std::int32_t standard) const {
  // The Polish address type: the street and the flat number are optional and may not be empty,
  // so both are left out when blank; the postal code and the post office are always written.
  const PoleAdresu kPolski[] = {
      {u"etd:KodKraju", &KodKraju, false},
      {u"etd:Wojewodztwo", &Wojewodztwo, false},
      {u"etd:Powiat", &Powiat, false},
      {u"etd:Gmina", &Gmina, false},
      {u"etd:Ulica", &Ulica, true},
      {u"etd:NrDomu", &NrDomu, false},
      {u"etd:NrLokalu", &NrLokalu, true},
      {u"etd:Miejscowosc", &Miejscowosc, false},
      {u"etd:KodPocztowy", &KodPocztowy, false},
      {u"etd:Poczta", &Poczta, false},
  };
  // The unprefixed address: the postal code is optional too, and the post office is no part of
  // it.
  const PoleAdresu kJPK[] = {
      {u"KodKraju", &KodKraju, false},
      {u"Wojewodztwo", &Wojewodztwo, false},
      {u"Powiat", &Powiat, false},
      {u"Gmina", &Gmina, false},
      {u"Ulica", &Ulica, true},
      {u"NrDomu", &NrDomu, false},
      {u"NrLokalu", &NrLokalu, true},
      {u"Miejscowosc", &Miejscowosc, false},
      {u"KodPocztowy", &KodPocztowy, true},
  };
  Plik.AddNode(u"AdresPodmiotu", u"");
  for (const PoleAdresu& pole :
       polski ? std::span<const PoleAdresu>(kPolski) : std::span<const PoleAdresu>(kJPK)) {
    Pole(Plik, pole.nazwa, *pole.wartosc, standard, pole.opcjonalne);
  }
  Plik.ParentNode();
}

}  // namespace ledgerix
