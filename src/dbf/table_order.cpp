// The order of a table by one column: the index built when the table is opened, and the walk in
// that order, which reads the records a window at a time.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <numeric>

#include "base/unicode.h"
#include "dbf/table.h"
#include "dbf/values.h"
#include "platform/codepage.h"

namespace ledgerix {

namespace {

// A walk in the order of a column: the records held at once, the most read in one go, and the
// largest gap between two wanted records that is read through rather than skipped.
constexpr std::size_t kWindowBytes = 24 << 20;
constexpr std::size_t kRunBytes = 1 << 20;
constexpr std::size_t kGapBytes = 32 << 10;

// How the values of the order column compare.
enum class OrderKind { kNone, kKey, kText };

OrderKind KindOf(char type) {
  switch (type) {
    case 'N':
    case 'F':
    case 'D':
    case 'L':
      return OrderKind::kKey;
    default:
      return OrderKind::kText;
  }
}

dbf::OrderKey KeyOf(char type, std::string_view raw) {
  switch (type) {
    case 'D':
      return dbf::DateKey(raw);
    case 'L':
      return dbf::LogicalKey(raw);
    default:
      return dbf::NumberKey(raw);
  }
}

// Texts compare by the code units they decode to, without their trailing blanks and NULs.
class TextOrder {
 public:
  explicit TextOrder(int codePage) {
    std::string bytes(256, '\0');
    for (int b = 0; b < 256; ++b) bytes[static_cast<std::size_t>(b)] = static_cast<char>(b);
    const std::u16string units = platform::DecodeCodePage(codePage, bytes);
    std::copy(units.begin(), units.end(), unit_.begin());
  }
  int Compare(std::string_view a, std::string_view b) const {
    a = dbf::TrimTrailing(a);
    b = dbf::TrimTrailing(b);
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      const char16_t x = unit_[static_cast<unsigned char>(a[i])];
      const char16_t y = unit_[static_cast<unsigned char>(b[i])];
      if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  }

 private:
  std::array<char16_t, 256> unit_{};
};

}  // namespace

void TUniTable::BuildOrder(int orderField) {
  const std::uint32_t slots = std::min<std::uint32_t>(file_->slotCount(), INT32_MAX);
  const dbf::FieldInfo* field =
      orderField < 0 ? nullptr : &file_->fields()[static_cast<std::size_t>(orderField)];
  const OrderKind kind = field == nullptr ? OrderKind::kNone : KindOf(field->type);
  const TextOrder textOrder(file_->codePage());
  const auto valueOf = [&](const char* record) {
    return std::string_view(record + field->offset, field->length);
  };

  // Visits the rows in file order, while visit(slot, record) returns true; counts the rows and
  // the deleted records on the way.
  std::int32_t rows = 0, deleted = 0;
  const auto walk = [&](auto visit) {
    rows = 0;
    deleted = 0;
    end_ = slots;
    for (std::uint32_t slot = 0; slot < slots; ++slot) {
      const char* record = file_->Record(slot);
      if (record == nullptr) throw CannotRead();
      // The end mark where the header counts another record: the file was cut short there.
      if (record[0] == dbf::kEndMark) {
        throw dbf::TableDamage(name_, u"record " + Utf8ToUtf16(std::to_string(slot + 1)) +
                                          u" of the " + Utf8ToUtf16(std::to_string(slots)) +
                                          u" the header counts starts with the end mark 0x1A");
      }
      if (record[0] == dbf::kDeletedMark) {
        ++deleted;
        continue;
      }
      if (!visit(slot, record)) return false;
      ++rows;
    }
    return true;
  };

  // First pass: whether the file is already in order (the common case). It stops at the first
  // row out of order.
  dbf::OrderKey previousKey;
  std::string previousText;
  const bool inOrder = walk([&](std::uint32_t, const char* record) {
    if (kind == OrderKind::kKey) {
      const dbf::OrderKey key = KeyOf(field->type, valueOf(record));
      if (rows > 0 && key < previousKey) return false;
      previousKey = key;
    } else if (kind == OrderKind::kText) {
      if (rows > 0 && textOrder.Compare(valueOf(record), previousText) < 0) return false;
      previousText.assign(valueOf(record));
    }
    return true;
  });
  inFileOrder_ = inOrder;
  if (!inOrder) {
    // Second pass: the index. Ties keep file order (the slot breaks them).
    std::vector<std::uint64_t> order;
    // Most order columns are whole numbers or dates: their 32-bit keys sort with the slot as
    // one 64-bit word, which is all the memory the index needs.
    bool compact = kind == OrderKind::kKey;
    if (compact) {
      compact = walk([&](std::uint32_t slot, const char* record) {
        std::uint32_t key;
        if (!dbf::CompactOrderKey(field->type, valueOf(record), key)) return false;
        order.push_back(static_cast<std::uint64_t>(key) << 32 | slot);
        return true;
      });
      if (compact) std::sort(order.begin(), order.end());
    }
    if (!compact && kind == OrderKind::kKey) {
      struct Entry {
        dbf::OrderKey key;
        std::uint32_t slot;
      };
      std::vector<Entry> entries;
      walk([&](std::uint32_t slot, const char* record) {
        entries.push_back({KeyOf(field->type, valueOf(record)), slot});
        return true;
      });
      std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        if (x.key < y.key) return true;
        if (y.key < x.key) return false;
        return x.slot < y.slot;
      });
      order.clear();
      order.reserve(entries.size());
      for (const Entry& e : entries) order.push_back(e.slot);
    } else if (kind == OrderKind::kText) {
      const std::size_t width = field->length;
      std::string values;
      walk([&](std::uint32_t slot, const char* record) {
        values.append(record + field->offset, width);
        order.push_back(slot);
        return true;
      });
      std::vector<std::uint32_t> rank(order.size());
      std::iota(rank.begin(), rank.end(), 0u);
      const auto valueAt = [&](std::uint32_t i) {
        return std::string_view(values.data() + static_cast<std::size_t>(i) * width, width);
      };
      std::sort(rank.begin(), rank.end(), [&](std::uint32_t x, std::uint32_t y) {
        const int c = textOrder.Compare(valueAt(x), valueAt(y));
        return c != 0 ? c < 0 : x < y;
      });
      for (std::uint32_t& r : rank) r = static_cast<std::uint32_t>(order[r]);
      for (std::size_t i = 0; i < rank.size(); ++i) order[i] = rank[i];
    }
    for (std::uint64_t& entry : order) entry &= 0xFFFF'FFFFu;
    order.shrink_to_fit();
    order_ = std::move(order);
  }
  rowCount_ = rows;
  deletedCount_ = deleted;
}

void TUniTable::Show(std::uint32_t position) {
  if (position < windowFirst_ || position - windowFirst_ >= windowCount_) Gather(position);
  current_ = window_.data() + static_cast<std::size_t>(position - windowFirst_) * record_.size();
  eof_ = false;
}

void TUniTable::Gather(std::uint32_t first) {
  const std::size_t length = record_.size();
  const std::size_t count =
      std::min<std::size_t>(std::max<std::size_t>(1, kWindowBytes / length), order_.size() - first);
  if (window_.size() < count * length) window_.resize(count * length);
  gather_.clear();
  for (std::size_t i = 0; i < count; ++i) gather_.push_back(order_[first + i] << 32 | i);
  std::sort(gather_.begin(), gather_.end());

  const auto slotOf = [&](std::size_t k) { return static_cast<std::uint32_t>(gather_[k] >> 32); };
  const auto placeOf = [&](std::size_t k) {
    return window_.data() + static_cast<std::size_t>(gather_[k] & 0xFFFF'FFFFu) * length;
  };
  // Reading through a gap this small costs less than another read of the file.
  const std::uint32_t gapSlots = static_cast<std::uint32_t>(kGapBytes / length);
  const std::uint32_t runSlots =
      static_cast<std::uint32_t>(std::max<std::size_t>(1, kRunBytes / length));
  for (std::size_t i = 0; i < count;) {
    const std::uint32_t from = slotOf(i);
    std::size_t j = i + 1;
    while (j < count && slotOf(j) - slotOf(j - 1) <= gapSlots + 1 && slotOf(j) - from < runSlots)
      ++j;
    if (j == i + 1) {
      if (!file_->ReadSlots(from, 1, placeOf(i))) throw CannotRead();
    } else {
      const std::uint32_t n = slotOf(j - 1) - from + 1;
      if (run_.size() < n * length) run_.resize(n * length);
      if (!file_->ReadSlots(from, n, run_.data())) throw CannotRead();
      for (std::size_t k = i; k < j; ++k)
        std::memcpy(placeOf(k), run_.data() + static_cast<std::size_t>(slotOf(k) - from) * length,
                    length);
    }
    i = j;
  }
  windowFirst_ = first;
  windowCount_ = static_cast<std::uint32_t>(count);
}

}  // namespace ledgerix
