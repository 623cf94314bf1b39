/*
 * Reads values out of the loaded document by moving its stack of open elements. Calls get the
 * document through ReadingDocument, which raises while one is being written and gives null when
 * none is loaded; a search for a child takes null as not found, while calls that need an open node
 * raise. Reading a child's text or attributes enters it through ChildNode and leaves it again, so
 * the current element stays the same.
 */
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/unicode.h"
#include "xml/document.h"
#include "xml/loaded_document.h"
#include "xml/xml_text.h"

namespace ledgerix {

// Before a document is loaded or written there is none: the reading calls see an empty one.
LoadedDocument* TXML::ReadingDocument() {
  if (tryb_ == Tryb::Zapis)
    throw Error(u"A document being written cannot be read: " + Sciezka + Plik);
  return loaded_.get();
}

void TXML::NoOpenElement(const char16_t* operation) {
  throw Error(std::u16string(operation) + u": no element is open (list index out of bounds)");
}

bool TXML::ChildNode(std::u16string_view Nazwa) {
  LoadedDocument* doc = ReadingDocument();
  return doc && doc->EnterChild(Utf16ToUtf8(Nazwa));
}

bool TXML::NextNode(std::u16string_view Nazwa) {
  LoadedDocument* doc = ReadingDocument();
  // The current node and its parent make two; at the root only one is open, so this raises instead
  // of returning false.
  if (!doc || doc->OpenNodes() < 2) NoOpenElement(u"NextNode");
  return doc->EnterNext(Utf16ToUtf8(Nazwa));
}

std::int32_t TXML::NodeCount(std::u16string_view Nazwa) {
  LoadedDocument* doc = ReadingDocument();
  if (!doc || doc->OpenNodes() == 0) NoOpenElement(u"NodeCount");
  return doc->CountChildren(Utf16ToUtf8(Nazwa));
}

bool TXML::WartPola(std::u16string_view Nazwa, std::u16string& wartosc, bool Wymagane) {
  wartosc.clear();
  if (!ChildNode(Nazwa)) return !Wymagane;
  // ChildNode returns true only with a document loaded, so loaded_ needs no check from here on.
  const std::optional<std::string> text = loaded_->Text();
  // Leaves before the text is judged, so the error below does not strand the walk inside the
  // child.
  loaded_->Leave();
  if (!text) {
    std::u16string message = u"Element ";
    message += Quoted(Nazwa);
    message += u" does not hold a single text";
    throw Error(std::move(message));
  }
  wartosc = Utf8ToUtf16(*text);
  return true;
}

bool TXML::ArgumentyWezla(std::u16string_view Nazwa, std::span<const std::u16string> NazwyArg,
                          std::span<std::u16string> WartosciArg, bool Wymagany) {
  // Checked before the child is entered, so the error moves nothing; places beyond the names given
  // keep their contents.
  if (WartosciArg.size() < NazwyArg.size()) {
    throw Error(u"ArgumentyWezla: fewer places for values than attribute names");
  }
  if (!ChildNode(Nazwa)) return !Wymagany;
  for (std::size_t k = 0; k < NazwyArg.size(); ++k) {
    WartosciArg[k] = Utf8ToUtf16(loaded_->Attribute(Utf16ToUtf8(NazwyArg[k])));
  }
  loaded_->Leave();
  return true;
}

bool TXML::ArgumentWezla(std::u16string_view Nazwa, std::u16string_view NazwaArg,
                         std::u16string& WartoscArg, bool Wymagany) {
  if (!ChildNode(Nazwa)) return !Wymagany;
  WartoscArg = Utf8ToUtf16(loaded_->Attribute(Utf16ToUtf8(NazwaArg)));
  loaded_->Leave();
  return true;
}

bool TXML::ArgumentWezla(std::u16string_view NazwaArg, std::u16string& WartoscArg, bool Wymagany) {
  static_cast<void>(Wymagany);  // a missing attribute of the current node is never an error
  LoadedDocument* doc = ReadingDocument();
  if (!doc || doc->OpenNodes() == 0) NoOpenElement(u"ArgumentWezla");
  WartoscArg = Utf8ToUtf16(doc->Attribute(Utf16ToUtf8(NazwaArg)));
  return true;
}

}  // namespace ledgerix
