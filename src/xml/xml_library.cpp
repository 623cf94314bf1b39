#include "xml/xml_library.h"

#include <libxml/parser.h>

#include <mutex>
#include <string_view>

#include "xml/embedded_schemas.h"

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

}  // namespace

void InitXmlLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    xmlSetExternalEntityLoader(EmbeddedLoader);
  });
}

}  // namespace ledgerix
