#include "xml/schema_compile.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <mutex>
#include <string_view>
#include <utility>

#include "base/unicode.h"
#include "xml/embedded_schemas.h"
#include "xml/schema_violation.h"

namespace ledgerix {

namespace {

// The schemas name each other by their published addresses; every such address is served from
// the copy compiled into the program, and anything else is refused, so the check reads no file
// and never touches the network.
xmlParserInputPtr EmbeddedLoader(const char* url, const char* /*id*/, xmlParserCtxtPtr context) {
  if (url == nullptr || context == nullptr) return nullptr;
  const std::string_view address(url);
  const std::size_t slash = address.rfind('/');
  const bool published = address.starts_with("http://crd.gov.pl/xml/schematy/") ||
                         address.starts_with("http://www.mf.gov.pl/documents/") ||
                         address.starts_with("http://jpk.mf.gov.pl/");
  const schemas::EmbeddedFile* file = published && slash != std::string_view::npos
                                          ? schemas::FindFile(address.substr(slash + 1))
                                          : nullptr;
  if (file == nullptr) return nullptr;
  xmlParserInputBufferPtr buffer =
      xmlParserInputBufferCreateMem(reinterpret_cast<const char*>(file->data),
                                    static_cast<int>(file->size), XML_CHAR_ENCODING_NONE);
  if (buffer == nullptr) return nullptr;
  xmlParserInputPtr input = xmlNewIOInputStream(context, buffer, XML_CHAR_ENCODING_NONE);
  if (input == nullptr) {
    xmlFreeParserInputBuffer(buffer);
    return nullptr;
  }
  // The address stays the schema's base, as if it had come from there.
  input->filename = reinterpret_cast<const char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(url)));
  return input;
}

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    xmlSetExternalEntityLoader(EmbeddedLoader);
  });
}

}  // namespace

const char* SchemaFileName(SchemaCheck::Form form) {
  switch (form) {
    case SchemaCheck::Form::Variant1:
      return "Schemat_JPK_PKPIR_v1-0.xsd";
    case SchemaCheck::Form::Variant3:
      return "Schemat_JPK_PKPIR(3)_v1-0.xsd";
    case SchemaCheck::Form::Variant2:
      break;
  }
  return "Schemat_JPK_PKPIR(2)_v1-0.xsd";
}

CompiledSchema CompiledSchema::Compile(SchemaCheck::Form form) {
  xmlSchemaParserCtxtPtr parser = nullptr;
  CompiledSchema compiled;
  std::string schemaErrors;
  try {
    InitLibrary();
    const schemas::EmbeddedFile* main = schemas::FindFile(SchemaFileName(form));
    if (main != nullptr) {
      parser = xmlSchemaNewMemParserCtxt(reinterpret_cast<const char*>(main->data),
                                         static_cast<int>(main->size));
    }
    if (parser != nullptr) {
      xmlSchemaSetParserStructuredErrors(
          parser,
          [](void* context, xmlErrorPtr error) {
            if (error != nullptr && error->message != nullptr && error->level != XML_ERR_WARNING)
              static_cast<std::string*>(context)->append(error->message);
          },
          &schemaErrors);
      compiled.schema_ = xmlSchemaParse(parser);
    }
  } catch (...) {
    // Leaves the schema missing; the words below say so.
  }
  if (parser != nullptr) xmlSchemaFreeParserCtxt(parser);
  if (compiled.schema_ == nullptr) {
    compiled.failure_ = u"The schema " + Utf8ToUtf16(SchemaFileName(form)) +
                        u" cannot be compiled: " + CleanMessage(schemaErrors);
  }
  return compiled;
}

CompiledSchema::~CompiledSchema() {
  if (schema_ != nullptr) xmlSchemaFree(schema_);
}

CompiledSchema::CompiledSchema(CompiledSchema&& other) noexcept
    : schema_(std::exchange(other.schema_, nullptr)), failure_(std::move(other.failure_)) {}

CompiledSchema& CompiledSchema::operator=(CompiledSchema&& other) noexcept {
  if (this != &other) {
    if (schema_ != nullptr) xmlSchemaFree(schema_);
    schema_ = std::exchange(other.schema_, nullptr);
    failure_ = std::move(other.failure_);
  }
  return *this;
}

namespace schemas {

const EmbeddedFile* FindFile(std::string_view name) {
  for (std::size_t i = 0; i < kFileCount; ++i) {
    if (name == kFiles[i].name) return &kFiles[i];
  }
  return nullptr;
}

}  // namespace schemas

}  // namespace ledgerix
