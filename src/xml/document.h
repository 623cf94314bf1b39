#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ledgerix {

namespace platform {
class AtomicFile;
}
class LoadedDocument;

// Receives the bytes of a document as the writer produces them, in order.
class DocumentSink {
 public:
  virtual ~DocumentSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// One XML document, in one of three states:
//
// - New, as constructed: any call but `Zapisz`, which needs a root element. The first writing
//   call begins a new document; a reading call sees an empty document.
// - Writing a new document, from the first `AddNode` or `AddField`. The calls arrive in document
//   order and only ever append, so the writer streams: it keeps the open elements on a stack and
//   writes every element as soon as it is added to a temporary file beside the target, created
//   at the first write. Memory stays the same however long the document grows. `Zapisz` closes
//   the elements still open, moves the file into place and writes the report file; the document
//   is then finished and only `Odczyt` goes on. Nothing appears under the document's name before
//   that, and a writer destroyed without `Zapisz` removes its temporary file. The reading calls
//   other than `Odczyt` and `ParentNode` raise an error here.
// - Loaded, from a successful `Odczyt`: the document is held in memory. Every call works. The
//   reading calls (`ChildNode`, `NextNode`, `ParentNode`, `NodeCount`, `WartPola`,
//   `ArgumentWezla`, `ArgumentyWezla`) walk it with the same stack of open elements; `AddNode`
//   and `AddField` append under the current element as the walk left it (`AddNode` enters the
//   new element as `ChildNode` would), with the checks and errors of the streaming writer; and
//   `Zapisz` saves it in the layout below, replacing the file atomically, as often as called.
//   The document's own declaration is replaced by that of the constructor. An element holding
//   both text and other nodes is written on one line; comments, processing instructions and the
//   document type are kept, a CDATA section becomes escaped text.
//
// `Odczyt` works in every state: when the file is there and parses, it gives up the document
// being written (its temporary file is removed) or the one loaded before; otherwise nothing
// changes. `UstawNazwe` works in every state.
//
// The saved file: UTF-8 without a byte-order mark, the declaration on the first line, one element
// per line indented by two spaces per level below the root, CR LF line ends, a leaf's text between
// its tags on one line, an element with neither text nor children as `<Name/>`.
//
// Attributes travel as one text of items separated by "|", each item a name, "^" and a value
// (the name is everything before the first "^"). Empty items are skipped; an item without "^"
// raises an error. "xmlns" declares the element's default namespace and
// "xmlns:p" the prefix p. An element with no namespace declaration of its own stays in the
// default namespace of its ancestors. A name that repeats within one list sets the value of the
// first attribute of that name again. A default namespace declaration with an empty value is
// not written.
//
// Errors (ledgerix::Error): a name that is not an XML name or uses a prefix that neither the
// element itself nor an open element declares; a text or attribute value holding a character
// XML 1.0 cannot carry; the file system's errors. After a failed writing call the document is
// incomplete, so it can no longer be changed or saved: `Zapisz` raises the first error again
// until `Odczyt` loads a document.
class TXML {
 public:
  // The document `ASciezka` followed by `APlik`; a separator is appended to a non-empty
  // `ASciezka` that lacks one. `AWersja` and `AStronaKodowa` go into the declaration ("1.0" and
  // "UTF-8" when empty); only UTF-8 documents are written. `aPlikRap` is the report file.
  TXML(std::u16string_view APlik, std::u16string_view ASciezka, std::u16string_view AWersja,
       std::u16string_view AStronaKodowa, std::u16string_view aPlikRap);
  ~TXML();
  TXML(const TXML&) = delete;
  TXML& operator=(const TXML&) = delete;

  // The writing calls `AddNode`, `AddField` and `ParentNode` never return false: they return true
  // or raise ledgerix::Error.

  // Opens an element under the current one (the root when none is open); it becomes current.
  bool AddNode(std::u16string_view Nazwa, std::u16string_view Atrybuty);
  // Adds a leaf under the current element; an empty `Wartosc` gives an empty element.
  bool AddField(std::u16string_view Nazwa, std::u16string_view Wartosc,
                std::u16string_view Atrybuty);
  // Adds a leaf without attributes under the current element, as AddField does, whose text is
  // ASCII (as numbers, amounts and dates are written): while a document is written and the
  // text needs no reference, its bytes go to the document as they are.
  bool AddPlainField(std::u16string_view Nazwa, std::string_view Wartosc);
  // Closes the current element (writing) or leaves it (reading). With no element open it raises
  // an error and changes nothing.
  bool ParentNode();
  // Closes every open element, moves the document to `Sciezka` followed by `Plik` and writes the
  // report file: one line, that path as platform::ReportedPath gives it (absolute, in the form
  // the callers of this system read). True when the document exists
  // afterwards; without it no report file is written. A loaded document is written whole to a
  // temporary file and moved into place the same way, and the elements open stay open.
  //
  // A writer given a rule for further names (`UstawKolejnaNazwe`) never replaces a file: when
  // `Plik` is taken at the save, it moves the document to the name the rule gives, asking again
  // while that one is taken too, and `Plik` then names the file written. Such a document is
  // removed again when the report file cannot be written, so that no document is left that the
  // report file does not name.
  bool Zapisz();
  // The rule `Zapisz` asks for the next name to try once `Plik` is taken.
  void UstawKolejnaNazwe(std::function<std::u16string()> kolejnaNazwa);
  // Every byte of a new document goes to `kopia` too, as it is written to the file (declaration
  // and closing tags included); set before the first write. A loaded document is not copied.
  // The sink is not owned.
  void UstawKopie(DocumentSink* kopia);

  // Loads `Sciezka` followed by `Plik` when it exists, replacing the document (one being written
  // is given up) and leaving every open element; false, changing nothing, when the file is not
  // there.
  // It comes with the library ledgerix_xml_reader, which only the programs that load documents
  // link.
  bool Odczyt();
  // The file name of the next `Odczyt` or `Zapisz`.
  void UstawNazwe(std::u16string_view aPlik);
  // Enters the first child node named `Nazwa` of the current element (of the document when none
  // is open). False, changing nothing, when there is none.
  bool ChildNode(std::u16string_view Nazwa);
  // Moves from the current node to its next sibling named `Nazwa` (any next node when `Nazwa` is
  // empty). Needs the current node and its parent open.
  bool NextNode(std::u16string_view Nazwa);
  // The number of child nodes of the current element named `Nazwa` (all of them when empty).
  std::int32_t NodeCount(std::u16string_view Nazwa);
  // The text of the child `Nazwa`: true with it when found; when missing, empty text and the
  // result !Wymagane. A child holding more than one text raises an error.
  bool WartPola(std::u16string_view Nazwa, std::u16string& wartosc, bool Wymagane);
  // The attributes `NazwyArg` of the child `Nazwa` into the same positions of `WartosciArg`
  // (empty text for a missing attribute). A missing child leaves `WartosciArg` unchanged and
  // gives !Wymagany.
  bool ArgumentyWezla(std::u16string_view Nazwa, std::span<const std::u16string> NazwyArg,
                      std::span<std::u16string> WartosciArg, bool Wymagany);
  // One attribute of the child `Nazwa`, as above.
  bool ArgumentWezla(std::u16string_view Nazwa, std::u16string_view NazwaArg,
                     std::u16string& WartoscArg, bool Wymagany);
  // One attribute of the current node; always true.
  bool ArgumentWezla(std::u16string_view NazwaArg, std::u16string& WartoscArg, bool Wymagany);

  const std::u16string& plik() const { return Plik; }
  const std::u16string& sciezka() const { return Sciezka; }
  // The full path of the document: `Sciezka` followed by `Plik`.
  std::u16string pelnaSciezka() const { return Sciezka + Plik; }

 private:
  enum class Tryb { Nowy, Zapis, Odczyt };

  // Writing; the checks serve the loaded document too.
  void BeginWrite();
  // An element name found to be a qualified XML name, with its UTF-8 bytes.
  struct CheckedName {
    std::u16string name;
    std::string utf8;
    std::string start;           // "<" and the name
    std::string end;             // "</", the name, ">" and the line end
    std::size_t prefixSize = 0;  // the prefix's length, 0 when it has none
    // The last attribute list written with the name whose checks do not depend on the open
    // elements (no prefix anywhere), and the start tag it gave.
    std::u16string attributes;
    std::string startWithAttributes;
    // The start tag of a leaf without attributes, indented for `leafDepth` open elements
    // (0: not made yet).
    std::string leafStart;
    std::size_t leafDepth = 0;
  };
  CheckedName& CheckName(std::u16string_view nazwa);
  // Writes a leaf without attributes under the open element, with its kept start tag; false
  // (nothing written) when the name has a prefix, whose declaration must be checked.
  template <class AppendValue>
  bool WriteLeaf(std::u16string_view nazwa, bool empty, AppendValue appendValue);
  bool DeclaredByOpenElement(std::u16string_view prefix) const;
  const CheckedName& OpenTag(std::u16string_view nazwa, std::u16string_view atrybuty);
  void CheckAttributes(std::u16string_view nazwa, std::u16string_view prefix,
                       std::u16string_view atrybuty);
  void LeafTag(std::u16string_view nazwa, std::u16string_view wartosc,
               std::u16string_view atrybuty);
  std::string Declaration() const;
  // Hands out_ to the file (and the copy) once it holds enough, or `all` of it; creates the file
  // at the first call.
  void Emit(bool all = false);
  void Commit(platform::AtomicFile& file);
  void CloseCurrent();
  [[noreturn]] void Fail(const std::u16string& message);
  template <class Step>
  void Guarded(Step step);
  // Reading, and changing a loaded document.
  LoadedDocument* ReadingDocument();
  [[noreturn]] static void NoOpenElement(const char16_t* operation);
  void AddLoaded(std::u16string_view nazwa, std::u16string_view wartosc,
                 std::u16string_view atrybuty, bool open);
  void SaveLoaded();
  void DiscardWriting();

  std::u16string Plik;
  std::u16string Sciezka;
  std::u16string PlikRap;
  std::u16string Kodowanie;
  std::string wersja_;  // the declaration's version, as written

  Tryb tryb_ = Tryb::Nowy;
  std::unique_ptr<platform::AtomicFile> file_;  // the temporary file, from the first write
  std::string out_;                             // bytes written and not yet handed to the file
  std::string names_;                           // names of the open elements, UTF-8, end to end
  std::vector<std::size_t> nameEnds_;           // where each open element's name ends in names_
  struct Declared {
    std::size_t begin, end;  // the prefix within prefixText_
    std::size_t depth;       // the number of open elements when it was declared
  };
  // Element names checked before, by a hash of the name: a document repeats the same few names
  // for every row, so each is checked and encoded once.
  static constexpr std::size_t kCheckedNameSlots = 128;
  std::vector<CheckedName> checkedNames_;
  std::u16string prefixText_;       // prefixes declared by open elements, end to end
  std::vector<Declared> prefixes_;  // one entry per prefix declared by an open element
  bool startTagOpen_ = false;       // the current element's start tag still lacks its ">"
  bool rootDone_ = false;           // a root element has been started
  bool saved_ = false;
  std::function<std::u16string()> kolejnaNazwa_;  // empty: the save replaces a file of the name
  DocumentSink* kopia_ = nullptr;                 // receives the bytes written, when set
  std::optional<std::u16string> failure_;         // the first error of a writing call

  std::unique_ptr<LoadedDocument> loaded_;  // from `Odczyt`
};

}  // namespace ledgerix
