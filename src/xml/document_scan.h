#pragma once

// Reading a document of any size as a stream of events, with the line each element begins on.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ledgerix {

// What a scan reports, in document order. Names are local names and texts are UTF-8; the views
// are valid during the call only.
class ScanEvents {
 public:
  virtual ~ScanEvents() = default;
  // An element begins on `line` (counting from 1); `nameSpace` is its namespace name, empty
  // when it has none.
  virtual void StartElement(std::string_view localName, std::string_view nameSpace,
                            std::int64_t line) = 0;
  // One of the attributes of the element begun last, before any of its content.
  virtual void Attribute(std::string_view localName, std::string_view value) = 0;
  // Character data of the element open last; one text may come in several pieces.
  virtual void Text(std::string_view text) = 0;
  virtual void EndElement() = 0;
};

// Where a document stops being well-formed XML, and the parser's words for it.
struct ScanFault {
  std::int64_t line = 0;
  std::int64_t column = 0;
  std::u16string message;
};

// A non-validating, streaming parse: bytes in, events out. Memory does not grow with the
// document; texts and names are bounded by the parser's own limits (a longer one is a fault). No
// file or network resource is ever read and entities declared by the document are not expanded.
class DocumentScan {
 public:
  explicit DocumentScan(ScanEvents& events);
  ~DocumentScan();
  DocumentScan(const DocumentScan&) = delete;
  DocumentScan& operator=(const DocumentScan&) = delete;

  // The next bytes of the document; false once it is found not to be well-formed.
  bool Write(std::string_view bytes);
  // The document has ended; false when it is not well-formed (a document cut short included).
  bool Finish();
  // REQUIRES: Write or Finish returned false.
  const ScanFault& fault() const;
  // The document type declaration read so far declares something in the document (an entity,
  // an element, an attribute list, a notation) or names a document type outside it: what the
  // document means then depends on declarations this scan does not apply.
  bool declarations() const;

 private:
  struct Parser;
  std::unique_ptr<Parser> parser_;
};

}  // namespace ledgerix
