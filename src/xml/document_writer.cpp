#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "platform/codepage.h"
#include "platform/files.h"
#include "support/error.h"
#include "support/unicode.h"
#include "xml/document.h"
#include "xml/reader_state.h"

namespace ledgerix {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::u16string_view kXmlNamespace = u"http://www.w3.org/XML/1998/namespace";
constexpr std::size_t kNone = std::u16string_view::npos;

// The code point at i, moving i past it; an unpaired surrogate comes back as itself.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
  char32_t c = text[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
    c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  return c;
}

// The characters an XML 1.0 document can carry.
bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsNameStartChar(char32_t c) {  // without the colon, which only separates a prefix
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
  return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// A name without a colon.
bool IsNCName(std::u16string_view name) {
  if (name.empty()) return false;
  std::size_t i = 0;
  if (!IsNameStartChar(NextCodePoint(name, i))) return false;
  while (i < name.size()) {
    if (!IsNameChar(NextCodePoint(name, i))) return false;
  }
  return true;
}

// A name with at most one prefix: "local" or "prefix:local". Gives the prefix (empty when none).
bool IsQName(std::u16string_view name, std::u16string_view& prefix) {
  const std::size_t colon = name.find(u':');
  if (colon == kNone) {
    prefix = {};
    return IsNCName(name);
  }
  prefix = name.substr(0, colon);
  return IsNCName(prefix) && IsNCName(name.substr(colon + 1));
}

struct Item {
  std::u16string_view name;
  std::u16string_view value;
  bool separated;  // the item holds "^"
};

// Calls visit for every non-empty item of an attribute list, in order; stops when it returns
// false.
template <class Visit>
void ForEachItem(std::u16string_view list, Visit visit) {
  std::size_t from = 0;
  while (from < list.size()) {
    std::size_t bar = list.find(u'|', from);
    if (bar == kNone) bar = list.size();
    const std::u16string_view item = list.substr(from, bar - from);
    from = bar + 1;
    if (item.empty()) continue;
    const std::size_t caret = item.find(u'^');
    const Item parsed = caret == kNone ? Item{item, {}, false}
                                       : Item{item.substr(0, caret), item.substr(caret + 1), true};
    if (!visit(parsed)) return;
  }
}

constexpr std::u16string_view kXmlnsColon = u"xmlns:";

bool IsPrefixDeclaration(std::u16string_view name) {
  return name.starts_with(kXmlnsColon);
}

// Whether the attribute list itself declares the prefix.
bool ListDeclares(std::u16string_view list, std::u16string_view prefix) {
  bool found = false;
  ForEachItem(list, [&](const Item& item) {
    found = IsPrefixDeclaration(item.name) && item.name.substr(kXmlnsColon.size()) == prefix;
    return !found;
  });
  return found;
}

// The value the list finally gives the attribute: that of its last item of the name.
std::u16string_view FinalValue(std::u16string_view list, std::u16string_view name) {
  std::u16string_view value;
  ForEachItem(list, [&](const Item& item) {
    if (item.name == name) value = item.value;
    return true;
  });
  return value;
}

// Whether an item before the one at `before` (a position in the list) has the same name.
bool NamedEarlier(std::u16string_view list, std::u16string_view name, const char16_t* before) {
  bool found = false;
  ForEachItem(list, [&](const Item& item) {
    if (item.name.data() >= before) return false;
    found = item.name == name;
    return !found;
  });
  return found;
}

std::u16string Hex(char32_t c) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string digits;
  for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) {
    digits.push_back(kDigits[(c >> shift) & 0xF]);
  }
  return u"U+" + digits;
}

std::u16string Quoted(std::u16string_view text) {
  std::u16string quoted;
  quoted.reserve(text.size() + 2);
  quoted.push_back(u'"');
  quoted.append(text);
  quoted.push_back(u'"');
  return quoted;
}

void AppendCodePoint(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Appends a text or attribute value as UTF-8 with the markup characters escaped. Line ends and
// tabs that a parser would normalise away are written as character references, so they read
// back as written. Returns kNone, or the position of a character XML cannot carry (the text
// written so far then stays in out).
std::size_t AppendEscaped(std::string& out, std::u16string_view text, bool attribute) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t u = text[i];
    if (u >= 0x80) {
      const std::size_t at = i;
      const char32_t c = NextCodePoint(text, i);
      if (!IsXmlChar(c)) return at;
      AppendCodePoint(out, c);
      continue;
    }
    switch (u) {
      case u'&':
        out += "&amp;";
        break;
      case u'<':
        out += "&lt;";
        break;
      case u'>':
        out += attribute ? ">" : "&gt;";
        break;
      case u'"':
        out += attribute ? "&quot;" : "\"";
        break;
      case u'\r':
        out += "&#13;";
        break;
      case u'\n':
        out += attribute ? "&#10;" : "\n";
        break;
      case u'\t':
        out += attribute ? "&#9;" : "\t";
        break;
      default:
        if (u < 0x20) return i;
        out.push_back(static_cast<char>(u));
    }
    ++i;
  }
  return kNone;
}

}  // namespace

TXML::TXML(std::u16string_view APlik, std::u16string_view ASciezka, std::u16string_view AWersja,
           std::u16string_view AStronaKodowa, std::u16string_view aPlikRap)
    : Plik(APlik), Sciezka(ASciezka), PlikRap(aPlikRap) {
  const char16_t separator = platform::PathSeparator();
  if (!Sciezka.empty() && Sciezka.back() != separator) Sciezka.push_back(separator);

  // The declaration's version: "1." and digits.
  const std::u16string_view version = AWersja.empty() ? u"1.0" : AWersja;
  bool versionOk = version.size() > 2 && version.starts_with(u"1.");
  for (std::size_t i = 2; versionOk && i < version.size(); ++i) {
    versionOk = version[i] >= u'0' && version[i] <= u'9';
  }
  if (!versionOk) throw Error(u"Unsupported XML version " + Quoted(version));
  wersja_ = Utf16ToUtf8(version);

  Kodowanie = AStronaKodowa.empty() ? u"UTF-8" : std::u16string(AStronaKodowa);
  bool utf8 = Kodowanie.size() == 5 && Kodowanie[3] == u'-' && Kodowanie[4] == u'8';
  for (std::size_t i = 0; utf8 && i < 3; ++i) utf8 = (Kodowanie[i] | 0x20) == u"utf"[i];
  if (!utf8) throw Error(u"Unsupported document encoding " + Quoted(Kodowanie));

  out_.reserve(1024);
}

TXML::~TXML() = default;

void TXML::Fail(const std::u16string& message) {
  throw Error(message);
}

template <class Step>
void TXML::Guarded(Step step) {
  if (tryb_ == Tryb::Odczyt) throw Error(u"A loaded document cannot be written");
  if (saved_) throw Error(u"The document has been saved already: " + Sciezka + Plik);
  if (failure_) throw Error(u"The document is incomplete after an earlier error: " + *failure_);
  try {
    step();
  } catch (const Error& e) {
    failure_ = e.message();
    throw;
  } catch (const std::exception& e) {
    failure_ = Utf8ToUtf16(e.what());
    throw;
  }
}

void TXML::BeginWrite() {
  tryb_ = Tryb::Zapis;
  out_.clear();
  if (nameEnds_.empty() && rootDone_) {
    Fail(u"A document has one root element; cannot add another after " + Sciezka + Plik);
  }
  if (startTagOpen_) {
    out_ += '>';
    out_ += kLineEnd;
  }
  out_.append(2 * nameEnds_.size(), ' ');
}

// Writes "<name attributes" to out_ after checking every name of the element.
void TXML::OpenTag(std::u16string_view nazwa, std::u16string_view atrybuty) {
  std::u16string_view prefix;
  if (!IsQName(nazwa, prefix)) Fail(u"Invalid element name " + Quoted(nazwa));

  auto declared = [&](std::u16string_view p) {
    if (p == u"xml" || ListDeclares(atrybuty, p)) return true;
    for (const Declared& d : prefixes_) {
      if (std::u16string_view(prefixText_).substr(d.begin, d.end - d.begin) == p) return true;
    }
    return false;
  };

  ForEachItem(atrybuty, [&](const Item& item) {
    std::u16string_view attrPrefix;
    auto where = [&] { return u" of element " + Quoted(nazwa); };
    if (!item.separated) Fail(u"Attribute item " + Quoted(item.name) + where() + u" lacks \"^\"");
    if (!IsQName(item.name, attrPrefix)) {
      Fail(u"Invalid attribute name " + Quoted(item.name) + where());
    }
    if (attrPrefix == u"xmlns") {
      const std::u16string_view declaredPrefix = item.name.substr(kXmlnsColon.size());
      const std::u16string_view uri = FinalValue(atrybuty, item.name);
      if (declaredPrefix == u"xmlns" || (declaredPrefix == u"xml") != (uri == kXmlNamespace) ||
          uri.empty()) {
        Fail(u"Invalid namespace declaration " + Quoted(item.name) + where());
      }
    } else if (!attrPrefix.empty() && !declared(attrPrefix)) {
      Fail(u"Undeclared namespace prefix in attribute " + Quoted(item.name) + where());
    }
    return true;
  });
  if (prefix == u"xmlns" || (!prefix.empty() && !declared(prefix))) {
    Fail(u"Undeclared namespace prefix in element name " + Quoted(nazwa));
  }

  out_ += '<';
  AppendUtf8(out_, nazwa);
  ForEachItem(atrybuty, [&](const Item& item) {
    if (NamedEarlier(atrybuty, item.name, item.name.data())) return true;
    const std::u16string_view value = FinalValue(atrybuty, item.name);
    // An empty default namespace declaration would take the element out of the namespace of
    // its ancestors; the element stays in it.
    if (item.name == u"xmlns" && value.empty()) return true;
    out_ += ' ';
    AppendUtf8(out_, item.name);
    out_ += "=\"";
    const std::size_t bad = AppendEscaped(out_, value, true);
    if (bad != kNone) {
      std::size_t at = bad;
      Fail(u"Character " + Hex(NextCodePoint(value, at)) +
           u" cannot be written to an XML document: attribute " + Quoted(item.name) +
           u" of element " + Quoted(nazwa));
    }
    out_ += '"';
    return true;
  });
}

void TXML::Emit() {
  if (!file_) {
    file_ = std::make_unique<platform::AtomicFile>(Sciezka + Plik);
    std::string declaration = "<?xml version=\"" + wersja_ + "\" encoding=\"";
    AppendUtf8(declaration, Kodowanie);
    declaration += "\"?>";
    declaration += kLineEnd;
    file_->Write(declaration);
    if (kopia_) kopia_->Write(declaration);
  }
  file_->Write(out_);
  if (kopia_) kopia_->Write(out_);
}

bool TXML::AddNode(std::u16string_view Nazwa, std::u16string_view Atrybuty) {
  Guarded([&] {
    BeginWrite();
    OpenTag(Nazwa, Atrybuty);
    Emit();
    AppendUtf8(names_, Nazwa);
    nameEnds_.push_back(names_.size());
    ForEachItem(Atrybuty, [&](const Item& item) {
      if (IsPrefixDeclaration(item.name)) {
        const std::size_t begin = prefixText_.size();
        prefixText_ += item.name.substr(kXmlnsColon.size());
        prefixes_.push_back({begin, prefixText_.size(), nameEnds_.size()});
      }
      return true;
    });
    startTagOpen_ = true;
    rootDone_ = true;
  });
  return true;
}

bool TXML::AddField(std::u16string_view Nazwa, std::u16string_view Wartosc,
                    std::u16string_view Atrybuty) {
  Guarded([&] {
    BeginWrite();
    OpenTag(Nazwa, Atrybuty);
    if (Wartosc.empty()) {
      out_ += "/>";
    } else {
      out_ += '>';
      const std::size_t bad = AppendEscaped(out_, Wartosc, false);
      if (bad != kNone) {
        std::size_t at = bad;
        Fail(u"Character " + Hex(NextCodePoint(Wartosc, at)) +
             u" cannot be written to an XML document: element " + Quoted(Nazwa));
      }
      out_ += "</";
      AppendUtf8(out_, Nazwa);
      out_ += '>';
    }
    out_ += kLineEnd;
    Emit();
    startTagOpen_ = false;
    rootDone_ = true;
  });
  return true;
}

void TXML::CloseCurrent() {
  const std::size_t depth = nameEnds_.size() - 1;
  const std::size_t nameBegin = depth == 0 ? 0 : nameEnds_[depth - 1];
  out_.clear();
  if (startTagOpen_) {
    out_ += "/>";
  } else {
    out_.append(2 * depth, ' ');
    out_ += "</";
    out_.append(names_, nameBegin, nameEnds_[depth] - nameBegin);
    out_ += '>';
  }
  out_ += kLineEnd;
  Emit();
  startTagOpen_ = false;
  names_.resize(nameBegin);
  nameEnds_.pop_back();
  while (!prefixes_.empty() && prefixes_.back().depth > nameEnds_.size()) {
    prefixText_.resize(prefixes_.back().begin);
    prefixes_.pop_back();
  }
}

bool TXML::ParentNode() {
  if (tryb_ != Tryb::Zapis) {
    PopReader();
    return true;
  }
  if (nameEnds_.empty()) throw Error(u"No element is open in " + Sciezka + Plik);
  Guarded([&] { CloseCurrent(); });
  return true;
}

bool TXML::Zapisz() {
  if (tryb_ == Tryb::Odczyt)
    throw Error(u"A loaded document is not saved again: " + Sciezka + Plik);
  if (!rootDone_ && !saved_ && !failure_) {
    throw Error(u"The document has no root element: " + Sciezka + Plik);
  }
  Guarded([&] {
    while (!nameEnds_.empty()) CloseCurrent();
    if (!kolejnaNazwa_) {
      file_->CommitAs(Sciezka + Plik);
    } else {
      // A taken name belongs to a file that appeared after the name was chosen; never replace it.
      constexpr int kProby = 1000;
      for (int proba = 1; !file_->CommitNew(Sciezka + Plik); ++proba) {
        if (proba == kProby) throw Error(u"No free name for the document: " + Sciezka + Plik);
        Plik = kolejnaNazwa_();
      }
    }
    file_.reset();
    saved_ = true;
  });
  const std::u16string path = Sciezka + Plik;
  if (!platform::FileExists(path)) return false;
  std::string report = platform::EncodeCodePage(platform::kAnsiCodePage, path);
  report += kLineEnd;
  try {
    platform::WriteFileAtomically(PlikRap, report);
  } catch (...) {
    if (kolejnaNazwa_) platform::RemoveFile(path);
    throw;
  }
  return true;
}

void TXML::UstawKolejnaNazwe(std::function<std::u16string()> kolejnaNazwa) {
  kolejnaNazwa_ = std::move(kolejnaNazwa);
}

void TXML::UstawKopie(DocumentSink* kopia) {
  if (file_)
    throw Error(u"The copy of a document is set before its first write: " + Sciezka + Plik);
  kopia_ = kopia;
}

void TXML::UstawNazwe(std::u16string_view aPlik) {
  Plik = aPlik;
}

}  // namespace ledgerix
