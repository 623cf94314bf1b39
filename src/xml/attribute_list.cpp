/*
 * Answers questions about one attribute list by walking its items anew on each call; returned
 * views and compared positions point into the caller's text.
 */
#include "xml/attribute_list.h"

namespace ledgerix {

bool ListDeclares(std::u16string_view list, std::u16string_view prefix) {
  bool found = false;
  ForEachItem(list, [&](const AttributeItem& item) {
    found = IsPrefixDeclaration(item.name) && item.name.substr(kXmlnsColon.size()) == prefix;
    return !found;
  });
  return found;
}

std::u16string_view FinalValue(std::u16string_view list, std::u16string_view name) {
  std::u16string_view value;
  ForEachItem(list, [&](const AttributeItem& item) {
    // No early stop, since a later item overrides: "a^1|a^2" gives "2" for a.
    if (item.name == name) value = item.value;
    return true;
  });
  return value;
}

bool NamedEarlier(std::u16string_view list, std::u16string_view name, const char16_t* before) {
  bool found = false;
  ForEachItem(list, [&](const AttributeItem& item) {
    // Compares addresses, so `before` must point into the text `list` views.
    if (item.name.data() >= before) return false;
    found = item.name == name;
    return !found;
  });
  return found;
}

}  // namespace ledgerix
