/*
 * Builds an XML document as UTF-8 text, streaming it to a file as elements are added, or extends a
 * tree loaded earlier. While streaming, an addition is checked, appended to out_ and handed to
 * Emit, which feeds the atomic file and the optional copy. A start tag stays unfinished until
 * later calls show whether its element has content. Additions run inside Guarded, which refuses
 * more work after a failure or a finished streaming save until a load resets that state. Zapisz
 * closes what is open, commits the file, and reports its path.
 */
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/unicode.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/reported_path.h"
#include "xml/attribute_list.h"
#include "xml/document.h"
#include "xml/loaded_document.h"
#include "xml/xml_text.h"

namespace ledgerix {

// Settles directory, version and encoding before any output, so an unsupported choice throws with
// no file created. Kodowanie keeps the caller's spelling, which is what the declaration later
// shows.
TXML::TXML(std::u16string_view APlik, std::u16string_view ASciezka, std::u16string_view AWersja,
           std::u16string_view AStronaKodowa, std::u16string_view aPlikRap)
    : Plik(APlik), Sciezka(ASciezka), PlikRap(aPlikRap) {
  const char16_t separator = platform::PathSeparator();
  if (!Sciezka.empty() && Sciezka.back() != separator) Sciezka.push_back(separator);

  // The declaration's version: "1." and digits.
  const std::u16string_view version = AWersja.empty() ? u"1.0" : AWersja;
  // At least one digit must follow the dot: "1.0" and "1.10" pass, "1." and "2.0" do not.
  bool versionOk = version.size() > 2 && version.starts_with(u"1.");
  for (std::size_t i = 2; versionOk && i < version.size(); ++i) {
    versionOk = version[i] >= u'0' && version[i] <= u'9';
  }
  if (!versionOk) throw Error(u"Unsupported XML version " + Quoted(version));
  wersja_ = Utf16ToUtf8(version);

  Kodowanie = AStronaKodowa.empty() ? u"UTF-8" : std::u16string(AStronaKodowa);
  // The size test comes first, so the indexes below are in range. OR-ing with 0x20 folds case: 'U'
  // (0x55) becomes 'u' (0x75), so "Utf-8" passes.
  bool utf8 = Kodowanie.size() == 5 && Kodowanie[3] == u'-' && Kodowanie[4] == u'8';
  for (std::size_t i = 0; utf8 && i < 3; ++i) utf8 = (Kodowanie[i] | 0x20) == u"utf"[i];
  if (!utf8) throw Error(u"Unsupported document encoding " + Quoted(Kodowanie));

  out_.reserve(1024);
}

TXML::~TXML() = default;

// Called from steps run by Guarded, so the message also becomes failure_ and blocks later
// additions.
void TXML::Fail(const std::u16string& message) {
  throw Error(message);
}

template <class Step>
void TXML::Guarded(Step step) {
  // A step may throw with half an element in out_ or a stack not yet updated. Recording the
  // failure makes the next guarded call throw instead of continuing from that state;
  // DiscardWriting clears it.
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
  // No open element while rootDone_ is set means the root has been closed. The test precedes any
  // output.
  if (nameEnds_.empty() && rootDone_) {
    Fail(u"A document has one root element; cannot add another after " + Sciezka + Plik);
  }
  // The parent's start tag was left unfinished by AddNode; this new child proves that it has
  // content.
  if (startTagOpen_) {
    out_ += '>';
    out_ += kLineEnd;
  }
  static constexpr std::string_view kIndent = "                                ";
  std::size_t indent = 2 * nameEnds_.size();
  // Two spaces per open element. The loop leaves at most kIndent.size(), so the substr below stays
  // within kIndent; three open elements give six spaces and skip the loop.
  for (; indent > kIndent.size(); indent -= kIndent.size()) out_ += kIndent;
  out_ += kIndent.substr(0, indent);
}

bool TXML::DeclaredByOpenElement(std::u16string_view prefix) const {
  // A loaded document keeps its declarations in the tree, while a streamed one keeps them in
  // prefixes_, as offsets into prefixText_.
  if (tryb_ == Tryb::Odczyt) return loaded_->Declares(prefix);
  for (const Declared& d : prefixes_) {
    if (std::u16string_view(prefixText_).substr(d.begin, d.end - d.begin) == prefix) return true;
  }
  return false;
}

// Looks the name up in a fixed table with one entry per slot, so a colliding name replaces the
// earlier one. The reference returned is good only until a later call reuses its slot.
TXML::CheckedName& TXML::CheckName(std::u16string_view nazwa) {
  // The length and the last two characters tell the names of one document apart well enough.
  std::size_t hash = nazwa.size();
  // For "Ab" this gives 2 * 31 + 98 = 160, then 160 * 31 + 65 = 5025. A collision costs a repeated
  // check but never a wrong match, as the full name is compared.
  if (!nazwa.empty()) hash = hash * 31 + nazwa.back();
  if (nazwa.size() > 1) hash = hash * 31 + nazwa[nazwa.size() - 2];
  if (checkedNames_.empty()) checkedNames_.resize(kCheckedNameSlots);
  CheckedName& slot = checkedNames_[hash % kCheckedNameSlots];
  // Empty utf8 marks an unused slot. Without that test an empty name would match it and skip
  // IsQName.
  if (!slot.utf8.empty() && slot.name == nazwa) return slot;
  std::u16string_view prefix;
  // Fails before the slot is touched, so a rejected name does not evict a valid one.
  if (!IsQName(nazwa, prefix)) Fail(u"Invalid element name " + Quoted(nazwa));
  slot.name.assign(nazwa);
  slot.utf8.clear();
  AppendUtf8(slot.utf8, nazwa);
  slot.start.clear();
  slot.start += '<';
  slot.start += slot.utf8;
  slot.end.clear();
  slot.end += '<';
  slot.end += '/';
  slot.end += slot.utf8;
  slot.end += '>';
  slot.end += kLineEnd;
  slot.prefixSize = prefix.size();
  // The texts below were built for the slot's previous name and would put that name into the
  // output if kept.
  slot.attributes.clear();
  slot.startWithAttributes.clear();
  slot.leafStart.clear();
  // WriteLeaf runs only under an open element, at depth 1 or more, so 0 forces it to build
  // leafStart.
  slot.leafDepth = 0;
  return slot;
}

// Appends "<name attributes" to out_ after checking every name of the element.
const TXML::CheckedName& TXML::OpenTag(std::u16string_view nazwa, std::u16string_view atrybuty) {
  CheckedName& checked = CheckName(nazwa);
  // With neither prefix nor attributes, nothing depends on the open elements, so the prepared text
  // is enough.
  if (checked.prefixSize == 0 && atrybuty.empty()) {
    out_ += checked.start;
    return checked;
  }
  // Without a prefix the checks of a list depend on its text alone.
  const bool unprefixed = checked.prefixSize == 0 && atrybuty.find(u':') == atrybuty.npos;
  // Each name remembers its last accepted list only. Rows repeating the same attribute text skip
  // both the checks and the escaping.
  if (unprefixed && !checked.startWithAttributes.empty() && checked.attributes == atrybuty) {
    out_ += checked.startWithAttributes;
    return checked;
  }
  // Runs before anything is appended, and on every call for prefixed names, because the open
  // elements may declare different prefixes each time.
  CheckAttributes(nazwa, nazwa.substr(0, checked.prefixSize), atrybuty);
  const std::size_t from = out_.size();
  out_ += checked.start;
  ForEachAttribute(atrybuty, [&](std::u16string_view name, std::u16string_view value) {
    AppendAttribute(out_, nazwa, name, value);
  });
  // The finished text is copied back out of out_, starting where this tag began.
  if (unprefixed) {
    checked.attributes.assign(atrybuty);
    checked.startWithAttributes.assign(out_, from);
  }
  return checked;
}

// Checks the attribute names of an element, and that the prefixes of its name and attributes
// are declared.
void TXML::CheckAttributes(std::u16string_view nazwa, std::u16string_view prefix,
                           std::u16string_view atrybuty) {
  // An element may use a prefix that its own list declares, so the list is searched before the
  // enclosing elements; "xml" needs no declaration.
  auto declared = [&](std::u16string_view p) {
    return p == u"xml" || ListDeclares(atrybuty, p) || DeclaredByOpenElement(p);
  };

  ForEachItem(atrybuty, [&](const AttributeItem& item) {
    std::u16string_view attrPrefix;
    auto where = [&] { return u" of element " + Quoted(nazwa); };
    if (!item.separated) Fail(u"Attribute item " + Quoted(item.name) + where() + u" lacks \"^\"");
    if (!IsQName(item.name, attrPrefix)) {
      Fail(u"Invalid attribute name " + Quoted(item.name) + where());
    }
    if (attrPrefix == u"xmlns") {
      const std::u16string_view declaredPrefix = item.name.substr(kXmlnsColon.size());
      const std::u16string_view uri = FinalValue(atrybuty, item.name);
      // The inequality rejects both mismatches: "xml" bound to another namespace, and another
      // prefix bound to the XML namespace. A prefix cannot be bound to an empty name either.
      if (declaredPrefix == u"xmlns" || (declaredPrefix == u"xml") != (uri == kXmlNamespace) ||
          uri.empty()) {
        Fail(u"Invalid namespace declaration " + Quoted(item.name) + where());
      }
    } else if (!attrPrefix.empty() && !declared(attrPrefix)) {
      Fail(u"Undeclared namespace prefix in attribute " + Quoted(item.name) + where());
    }
    return true;
  });
  // "xmlns" is refused for elements even if something claims to declare it.
  if (prefix == u"xmlns" || (!prefix.empty() && !declared(prefix))) {
    Fail(u"Undeclared namespace prefix in element name " + Quoted(nazwa));
  }
}

// Appends the whole leaf element to out_ after checking it.
void TXML::LeafTag(std::u16string_view nazwa, std::u16string_view wartosc,
                   std::u16string_view atrybuty) {
  // The reference is still valid at the end tag, since no other name is looked up in between.
  const CheckedName& checked = OpenTag(nazwa, atrybuty);
  if (wartosc.empty()) {
    out_ += "/>";
    out_ += kLineEnd;
  } else {
    out_ += '>';
    AppendText(out_, nazwa, wartosc);
    out_ += checked.end;
  }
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

void TXML::Emit(bool all) {
  // The file is created by the first addition that passes its checks, and the declaration goes out
  // ahead of the buffered text.
  if (!file_) {
    file_ = std::make_unique<platform::AtomicFile>(Sciezka + Plik);
    const std::string declaration = Declaration();
    file_->Write(declaration);
    if (kopia_) kopia_->Write(declaration);
  }
  // The bytes of several calls go on together: a call gives a few dozen bytes.
  constexpr std::size_t kEmitted = 512;
  // With 300 bytes waiting, a call adding 250 brings the buffer to 550 and all of it is written.
  // Smaller amounts wait, so the final call must pass `all`.
  if (out_.size() < kEmitted && !all) return;
  file_->Write(out_);
  if (kopia_) kopia_->Write(out_);
  out_.clear();
}

bool TXML::AddNode(std::u16string_view Nazwa, std::u16string_view Atrybuty) {
  Guarded([&] {
    if (tryb_ == Tryb::Odczyt) return AddLoaded(Nazwa, {}, Atrybuty, true);
    BeginWrite();
    const CheckedName& checked = OpenTag(Nazwa, Atrybuty);
    Emit();
    // Names are stored end to end with their end offsets: after "A" and "Bc", names_ is "ABc" and
    // nameEnds_ is {1, 3}.
    names_ += checked.utf8;
    nameEnds_.push_back(names_.size());
    if (Atrybuty.find(u':') != Atrybuty.npos) {  // else it declares no prefix
      ForEachItem(Atrybuty, [&](const AttributeItem& item) {
        if (IsPrefixDeclaration(item.name)) {
          const std::size_t begin = prefixText_.size();
          prefixText_ += item.name.substr(kXmlnsColon.size());
          // The depth counts this element too, so the root's prefixes carry 1 and last until the
          // root closes.
          prefixes_.push_back({begin, prefixText_.size(), nameEnds_.size()});
        }
        return true;
      });
    }
    // The tag is left without its closing bracket so that a childless element can end in "/>".
    startTagOpen_ = true;
    rootDone_ = true;
  });
  return true;
}

template <class AppendValue>
bool TXML::WriteLeaf(std::u16string_view nazwa, bool empty, AppendValue appendValue) {
  CheckedName& checked = CheckName(nazwa);
  // Returns before writing anything, so the caller can take the general path, where the prefix is
  // looked up.
  if (checked.prefixSize != 0) return false;
  if (startTagOpen_) {
    out_ += '>';
    out_ += kLineEnd;
  }
  const std::size_t depth = nameEnds_.size();
  // The indented tag is rebuilt only when the same name turns up at another depth.
  if (checked.leafDepth != depth) {
    checked.leafStart.assign(2 * depth, ' ');
    checked.leafStart += checked.start;
    checked.leafStart += '>';
    checked.leafDepth = depth;
  }
  if (empty) {
    // Drops the final bracket of leafStart so that "/>" can take its place.
    out_.append(checked.leafStart, 0, checked.leafStart.size() - 1);
    out_ += "/>";
    out_ += kLineEnd;
  } else {
    out_ += checked.leafStart;
    appendValue();
    out_ += checked.end;
  }
  Emit();
  startTagOpen_ = false;
  return true;
}

bool TXML::AddField(std::u16string_view Nazwa, std::u16string_view Wartosc,
                    std::u16string_view Atrybuty) {
  Guarded([&] {
    if (tryb_ == Tryb::Odczyt) return AddLoaded(Nazwa, Wartosc, Atrybuty, false);
    // A leaf without attributes under an open element, as a document's rows add them by the
    // thousand: its indented start tag is kept with its name.
    if (tryb_ == Tryb::Zapis && !nameEnds_.empty() && Atrybuty.empty() &&
        WriteLeaf(Nazwa, Wartosc.empty(), [&] { AppendText(out_, Nazwa, Wartosc); })) {
      return;
    }
    // Reached by a root leaf, a leaf with attributes, or a prefixed name that WriteLeaf declined.
    BeginWrite();
    LeafTag(Nazwa, Wartosc, Atrybuty);
    Emit();
    startTagOpen_ = false;
    rootDone_ = true;
  });
  return true;
}

bool TXML::AddPlainField(std::u16string_view Nazwa, std::string_view Wartosc) {
  // Plain text is appended byte for byte, without conversion or escaping. Everything else, empty
  // values included, goes through AddField.
  if (tryb_ == Tryb::Zapis && !nameEnds_.empty() && !Wartosc.empty() && IsPlainText(Wartosc)) {
    bool written = false;
    Guarded([&] { written = WriteLeaf(Nazwa, false, [&] { out_ += Wartosc; }); });
    if (written) return true;
  }
  const std::u16string text(Wartosc.begin(), Wartosc.end());
  return AddField(Nazwa, text, u"");
}

// Needs an open element, as the depth is computed by subtracting one from the stack size.
void TXML::CloseCurrent() {
  const std::size_t depth = nameEnds_.size() - 1;
  const std::size_t nameBegin = depth == 0 ? 0 : nameEnds_[depth - 1];
  if (startTagOpen_) {
    out_ += "/>";
  } else {
    out_.append(2 * depth, ' ');
    out_ += "</";
    // With names_ "ABc" and ends {1, 3}, the inner name starts at 1 and has length 2: "Bc".
    out_.append(names_, nameBegin, nameEnds_[depth] - nameBegin);
    out_ += '>';
  }
  out_ += kLineEnd;
  Emit();
  startTagOpen_ = false;
  names_.resize(nameBegin);
  nameEnds_.pop_back();
  // Prefixes declared by the closed element go out of scope; those of its ancestors have a smaller
  // depth and stay.
  while (!prefixes_.empty() && prefixes_.back().depth > nameEnds_.size()) {
    prefixText_.resize(prefixes_.back().begin);
    prefixes_.pop_back();
  }
}

bool TXML::ParentNode() {
  if (tryb_ != Tryb::Zapis) {
    if (!loaded_ || loaded_->OpenNodes() == 0) NoOpenElement(u"ParentNode");
    loaded_->Leave();
    return true;
  }
  // Thrown outside Guarded, so one call too many does not mark the document as failed.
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
  // Plik changes with each attempt, so later code must build the path anew. The thousandth refusal
  // throws.
  for (int proba = 1; !file.CommitNew(Sciezka + Plik); ++proba) {
    if (proba == kProby) throw Error(u"No free name for the document: " + Sciezka + Plik);
    Plik = kolejnaNazwa_();
  }
}

bool TXML::Zapisz() {
  if (tryb_ == Tryb::Odczyt) {
    Guarded([&] { SaveLoaded(); });
  } else {
    // After a save or failure this test is skipped, letting Guarded give the message that fits.
    if (!rootDone_ && !saved_ && !failure_) {
      throw Error(u"The document has no root element: " + Sciezka + Plik);
    }
    Guarded([&] {
      while (!nameEnds_.empty()) CloseCurrent();
      Emit(true);
      Commit(*file_);
      file_.reset();
      saved_ = true;
    });
  }
  // Read only after the commit, which may have chosen another name.
  const std::u16string path = Sciezka + Plik;
  if (!platform::FileExists(path)) return false;
  try {
    std::string report = platform::ReportedPath(path);
    report += kLineEnd;
    platform::WriteFileAtomically(PlikRap, report);
  } catch (...) {
    // In this mode the commit never replaced an existing file, so removing the document loses
    // nothing older when the report fails.
    if (kolejnaNazwa_) platform::RemoveFile(path);
    throw;
  }
  return true;
}

// Adds under the current node with the checks of the streaming writer; `open` enters the new
// element as the reading calls enter a child.
void TXML::AddLoaded(std::u16string_view nazwa, std::u16string_view wartosc,
                     std::u16string_view atrybuty, bool open) {
  if (loaded_->OpenNodes() == 0 && loaded_->HasRootElement()) {
    Fail(u"A document has one root element; cannot add another after " + Sciezka + Plik);
  }
  // Here out_ is scratch space: the tag is composed for its checks alone, and the tree receives
  // the original arguments.
  out_.clear();
  if (open) {
    OpenTag(nazwa, atrybuty);
  } else {
    LeafTag(nazwa, wartosc, atrybuty);
  }
  loaded_->Append(nazwa, wartosc, atrybuty, open);
}

// Writes the loaded document in the layout of the streaming writer.
void TXML::SaveLoaded() {
  // The whole text is composed before the file object exists, so an error while composing touches
  // no file.
  std::string out = Declaration();
  loaded_->Write(out);
  platform::AtomicFile file(Sciezka + Plik);
  file.Write(out);
  Commit(file);
}

// Returns to the state before the first addition. The checked names survive, because what they
// hold depends on their own text and not on the document.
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
  // A non-empty function makes Commit refuse taken names and lets Zapisz remove the document if
  // its report fails.
  kolejnaNazwa_ = std::move(kolejnaNazwa);
}

void TXML::UstawKopie(DocumentSink* kopia) {
  // Once the file exists the declaration has been written, and a copy set then would lack its
  // beginning.
  if (file_)
    throw Error(u"The copy of a document is set before its first write: " + Sciezka + Plik);
  kopia_ = kopia;
}

void TXML::UstawNazwe(std::u16string_view aPlik) {
  // Takes effect even after writing has begun, since Commit builds the target path again.
  Plik = aPlik;
}

}  // namespace ledgerix
