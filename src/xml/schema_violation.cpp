/*
 * Tracks where the parse stands in the document and turns the validator's complaints into
 * described violations with a section, a row and a value. The locator must hear of an element's
 * start and attributes, its text or its end before the validator does, so that a complaint can be
 * matched to the element now open or the one just closed. Locate tells the two apart by the name
 * quoted in the message, and Describe stores the entry. What is not known by then, an open
 * element's text or its row's number, is filled in by EndElement.
 */
#include "xml/schema_violation.h"

#include "base/unicode.h"
#include "support/text.h"

namespace ledgerix {

namespace {

// The local name quoted after `label` ("Element '", "attribute '") in a message, or nothing.
std::string_view QuotedName(std::string_view message, std::string_view label) {
  const std::size_t at = message.find(label);
  if (at == std::string_view::npos) return {};
  const std::size_t begin = at + label.size();
  const std::size_t end = message.find('\'', begin);
  if (end == std::string_view::npos) return {};
  std::string_view name = message.substr(begin, end - begin);
  // The namespace goes before a prefix is looked for, since a URI can hold colons of its own:
  // {urn:x}a:K becomes a:K, then K.
  const std::size_t brace = name.rfind('}');
  if (brace != std::string_view::npos) name.remove_prefix(brace + 1);
  const std::size_t colon = name.find(':');
  if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
  return name;
}

}  // namespace

std::u16string CleanMessage(std::string_view message) {
  std::string clean;
  clean.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '{') {
      const std::size_t close = message.find('}', i);
      const std::string_view inside = close == std::string_view::npos
                                          ? std::string_view()
                                          : message.substr(i + 1, close - i - 1);
      // The quote test keeps a set of allowed values that are themselves URIs. Without a closing
      // brace `inside` is empty, both cases are passed over and the brace is copied as text.
      if (inside.find("://") != std::string_view::npos &&
          inside.find('\'') == std::string_view::npos) {
        i = close;
        continue;
      }
      // A long set of allowed values (currencies, tax offices) is cut after its first ones.
      constexpr std::size_t kSetShown = 40;
      if (inside.starts_with('\'') && inside.size() > kSetShown) {
        // The separator may begin at position 40 at the latest, so values stay whole. Seven quoted
        // three-letter codes take 47 bytes, with separators at 5, 12 and so on to 40: six codes
        // are shown.
        const std::size_t cut = inside.rfind(", ", kSetShown);
        if (cut != std::string_view::npos) {
          clean += '{';
          clean.append(inside.substr(0, cut));
          clean += ", ...}";
          i = close;
          continue;
        }
      }
    }
    clean.push_back(message[i]);
  }
  while (!clean.empty() && (clean.back() == '\n' || clean.back() == '\r' || clean.back() == ' ')) {
    clean.pop_back();
  }
  return Utf8ToUtf16(clean);
}

void ViolationLocator::Text(std::string_view text) {
  // text_ never grows past kValueKept, so the subtraction below cannot wrap.
  if (text_.size() + text.size() > kValueKept) {
    textLonger_ = true;
    text = text.substr(0, kValueKept - text_.size());
  }
  text_.append(text);
}

void ViolationLocator::StartElement(std::string_view localName, std::string_view nameSpace) {
  if (depth_ > 0) stack_[depth_ - 1].hasChildren = true;
  // Closed elements leave their slots for reuse, so depth_, not the stack's size, tells which
  // entries are open.
  if (stack_.size() == depth_) stack_.emplace_back();
  Open& open = stack_[depth_++];
  const bool row = rowNames_.Begins(depth_, localName, nameSpace);
  open.name.assign(localName);
  open.hasChildren = false;
  open.attributeCount = 0;
  text_.clear();
  textLonger_ = false;
  if (depth_ <= 2) {
    // A section begins (or the root): the place of later complaints changes.
    section_.assign(open.name);
    // Complaints still waiting for the previous row's number go without one, rather than take the
    // next row's.
    pendingK1_.clear();
    inRow_ = row;
    if (inRow_) {
      ++row_;
      k1_.clear();
      k1Known_ = false;
    }
  }
}

void ViolationLocator::Attribute(std::string_view localName, std::string_view value) {
  Open& open = stack_[depth_ - 1];
  if (open.attributes.size() == open.attributeCount) open.attributes.emplace_back();
  auto& [name, text] = open.attributes[open.attributeCount++];
  name.assign(localName);
  text.assign(value);
}

void ViolationLocator::EndElement() {
  if (depth_ == 0) return;
  Open& open = stack_[--depth_];
  endedName_.assign(open.name);
  endedDepth_ = depth_ + 1;
  endedLeaf_ = !open.hasChildren;
  endedText_.assign(endedLeaf_ ? text_ : std::string());
  endedLonger_ = endedLeaf_ && textLonger_;
  text_.clear();
  textLonger_ = false;
  for (auto it = pendingValues_.begin(); it != pendingValues_.end();) {
    // The entry holds the element's index in stack_, which equals depth_ once it is closed: an
    // element at depth 3 was noted as 2.
    if (it->second != depth_) {
      ++it;
      continue;
    }
    if (endedLeaf_) details_[it->first].value = ShownValue(endedText_, endedLonger_, kValueShown);
    it = pendingValues_.erase(it);
  }
  // Depth 2 after the decrement means a direct child of the row; the first such element settles
  // the number.
  if (inRow_ && depth_ == 2 && endedName_ == kRowNumberElement && !k1Known_) {
    k1_ = ShownValue(endedText_, endedLonger_, kValueShown);
    k1Known_ = true;
    for (const std::size_t i : pendingK1_) details_[i].k1 = k1_;
    pendingK1_.clear();
  }
}

ComplaintPlace ViolationLocator::Locate(std::string_view message) const {
  ComplaintPlace place;
  place.element = QuotedName(message, "Element '");
  place.attribute = QuotedName(message, "attribute '");
  place.aboutOpen =
      !place.element.empty() && depth_ > 0 && stack_[depth_ - 1].name == place.element;
  place.aboutEnded = !place.aboutOpen && !place.element.empty() && endedName_ == place.element;
  // A complaint about the root itself lies in no section; any other lies in the section begun
  // last, which stays current until the next one begins.
  place.root = (place.aboutOpen && depth_ == 1) || (place.aboutEnded && endedDepth_ == 1);
  place.inRow = inRow_ && !place.root;
  place.row = row_;
  place.depth = depth_;
  return place;
}

void ViolationLocator::Describe(const ComplaintPlace& place, std::string_view message,
                                std::int64_t documentRow) {
  SchemaViolation v;
  v.message = CleanMessage(message);
  v.element = Utf8ToUtf16(place.element);
  // Closing the root leaves its slot in place, so its name can still be read here afterwards.
  v.section = Utf8ToUtf16(place.root ? stack_[0].name : section_);
  if (place.inRow) {
    v.row = documentRow;
    v.k1 = k1_;
  }
  // The place the entry takes when pushed below. An index stays right when details_ grows and
  // moves its elements; a pointer would not.
  const std::size_t index = details_.size();
  if (place.aboutOpen) {
    // The element open last: its start was complained about.
    const Open& open = stack_[depth_ - 1];
    if (!place.attribute.empty()) {
      for (std::size_t i = 0; i < open.attributeCount; ++i) {
        if (open.attributes[i].first == place.attribute)
          v.value = ShownValue(open.attributes[i].second, false, kValueShown);
      }
    } else {
      pendingValues_.emplace_back(index, depth_ - 1);
    }
  } else if (place.aboutEnded && endedLeaf_) {
    // The element closed last: its text or its content was complained about.
    v.value = ShownValue(endedText_, endedLonger_, kValueShown);
  }
  if (place.inRow && !k1Known_) pendingK1_.push_back(index);
  details_.push_back(std::move(v));
}

}  // namespace ledgerix
