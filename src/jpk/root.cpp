/*
 * Builds the attribute text of a root element as name^value pairs joined by "|", with one shared
 * helper for the 2024 structures and a longer list, ending in the schema location, for the older
 * variants.
 */
#include "jpk/root.h"

#include "base/unicode.h"
#include "build_settings.h"

namespace ledgerix {

namespace {

// `path` has to bring its own leading slash, since none is put between host and path.
std::u16string Uri(const char* host, const char16_t* path) {
  return Utf8ToUtf16(build::kUriScheme) + u"://" + Utf8ToUtf16(host) + path;
}

// The structures of 2024 declare only what they use: their own namespace and the common
// structures of 2022 that type the taxpayer's identification.
std::u16string Atrybuty2024(const char16_t* wzor) {
  return u"xmlns:etd^" +
         Uri(build::kHostSchemas, u"/xml/schematy/dziedzinowe/mf/2022/01/05/eD/DefinicjeTypy/") +
         u"|xmlns^" + Uri(build::kHostForms, wzor);
}

}  // namespace

std::u16string AtrybutyKorzeniaEWP() {
  return Atrybuty2024(u"/wzor/2024/10/30/10301/");
}

std::u16string AtrybutyKorzenia(std::int32_t warForm) {
  if (warForm == 3) return Atrybuty2024(u"/wzor/2024/10/30/10302/");
  // Only 1 selects the first addresses; 2, and equally 0 or 4, takes the second ones, so a new
  // variant needs a branch of its own.
  const bool pierwszy = warForm == 1;
  return u"xmlns:xsi^" + Uri(build::kHostW3c, u"/2001/XMLSchema-instance") +  //
         u"|xmlns:etd^" +
         Uri(build::kHostSchemas, u"/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/") +
         u"|xmlns:kck^" +
         Uri(build::kHostSchemas, u"/xml/schematy/dziedzinowe/mf/2013/05/23/eD/KodyCECHKRAJOW/") +
         u"|xmlns^" +
         Uri(build::kHostForms,
             pierwszy ? u"/wzor/2016/03/09/03096/" : u"/wzor/2016/10/26/10262/") +
         u"|xsi:noNamespaceSchemaLocation^" +
         Uri(build::kHostDocuments,
             pierwszy ? u"/documents/764034/5134536/Schemat_JPK_PKPIR_v1-0.xsd"
                      : u"/documents/764034/5134536/Schemat_JPK_PKPIR(2)_v1-0.xsd");
}

}  // namespace ledgerix
