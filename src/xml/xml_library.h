#pragma once

// libxml2's global state, set up once for the whole process, and its strings as views.

#include <libxml/xmlstring.h>

#include <string_view>

namespace ledgerix {

// A string libxml2 hands over (UTF-8, ended by a zero); empty for none.
inline std::string_view XmlView(const xmlChar* text) {
  return text == nullptr ? std::string_view()
                         : std::string_view(reinterpret_cast<const char*>(text));
}

// Initialises libxml2 and installs the loader of external resources, once, whichever thread
// comes first: every later call returns at once. The loader serves the published addresses of
// the schemas from the copies compiled into the program and refuses anything else, so no parse
// or schema compilation ever reads a file or touches the network.
void InitXmlLibrary();

}  // namespace ledgerix
