#pragma once

#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "testing/temp_dir.h"
#include "xml/document.h"

namespace ledgerix::testing_support {

// The namespace declarations of the JPK_PKPIR root of a form variant (1, 2 or 3), as an
// attribute list for AddNode.
std::u16string JpkRootAttributes(int variant);

// A document built through the real writer: `writer()` has the root "JPK" open, with the
// namespaces of the variant (or the attribute list given); `Save()` saves it as "doc.xml" (in a
// directory of its own, or the one given) and gives the root as read back from the file.
class SectionDocument {
 public:
  explicit SectionDocument(int variant = 2);
  SectionDocument(const std::u16string& rootAttributes, const std::filesystem::path& directory);
  TXML& writer() { return *xml_; }
  pugi::xml_node Save();
  // The document Save read back, for the caller to keep.
  std::unique_ptr<pugi::xml_document> Take() {
    return std::make_unique<pugi::xml_document>(std::move(doc_));
  }
  std::filesystem::path file() const { return directory_ / "doc.xml"; }

 private:
  TempDir dir_;
  std::filesystem::path directory_;
  std::unique_ptr<TXML> xml_;
  pugi::xml_document doc_;
};

// An element and everything below it, one element a line, indented by two per level:
// the name, its attributes as ` @name="value"`, and the text of a leaf as ` = "text"`.
std::string Tree(pugi::xml_node node);

// The names of the child elements, joined by blanks.
std::string ChildNames(pugi::xml_node node);

}  // namespace ledgerix::testing_support
