#include <string>

#include "base/error.h"
#include "platform/files.h"
#include "xml/document.h"
#include "xml/reader/pugi_document.h"

namespace ledgerix {

bool TXML::Odczyt() {
  const std::u16string path = Sciezka + Plik;
  if (!platform::FileExists(path)) return false;
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) throw Error(u"Cannot read " + path);
  std::unique_ptr<LoadedDocument> loaded = ParseDocument(bytes, path);
  // A document being written is given up, and the open nodes belonged to the one replaced.
  DiscardWriting();
  tryb_ = Tryb::Odczyt;
  loaded_ = std::move(loaded);
  return true;
}

}  // namespace ledgerix
