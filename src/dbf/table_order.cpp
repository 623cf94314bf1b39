// The order of a table by one column: the pass at opening that counts the rows and sees whether
// the file is already in order, and the sort of a file that is not.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "dbf/record_sort.h"
#include "dbf/table.h"
#include "platform/scratch_file.h"

namespace ledgerix {

namespace {

using dbf::ColumnOrder;

// What the pass over the slots found: the rows and deleted records, whether the rows are in
// order, the last row read and the least row of the order, and the first slot that cannot be
// read or holds the end mark, where the pass stopped. Where values are compared as text, the items'
// records point to copies that hold the compared value (the whole record for the least row).
struct Scan {
  std::int32_t rows = 0;
  std::int32_t deleted = 0;
  bool inOrder = true;
  ColumnOrder::Item last, least;
  std::string lastRecord, leastRecord;
  static constexpr std::uint32_t kNone = UINT32_MAX;
  std::uint32_t unreadable = kNone;
  std::uint32_t endMark = kNone;
};

// The records read at once by a pass.
constexpr std::size_t kScanBytes = 256 << 10;

void ScanSlots(dbf::DbfFile& file, const ColumnOrder* order, std::uint32_t begin, std::uint32_t end,
               Scan& scan) {
  const std::size_t length = file.recordLength();
  const std::uint32_t perRead = static_cast<std::uint32_t>(
      std::max<std::size_t>(1, kScanBytes / std::max<std::size_t>(1, length)));
  std::vector<char> records(static_cast<std::size_t>(std::min(perRead, end - begin)) * length);
  if (order != nullptr) {
    scan.lastRecord.assign(length, ' ');
    scan.leastRecord.assign(length, ' ');
  }
  // Only the compared value of the last row is kept; nothing else of it is read.
  const auto keep = [&](ColumnOrder::Item& item, std::string& copy, const char* record) {
    if (order->ComparesText()) {
      const dbf::FieldInfo& field = order->field();
      std::memcpy(copy.data() + field.offset, record + field.offset, field.length);
      item.record = copy.data();
    }
  };
  for (std::uint32_t from = begin; from < end; from += perRead) {
    const std::uint32_t count = std::min(perRead, end - from);
    if (!file.ReadSlots(from, count, records.data())) {
      // The first slot of the read that cannot be read: read them one at a time.
      for (std::uint32_t slot = from; slot < from + count; ++slot) {
        if (!file.ReadSlots(slot, 1, records.data())) {
          scan.unreadable = slot;
          return;
        }
        if (records[0] == dbf::kEndMark) {
          scan.endMark = slot;
          return;
        }
      }
      scan.unreadable = from;
      return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      const char* record = records.data() + static_cast<std::size_t>(i) * length;
      const std::uint32_t slot = from + i;
      // The end mark where the header counts another record: the file was cut short there.
      if (record[0] == dbf::kEndMark) {
        scan.endMark = slot;
        return;
      }
      if (record[0] == dbf::kDeletedMark) {
        ++scan.deleted;
        continue;
      }
      if (order != nullptr) {
        ColumnOrder::Item item;
        order->Fill(item, record, slot);
        if (scan.rows == 0 || order->Less(item, scan.least)) {
          std::memcpy(scan.leastRecord.data(), record, length);
          scan.least = item;
          scan.least.record = scan.leastRecord.data();
        }
        if (scan.inOrder && scan.rows > 0 && order->Less(item, scan.last)) scan.inOrder = false;
        if (scan.inOrder) {
          scan.last = item;
          keep(scan.last, scan.lastRecord, record);
        }
      }
      ++scan.rows;
    }
  }
}

}  // namespace

void TUniTable::BuildOrder(int orderField) {
  const std::uint32_t slots = std::min<std::uint32_t>(file_->slotCount(), INT32_MAX);
  end_ = slots;
  if (orderField >= 0) {
    order_ = std::make_unique<dbf::ColumnOrder>(
        file_->fields()[static_cast<std::size_t>(orderField)], file_->codePage());
  }

  // One pass in file order: the rows and deleted records are counted, the file is checked to
  // be in order (the common case) and the first row of the order is kept, so that the walk can
  // stand on it before anything is sorted.
  Scan scan;
  ScanSlots(*file_, order_.get(), 0, slots, scan);
  if (scan.unreadable != Scan::kNone) throw CannotRead();
  if (scan.endMark != Scan::kNone) {
    throw dbf::TableDamage(name_, u"record " + Utf8ToUtf16(std::to_string(scan.endMark + 1)) +
                                      u" of the " + Utf8ToUtf16(std::to_string(slots)) +
                                      u" the header counts starts with the end mark 0x1A");
  }
  rowCount_ = scan.rows;
  deletedCount_ = scan.deleted;
  firstSlot_ = scan.least.slot;

  walk_ = Walk::kFileOrder;
  if (!order_ || scan.inOrder) return;
  first_ = std::move(scan.leastRecord);
  ahead_.reset();
  sort_ = std::make_unique<dbf::RecordSort>(*file_, *order_, SortMemory);
  walk_ = Walk::kFirstOnly;
  // A table that fits in memory needs no scratch file: it is sorted now.
  if (dbf::RecordSort::FitsInMemory(*file_, SortMemory)) {
    SortRows();
    first_.clear();
    first_.shrink_to_fit();
  }
}

TableError TUniTable::SortFailed(const Error& error) const {
  std::u16string message = u"Table ";
  message.append(name_)
      .append(u": the rows cannot be sorted by ")
      .append(order_->field().name)
      .append(u": ")
      .append(error.message());
  return TableError(Label(), std::move(message));
}

void TUniTable::SortRows() {
  std::u16string directory = ScratchDirectory;
  if (directory.empty() && connection_ != nullptr) directory = connection_->ScratchDirectory;
  if (directory.empty()) directory = platform::TemporaryDirectory();
  ahead_.reset();
  try {
    sort_->Sort(directory);
  } catch (const Error& e) {
    // Nothing of the failed sort stays: its memory and its scratch files go, and a later step
    // of the walk tries again.
    sort_ = std::make_unique<dbf::RecordSort>(*file_, *order_, SortMemory);
    throw SortFailed(e);
  }
  // Rows merged from scratch files are merged ahead of the walk; rows sorted in memory are
  // there already.
  if (sort_->shape().runs > 0)
    ahead_ = std::make_unique<dbf::MergeAhead>(*sort_, file_->recordLength());
  walk_ = Walk::kSorted;
}

bool TUniTable::SortStep(bool first) {
  try {
    if (ahead_) return first ? ahead_->First() : ahead_->Next();
    return first ? sort_->First() : sort_->Next();
  } catch (const Error& e) {
    throw SortFailed(e);
  }
}

void TUniTable::ShowSorted(bool found) {
  if (!found) return LoadEmpty();
  current_ = ahead_ ? ahead_->record() : sort_->record();
  slot_ = ahead_ ? ahead_->slot() : sort_->slot();
  eof_ = false;
}

}  // namespace ledgerix
