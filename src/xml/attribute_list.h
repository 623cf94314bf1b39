#pragma once

// The attributes of an element as the writing calls take them: one text of items separated by
// "|", each item a name, "^" and a value (the name is everything before the first "^").

#include <string_view>

namespace ledgerix {

struct AttributeItem {
  std::u16string_view name;
  std::u16string_view value;
  bool separated;  // the item holds "^"
};

// Calls visit for every non-empty item of an attribute list, in order; stops when it returns
// false.
template <class Visit>
void ForEachItem(std::u16string_view list, Visit visit) {
  std::size_t from = 0;
  while (from < list.size()) {
    std::size_t bar = list.find(u'|', from);
    if (bar == std::u16string_view::npos) bar = list.size();
    const std::u16string_view item = list.substr(from, bar - from);
    from = bar + 1;
    if (item.empty()) continue;
    const std::size_t caret = item.find(u'^');
    const AttributeItem parsed =
        caret == std::u16string_view::npos
            ? AttributeItem{item, {}, false}
            : AttributeItem{item.substr(0, caret), item.substr(caret + 1), true};
    if (!visit(parsed)) return;
  }
}

inline constexpr std::u16string_view kXmlnsColon = u"xmlns:";

// Whether the attribute declares a namespace prefix ("xmlns:p").
inline bool IsPrefixDeclaration(std::u16string_view name) {
  return name.starts_with(kXmlnsColon);
}

// Whether the attribute list itself declares the prefix.
bool ListDeclares(std::u16string_view list, std::u16string_view prefix);

// The value the list finally gives the attribute: that of its last item of the name.
std::u16string_view FinalValue(std::u16string_view list, std::u16string_view name);

// Whether an item before the one at `before` (a position in the list) has the same name.
bool NamedEarlier(std::u16string_view list, std::u16string_view name, const char16_t* before);

// Calls set(name, value) for every attribute the list gives, in order: once per name, with the
// value of its last item, and never for an empty default namespace declaration, which would
// take the element out of the namespace of its ancestors.
template <class Set>
void ForEachAttribute(std::u16string_view list, Set set) {
  ForEachItem(list, [&](const AttributeItem& item) {
    if (NamedEarlier(list, item.name, item.name.data())) return true;
    const std::u16string_view value = FinalValue(list, item.name);
    if (item.name != u"xmlns" || !value.empty()) set(item.name, value);
    return true;
  });
}

}  // namespace ledgerix
