#pragma once

#include <array>
#include <cstdint>

#include "dbf/dbf_file.h"
#include "dbf/values.h"

namespace ledgerix::dbf {

// The order of the rows of a table by one column: numbers, dates and logicals (types N, F, D
// and L) by value, unreadable values first; any other type as text, by the code units its bytes
// decode to in the table's code page, without trailing blanks and NULs. Rows of equal values
// keep file order: their slots break the tie, so no two rows are equal.
class ColumnOrder {
 public:
  // A row's place in the order.
  struct Item {
    OrderKey key;                  // the value, for a column that is not compared as text
    const char* record = nullptr;  // the record's bytes; texts are compared there
    std::uint32_t slot = 0;
  };

  ColumnOrder(const FieldInfo& field, int codePage);

  void Fill(Item& item, const char* record, std::uint32_t slot) const;
  bool Less(const Item& x, const Item& y) const {
    if (text_) {
      const int c = CompareText(x.record, y.record);
      if (c != 0) return c < 0;
    } else {
      if (x.key < y.key) return true;
      if (y.key < x.key) return false;
    }
    return x.slot < y.slot;
  }
  // Whether the value is compared where the record lies (the record must then outlive the
  // comparison).
  bool ComparesText() const { return text_; }
  const FieldInfo& field() const { return field_; }

 private:
  int CompareText(const char* x, const char* y) const;

  FieldInfo field_;
  bool text_ = false;
  std::array<char16_t, 256> unit_{};  // the code unit of each byte
};

}  // namespace ledgerix::dbf
