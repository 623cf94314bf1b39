/*
 * Prepares rows for sorting by one column. The constructor picks text or value comparison from the
 * field type, Fill then readies an Item per row, and Less compares two Items.
 */
#include "dbf/column_order.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace ledgerix::dbf {

namespace {

// Fill calls this just for non-text columns, so default means N or F.
OrderKey KeyOf(char type, std::string_view raw) {
  switch (type) {
    case 'D':
      return DateKey(raw);
    case 'L':
      return LogicalKey(raw);
    default:
      return NumberKey(raw);
  }
}

}  // namespace

ColumnOrder::ColumnOrder(const FieldInfo& field, int codePage) : field_(field) {
  switch (field.type) {
    case 'N':
    case 'F':
    case 'D':
    case 'L':
      text_ = false;
      break;
    default:
      text_ = true;
      std::string bytes(256, '\0');
      for (int b = 0; b < 256; ++b) bytes[static_cast<std::size_t>(b)] = static_cast<char>(b);
      // Decoding all 256 byte values once makes each comparison a table lookup. The result must
      // hold one unit per byte, in byte order.
      const std::u16string units = platform::DecodeCodePage(codePage, bytes);
      std::copy(units.begin(), units.end(), unit_.begin());
  }
}

void ColumnOrder::Fill(Item& item, const char* record, std::uint32_t slot) const {
  item.record = record;
  item.slot = slot;
  if (!text_)
    item.key = KeyOf(field_.type, std::string_view(record + field_.offset, field_.length));
}

int ColumnOrder::CompareText(const char* x, const char* y) const {
  const std::string_view a = TrimTrailing(std::string_view(x + field_.offset, field_.length));
  const std::string_view b = TrimTrailing(std::string_view(y + field_.offset, field_.length));
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // The unsigned cast keeps bytes from 0x80 up from becoming negative indexes.
    const char16_t u = unit_[static_cast<unsigned char>(a[i])];
    const char16_t v = unit_[static_cast<unsigned char>(b[i])];
    if (u != v) return u < v ? -1 : 1;
  }
  // With a common prefix the shorter text sorts first: "AB" before "ABC".
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace ledgerix::dbf
