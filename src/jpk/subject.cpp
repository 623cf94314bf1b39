#include "jpk/subject.h"

#include "jpk/formats.h"
#include "support/text.h"
#include "xml/document.h"

namespace ledgerix {

namespace {

// A name or address value in the standard as the document holds it: trimmed, in the
// document's letters.
bool Pole(TXML& Plik, std::u16string_view nazwa, const std::u16string& value,
          std::int32_t standard) {
  return Plik.AddField(nazwa, TekstXML(Obetnij(value), true, standard), u"");
}

// An element that is left out when its trimmed value is empty; true when left out.
bool PoleOpcjonalne(TXML& Plik, std::u16string_view nazwa, const std::u16string& value,
                    std::int32_t standard) {
  const std::u16string trimmed = Obetnij(value);
  return trimmed.empty() || Plik.AddField(nazwa, TekstXML(trimmed, true, standard), u"");
}

// The same for a value that is trimmed but keeps its letters.
bool PoleOpcjonalneBezKonwersji(TXML& Plik, std::u16string_view nazwa,
                                const std::u16string& value) {
  const std::u16string trimmed = Obetnij(value);
  return trimmed.empty() || Plik.AddField(nazwa, trimmed, u"");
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
                     std::u16string_view aPoczta, std::uint8_t aWarForm) {
  Ustaw(aNIP, aNazwa, aREGON, aKodKraju, aWojewodztwo, aPowiat, aGmina, aUlica, aNrDomu, aNrLokalu,
        aMiejscowosc, aKodPocztowy, aPoczta, aWarForm);
}

TPodmiot1::TPodmiot1(std::u16string_view aKodFormularza, std::uint8_t aWarForm,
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
                      std::u16string_view aPoczta, std::uint8_t aWarForm) {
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
  // A Polish postal code gets its "-" after the second digit; one already written that way is
  // kept, since inserting another would corrupt it ("12-345" would become "12--34").
  if (!KodPocztowy.empty() && JestPL(KodKraju) && Srodek(KodPocztowy, 3, 1) != u"-") {
    KodPocztowy = Lewa(KodPocztowy, 2) + u"-" + Srodek(KodPocztowy, 3, 3);
  }
  Poczta = aPoczta;
  WarForm = aWarForm;
  KodFormularza.clear();
  Email.clear();
  return true;
}

bool TPodmiot1::Ustaw(std::u16string_view aKodFormularza, std::uint8_t aWarForm,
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
  if (!Plik.AddNode(u"Podmiot1", u"")) return false;

  const std::int32_t standard = Standard.value_or(ParamStandard);
  bool ok;
  if (KodFormularza == u"JPK_VAT" && WarForm >= 3) {
    ok = Plik.AddField(u"NIP", NIPJPK(NIP), u"");
    if (ok) ok = Pole(Plik, u"PelnaNazwa", Nazwa, standard);
    if (ok) ok = PoleOpcjonalneBezKonwersji(Plik, u"Email", Email);
  } else {
    ok = Plik.AddNode(u"IdentyfikatorPodmiotu", u"");
    if (ok) ok = Plik.AddField(u"etd:NIP", NIPJPK(NIP), u"");
    if (ok) ok = Pole(Plik, u"etd:PelnaNazwa", Nazwa, standard);
    if (ok) ok = PoleOpcjonalneBezKonwersji(Plik, u"etd:REGON", REGON);
    if (ok) Plik.ParentNode();
  }

  if (ok) {
    // Variant 1 of JPK_PKPIR types the address as the Polish address of the "etd" namespace,
    // like JPK_FA before variant 3; variant 2 has an address type of its own, unprefixed.
    if ((KodFormularza == u"JPK_FA" && WarForm < 3) ||
        (KodFormularza == u"JPK_PKPIR" && WarForm == 1)) {
      ok = AdresPolski(Plik, standard);
    } else {
      ok = AdresJPK(Plik, standard);
      if (ok && KodFormularza != u"JPK_PKPIR") {
        ok = Plik.AddNode(u"AdresPodmiotu2", u"");
        if (ok) ok = Plik.AddField(u"KodKraju", u"Brak", u"");
        if (ok) ok = Plik.AddField(u"Miejscowosc", u"Brak", u"");
        if (ok) Plik.ParentNode();
      }
    }
  }

  if (ok) Plik.ParentNode();
  return ok;
}

// The street and the flat number are optional and may not be empty in this type, so both are
// left out when blank; the postal code and the post office are always written.
bool TPodmiot1::AdresPolski(TXML& Plik, std::int32_t standard) const {
  bool ok = Plik.AddNode(u"AdresPodmiotu", u"");
  if (ok) ok = Pole(Plik, u"etd:KodKraju", KodKraju, standard);
  if (ok) ok = Pole(Plik, u"etd:Wojewodztwo", Wojewodztwo, standard);
  if (ok) ok = Pole(Plik, u"etd:Powiat", Powiat, standard);
  if (ok) ok = Pole(Plik, u"etd:Gmina", Gmina, standard);
  if (ok) ok = PoleOpcjonalne(Plik, u"etd:Ulica", Ulica, standard);
  if (ok) ok = Pole(Plik, u"etd:NrDomu", NrDomu, standard);
  if (ok) ok = PoleOpcjonalne(Plik, u"etd:NrLokalu", NrLokalu, standard);
  if (ok) ok = Pole(Plik, u"etd:Miejscowosc", Miejscowosc, standard);
  if (ok) ok = Pole(Plik, u"etd:KodPocztowy", KodPocztowy, standard);
  if (ok) ok = Pole(Plik, u"etd:Poczta", Poczta, standard);
  if (ok) Plik.ParentNode();
  return ok;
}

// The unprefixed address; the post office is not part of it.
bool TPodmiot1::AdresJPK(TXML& Plik, std::int32_t standard) const {
  bool ok = Plik.AddNode(u"AdresPodmiotu", u"");
  if (ok) ok = Pole(Plik, u"KodKraju", KodKraju, standard);
  if (ok) ok = Pole(Plik, u"Wojewodztwo", Wojewodztwo, standard);
  if (ok) ok = Pole(Plik, u"Powiat", Powiat, standard);
  if (ok) ok = Pole(Plik, u"Gmina", Gmina, standard);
  if (ok) ok = PoleOpcjonalne(Plik, u"Ulica", Ulica, standard);
  if (ok) ok = Pole(Plik, u"NrDomu", NrDomu, standard);
  if (ok) ok = PoleOpcjonalne(Plik, u"NrLokalu", NrLokalu, standard);
  if (ok) ok = Pole(Plik, u"Miejscowosc", Miejscowosc, standard);
  if (ok) ok = PoleOpcjonalne(Plik, u"KodPocztowy", KodPocztowy, standard);
  if (ok) Plik.ParentNode();
  return ok;
}

}  // namespace ledgerix
