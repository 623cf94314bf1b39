#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/unicode.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "xml/document.h"
#include "xml/reader_state.h"

namespace ledgerix {

namespace {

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

// Calls set(name, value) for every attribute the list gives, in order: once per name, with the
// value of its last item, and never for an empty default namespace declaration, which would
// take the element out of the namespace of its ancestors.
template <class Set>
void ForEachAttribute(std::u16string_view list, Set set) {
  ForEachItem(list, [&](const Item& item) {
    if (NamedEarlier(list, item.name, item.name.data())) return true;
    const std::u16string_view value = FinalValue(list, item.name);
    if (item.name != u"xmlns" || !value.empty()) set(item.name, value);
    return true;
  });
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

bool TXML::DeclaredByOpenElement(std::u16string_view prefix) const {
  if (tryb_ == Tryb::Odczyt) return LoadedDeclares(prefix);
  for (const Declared& d : prefixes_) {
    if (std::u16string_view(prefixText_).substr(d.begin, d.end - d.begin) == prefix) return true;
  }
  return false;
}

// Writes "<name attributes" to out_ after checking every name of the element.
void TXML::OpenTag(std::u16string_view nazwa, std::u16string_view atrybuty) {
  std::u16string_view prefix;
  if (!IsQName(nazwa, prefix)) Fail(u"Invalid element name " + Quoted(nazwa));

  auto declared = [&](std::u16string_view p) {
    return p == u"xml" || ListDeclares(atrybuty, p) || DeclaredByOpenElement(p);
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
  ForEachAttribute(atrybuty, [&](std::u16string_view name, std::u16string_view value) {
    AppendAttribute(out_, nazwa, name, value);
  });
}

void TXML::AppendAttribute(std::string& out, std::u16string_view element, std::u16string_view name,
                           std::u16string_view value) {
  out += ' ';
  AppendUtf8(out, name);
  out += "=\"";
  const std::size_t bad = AppendEscaped(out, value, true);
  if (bad != kNone) {
    std::size_t at = bad;
    Fail(u"Character " + Hex(NextCodePoint(value, at)) +
         u" cannot be written to an XML document: attribute " + Quoted(name) + u" of element " +
         Quoted(element));
  }
  out += '"';
}

void TXML::AppendText(std::string& out, std::u16string_view element, std::u16string_view text) {
  const std::size_t bad = AppendEscaped(out, text, false);
  if (bad != kNone) {
    std::size_t at = bad;
    Fail(u"Character " + Hex(NextCodePoint(text, at)) +
         u" cannot be written to an XML document: element " + Quoted(element));
  }
}

// Writes the whole leaf element to out_ after checking it.
void TXML::LeafTag(std::u16string_view nazwa, std::u16string_view wartosc,
                   std::u16string_view atrybuty) {
  OpenTag(nazwa, atrybuty);
  if (wartosc.empty()) {
    out_ += "/>";
  } else {
    out_ += '>';
    AppendText(out_, nazwa, wartosc);
    out_ += "</";
    AppendUtf8(out_, nazwa);
    out_ += '>';
  }
  out_ += kLineEnd;
}

std::string TXML::Declaration() const {
  std::string declaration = "<?xml version=\"";
  declaration += wersja_;
  declaration += "\" encoding=\"";
  AppendUtf8(declaration, Kodowanie);
  declaration += "\"?>";
  declaration += kLineEnd;
  return declaration;
}

void TXML::Emit() {
  if (!file_) {
    file_ = std::make_unique<platform::AtomicFile>(Sciezka + Plik);
    const std::string declaration = Declaration();
    file_->Write(declaration);
    if (kopia_) kopia_->Write(declaration);
  }
  file_->Write(out_);
  if (kopia_) kopia_->Write(out_);
}

bool TXML::AddNode(std::u16string_view Nazwa, std::u16string_view Atrybuty) {
  Guarded([&] {
    if (tryb_ == Tryb::Odczyt) return AddLoaded(Nazwa, {}, Atrybuty, true);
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
    if (tryb_ == Tryb::Odczyt) return AddLoaded(Nazwa, Wartosc, Atrybuty, false);
    BeginWrite();
    LeafTag(Nazwa, Wartosc, Atrybuty);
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

void TXML::Commit(platform::AtomicFile& file) {
  if (!kolejnaNazwa_) {
    file.CommitAs(Sciezka + Plik);
    return;
  }
  // A taken name belongs to a file that appeared after the name was chosen; never replace it.
  constexpr int kProby = 1000;
  for (int proba = 1; !file.CommitNew(Sciezka + Plik); ++proba) {
    if (proba == kProby) throw Error(u"No free name for the document: " + Sciezka + Plik);
    Plik = kolejnaNazwa_();
  }
}

bool TXML::Zapisz() {
  if (tryb_ == Tryb::Odczyt) {
    Guarded([&] { SaveLoaded(); });
  } else {
    if (!rootDone_ && !saved_ && !failure_) {
      throw Error(u"The document has no root element: " + Sciezka + Plik);
    }
    Guarded([&] {
      while (!nameEnds_.empty()) CloseCurrent();
      Commit(*file_);
      file_.reset();
      saved_ = true;
    });
  }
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

bool TXML::LoadedDeclares(std::u16string_view prefix) const {
  std::string attribute(kXmlnsColon.size(), ' ');
  std::copy(kXmlnsColon.begin(), kXmlnsColon.end(), attribute.begin());
  AppendUtf8(attribute, prefix);
  for (const pugi::xml_node& node : reader_->nodes) {
    if (node.attribute(attribute.c_str())) return true;
  }
  return false;
}

// Adds under the current node with the checks of the streaming writer; `open` enters the new
// element as the reading calls enter a child.
void TXML::AddLoaded(std::u16string_view nazwa, std::u16string_view wartosc,
                     std::u16string_view atrybuty, bool open) {
  Reader& r = *reader_;
  pugi::xml_node parent = r.nodes.empty() ? pugi::xml_node(*r.doc) : r.nodes.back();
  if (r.nodes.empty() && r.doc->document_element()) {
    Fail(u"A document has one root element; cannot add another after " + Sciezka + Plik);
  }
  out_.clear();
  if (open) {
    OpenTag(nazwa, atrybuty);
  } else {
    LeafTag(nazwa, wartosc, atrybuty);
  }
  std::int64_t position = 0;
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    ++position;
  }
  pugi::xml_node node = parent.append_child(Utf16ToUtf8(nazwa).c_str());
  if (!node)
    Fail(u"Element " + Quoted(nazwa) + u" cannot be added under a node that is no element");
  ForEachAttribute(atrybuty, [&](std::u16string_view name, std::u16string_view value) {
    node.append_attribute(Utf16ToUtf8(name).c_str()).set_value(Utf16ToUtf8(value).c_str());
  });
  if (!wartosc.empty()) {
    node.append_child(pugi::node_pcdata).set_value(Utf16ToUtf8(wartosc).c_str());
  }
  if (!open) return;
  if (!r.positions.empty()) r.positions.back() = position;
  r.nodes.push_back(node);
  r.positions.push_back(-1);
}

// Writes the loaded document in the layout of the streaming writer. An element holding both
// text and other nodes is written on one line, since whitespace added there would become text.
void TXML::SaveLoaded() {
  std::string out = Declaration();
  auto markup = [&out](const char* a, const char* b, const char* c) {
    out += a;
    out += b;
    out += c;
  };
  auto write = [&](auto& self, const pugi::xml_node node, std::size_t depth, bool inLine) -> void {
    if (!inLine) out.append(2 * depth, ' ');
    switch (node.type()) {
      case pugi::node_element: {
        const std::u16string name = Utf8ToUtf16(node.name());
        out += '<';
        out += node.name();
        for (const pugi::xml_attribute& attribute : node.attributes()) {
          AppendAttribute(out, name, Utf8ToUtf16(attribute.name()), Utf8ToUtf16(attribute.value()));
        }
        bool text = false;
        bool other = false;
        for (const pugi::xml_node& child : node.children()) {
          const pugi::xml_node_type type = child.type();
          (type == pugi::node_pcdata || type == pugi::node_cdata ? text : other) = true;
        }
        if (!text && !other) {
          out += "/>";
        } else {
          out += '>';
          if (!other) {
            for (const pugi::xml_node& child : node.children()) {
              AppendText(out, name, Utf8ToUtf16(child.value()));
            }
          } else if (text || inLine) {
            for (const pugi::xml_node& child : node.children()) self(self, child, 0, true);
          } else {
            out += kLineEnd;
            for (const pugi::xml_node& child : node.children()) self(self, child, depth + 1, false);
            out.append(2 * depth, ' ');
          }
          out += "</";
          out += node.name();
          out += '>';
        }
        break;
      }
      case pugi::node_pcdata:
      case pugi::node_cdata:
        AppendText(out, Utf8ToUtf16(node.parent().name()), Utf8ToUtf16(node.value()));
        break;
      case pugi::node_comment:
        markup("<!--", node.value(), "-->");
        break;
      case pugi::node_pi:
        out += "<?";
        markup(node.name(), *node.value() != '\0' ? " " : "", node.value());
        out += "?>";
        break;
      case pugi::node_doctype:
        markup("<!DOCTYPE ", node.value(), ">");
        break;
      default:
        break;
    }
    if (!inLine) out += kLineEnd;
  };
  for (const pugi::xml_node& node : reader_->doc->children()) {
    if (node.type() != pugi::node_declaration) write(write, node, 0, false);
  }
  platform::AtomicFile file(Sciezka + Plik);
  file.Write(out);
  Commit(file);
}

void TXML::DiscardWriting() {
  file_.reset();
  out_.clear();
  names_.clear();
  nameEnds_.clear();
  prefixText_.clear();
  prefixes_.clear();
  startTagOpen_ = false;
  rootDone_ = false;
  saved_ = false;
  failure_.reset();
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
