#include "xml/document_scan.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "xml/schema_violation.h"
#include "xml/xml_library.h"

namespace ledgerix {

// The parser's context, whose user data is this object: the callbacks below reach the events and
// the context through it.
struct DocumentScan::Parser {
  explicit Parser(ScanEvents& e) : events(e) {}
  ~Parser() {
    if (context != nullptr) {
      // Only the document type lives in the document: the entities it declares.
      if (context->myDoc != nullptr) xmlFreeDoc(context->myDoc);
      context->myDoc = nullptr;
      xmlFreeParserCtxt(context);
    }
    Renew(standIn);
    Renew(parameterStandIn);
  }

  // A stand-in starts afresh. The parser, declaring an entity, may hand the stand-in it was
  // given the declaration's raw text to keep (as it would a real entity's), which is freed here.
  static void Renew(xmlEntity& entity) {
    if (entity.orig != nullptr) xmlFree(const_cast<xmlChar*>(entity.orig));
    entity = xmlEntity{};
  }

  void Fail(std::int64_t line, std::int64_t column, std::string_view message) {
    if (failed) return;
    failed = true;
    fault.line = line;
    fault.column = column;
    fault.message = CleanMessage(message);
  }

  // Takes the parser's verdict after a call: its first fatal error has been recorded by OnError;
  // one the parser stopped at without a word is taken from its last error.
  bool Settle(int code) {
    if (!failed && code != XML_ERR_OK && context->wellFormed == 0 &&
        context->instate == XML_PARSER_EOF) {
      const xmlError* last = xmlCtxtGetLastError(context);
      if (last != nullptr && last->message != nullptr) {
        Fail(last->line, last->int2, last->message);
      } else {
        Fail(context->input != nullptr ? context->input->line : 0,
             context->input != nullptr ? context->input->col : 0,
             "The document is not well-formed");
      }
    }
    return !failed;
  }

  static Parser& Of(void* user) { return *static_cast<Parser*>(user); }

  static void OnStartElement(void* user, const xmlChar* localName, const xmlChar* /*prefix*/,
                             const xmlChar* uri, int /*namespaceCount*/,
                             const xmlChar** /*namespaces*/, int attributeCount, int /*defaulted*/,
                             const xmlChar** attributes) {
    Parser& p = Of(user);
    p.rootSeen = true;
    if (p.depth == kMaxDepth) {
      p.Fail(p.context->input->line, p.context->input->col,
             "Excessive depth in document: more than 256 elements are open");
      xmlStopParser(p.context);
      return;
    }
    ++p.depth;
    p.events.StartElement(XmlView(localName), XmlView(uri), p.StartLine());
    // Five pointers an attribute: local name, prefix, namespace, value and its end.
    for (int i = 0; i < attributeCount; ++i, attributes += 5) {
      const char* value = reinterpret_cast<const char*>(attributes[3]);
      const std::string_view text(
          value, static_cast<std::size_t>(reinterpret_cast<const char*>(attributes[4]) - value));
      p.events.Attribute(XmlView(attributes[0]), p.AttributeValue(text));
    }
  }

  // The parser stands at the end of the start tag. Unless the line has changed since the last
  // event, the tag spans no line end; otherwise the lines it spans are counted back to its "<",
  // the only one in it, since none may stand in an attribute value.
  std::int64_t StartLine() {
    const xmlParserInput& input = *context->input;
    std::int64_t line = input.line;
    if (line != lastLine) {
      lastLine = line;
      for (const xmlChar* at = input.cur; at > input.base && *--at != '<';) {
        if (*at == '\n') --line;
      }
    }
    return line;
  }

  // Without entity expansion the parser leaves an ampersand in a value as "&#38;" and a
  // reference to a declared entity as "&name;": the one becomes "&", the other nothing.
  std::string_view AttributeValue(std::string_view raw) {
    if (raw.find('&') == std::string_view::npos) return raw;
    attributeValue.clear();
    for (std::size_t at = 0; at < raw.size();) {
      const std::size_t amp = raw.find('&', at);
      attributeValue.append(raw.substr(at, amp - at));
      if (amp == std::string_view::npos) break;
      const std::size_t semicolon = raw.find(';', amp);
      if (semicolon == std::string_view::npos) {
        attributeValue.append(raw.substr(amp));
        break;
      }
      if (raw.substr(amp, semicolon - amp + 1) == "&#38;") attributeValue += '&';
      at = semicolon + 1;
    }
    return attributeValue;
  }

  static void OnEndElement(void* user, const xmlChar* /*localName*/, const xmlChar* /*prefix*/,
                           const xmlChar* /*uri*/) {
    Parser& p = Of(user);
    --p.depth;
    p.lastLine = p.context->input->line;
    p.events.EndElement();
  }

  static void OnText(void* user, const xmlChar* text, int length) {
    Parser& p = Of(user);
    p.lastLine = p.context->input->line;
    p.events.Text(
        std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
  }

  static void OnError(void* user, xmlErrorPtr error) {
    if (error == nullptr || error->level != XML_ERR_FATAL) return;
    Parser& p = Of(user);
    p.Fail(error->line, error->int2, p.Words(*error));
  }

  // The parser's words, except where its push mode words an ending badly: it calls any document
  // cut short "extra content", and text that is no XML at all an empty document.
  std::string_view Words(const xmlError& error) const {
    if (error.code == XML_ERR_DOCUMENT_EMPTY) {
      return "Start tag expected, '<' not found: this is not an XML document";
    }
    if (error.code == XML_ERR_DOCUMENT_END && finished) {
      if (!rootSeen) {
        return written ? "Premature end of data: the document is cut short before its root element"
                       : "Document is empty";
      }
      if (depth > 0) return "Premature end of data: the document is cut short";
    }
    return error.message != nullptr ? std::string_view(error.message)
                                    : std::string_view("The document is not well-formed");
  }

  // The document type, kept only for the entities it declares, so that a reference to one is
  // known to be declared.
  static void OnStartDocument(void* user) { xmlSAX2StartDocument(Of(user).context); }
  static void OnInternalSubset(void* user, const xmlChar* name, const xmlChar* externalId,
                               const xmlChar* systemId) {
    if (externalId != nullptr || systemId != nullptr) Of(user).declared = true;
    xmlSAX2InternalSubset(Of(user).context, name, externalId, systemId);
  }
  static void OnEntityDecl(void* user, const xmlChar* name, int type, const xmlChar* publicId,
                           const xmlChar* systemId, xmlChar* content) {
    Of(user).declared = true;
    xmlSAX2EntityDecl(Of(user).context, name, type, publicId, systemId, content);
  }
  // The other declarations are only noted.
  static void OnElementDecl(void* user, const xmlChar*, int, xmlElementContentPtr) {
    Of(user).declared = true;
  }
  static void OnAttributeDecl(void* user, const xmlChar*, const xmlChar*, int, int, const xmlChar*,
                              xmlEnumerationPtr values) {
    Of(user).declared = true;
    if (values != nullptr) xmlFreeEnumeration(values);
  }
  static void OnNotationDecl(void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
    Of(user).declared = true;
  }
  static void OnUnparsedEntityDecl(void* user, const xmlChar*, const xmlChar*, const xmlChar*,
                                   const xmlChar*) {
    Of(user).declared = true;
  }

  // An entity the document declares is never expanded. The parser is handed a stand-in that
  // looks already read and expanded, so it neither parses the replacement text (once or at each
  // reference, however deeply the entities nest) nor loads an external one; it only reports the
  // reference, which is dropped. Checks that need no expansion still apply (an undeclared
  // entity, "<" in one referenced by an attribute value, an unparsed entity).
  static xmlEntityPtr OnGetEntity(void* user, const xmlChar* name) {
    Parser& p = Of(user);
    xmlEntityPtr declared = xmlGetPredefinedEntity(name);
    if (declared != nullptr) return declared;
    if (p.context->myDoc == nullptr) return nullptr;
    declared = xmlGetDocEntity(p.context->myDoc, name);
    if (declared == nullptr || declared->etype != XML_INTERNAL_GENERAL_ENTITY) return declared;
    Renew(p.standIn);
    p.standIn.type = XML_ENTITY_DECL;
    p.standIn.name = declared->name;
    p.standIn.content = declared->content;
    p.standIn.length = declared->length;
    p.standIn.etype = XML_INTERNAL_GENERAL_ENTITY;
    p.standIn.children = &p.expansion;
    p.standIn.last = &p.expansion;
    // Even: read, counted once a reference; odd: its text holds "<".
    p.standIn.checked = 2;
    if (declared->content != nullptr &&
        std::strchr(reinterpret_cast<const char*>(declared->content), '<') != nullptr) {
      p.standIn.checked |= 1;
    }
    return &p.standIn;
  }
  // A parameter entity is never read either: whatever it holds, it is taken for an external one
  // the parser does not load, after which it takes undeclared entities for declared there.
  static xmlEntityPtr OnGetParameterEntity(void* user, const xmlChar* name) {
    Parser& p = Of(user);
    if (p.context->myDoc == nullptr) return nullptr;
    const xmlEntity* declared = xmlGetParameterEntity(p.context->myDoc, name);
    if (declared == nullptr) return nullptr;
    p.context->hasPErefs = 1;
    Renew(p.parameterStandIn);
    p.parameterStandIn.type = XML_ENTITY_DECL;
    p.parameterStandIn.name = declared->name;
    p.parameterStandIn.etype = XML_EXTERNAL_PARAMETER_ENTITY;
    return &p.parameterStandIn;
  }
  static void OnReference(void* /*user*/, const xmlChar* /*name*/) {}

  ScanEvents& events;
  xmlParserCtxtPtr context = nullptr;
  ScanFault fault;
  bool failed = false;
  static constexpr std::int64_t kMaxDepth = 256;

  bool finished = false;
  bool written = false;        // something besides white space has come
  bool rootSeen = false;       // the root has begun
  bool declared = false;       // the document type declares something, or names one outside
  std::int64_t depth = 0;      // elements open
  std::int64_t lastLine = 0;   // the parser's line at the last event
  std::string attributeValue;  // reused from value to value
  xmlEntity standIn{};
  xmlEntity parameterStandIn{};
  xmlNode expansion{};
};

DocumentScan::DocumentScan(ScanEvents& events) : parser_(std::make_unique<Parser>(events)) {
  InitXmlLibrary();
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = &Parser::OnStartElement;
  sax.endElementNs = &Parser::OnEndElement;
  sax.characters = &Parser::OnText;
  sax.ignorableWhitespace = &Parser::OnText;
  sax.cdataBlock = &Parser::OnText;
  sax.serror = &Parser::OnError;
  sax.startDocument = &Parser::OnStartDocument;
  sax.internalSubset = &Parser::OnInternalSubset;
  sax.entityDecl = &Parser::OnEntityDecl;
  sax.elementDecl = &Parser::OnElementDecl;
  sax.attributeDecl = &Parser::OnAttributeDecl;
  sax.notationDecl = &Parser::OnNotationDecl;
  sax.unparsedEntityDecl = &Parser::OnUnparsedEntityDecl;
  sax.getEntity = &Parser::OnGetEntity;
  sax.reference = &Parser::OnReference;
  sax.getParameterEntity = &Parser::OnGetParameterEntity;
  // No external subset is ever asked for, so none is read.
  parser_->context = xmlCreatePushParserCtxt(&sax, parser_.get(), nullptr, 0, nullptr);
  if (parser_->context == nullptr) {
    parser_->Fail(0, 0, "The parser cannot be created");
    return;
  }
  // Never XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_HUGE: entities stay unexpanded, no
  // document type is loaded, and the parser's limits on names and values hold. Its depth limit
  // only guards the tree it builds, which this scan never has it build: the depth is bounded by
  // OnStartElement.
  xmlCtxtUseOptions(parser_->context, XML_PARSE_NONET);
}

DocumentScan::~DocumentScan() = default;

bool DocumentScan::Write(std::string_view bytes) {
  Parser& p = *parser_;
  if (p.failed || p.finished) return false;
  if (!p.written) {
    p.written = bytes.find_first_not_of(" \t\r\n") != std::string_view::npos;
  }
  while (!bytes.empty()) {
    const std::size_t piece = std::min<std::size_t>(bytes.size(), INT_MAX / 2);
    const int code = xmlParseChunk(p.context, bytes.data(), static_cast<int>(piece), 0);
    if (!p.Settle(code)) return false;
    bytes.remove_prefix(piece);
  }
  return true;
}

bool DocumentScan::Finish() {
  Parser& p = *parser_;
  if (p.failed) return false;
  if (p.finished) return true;
  p.finished = true;
  const int code = xmlParseChunk(p.context, nullptr, 0, 1);
  return p.Settle(code);
}

const ScanFault& DocumentScan::fault() const {
  return parser_->fault;
}

bool DocumentScan::declarations() const {
  return parser_->declared;
}

}  // namespace ledgerix
