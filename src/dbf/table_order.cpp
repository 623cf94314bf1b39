// The order of a table by one column: the pass at opening that counts the rows and sees whether
// the file is already in order, and the sort of a file that is not.
#include <algorithm>
#include <climits>
#include <cstring>

#include "base/unicode.h"
#include "dbf/record_sort.h"
#include "dbf/table.h"
#include "platform/scratch_file.h"

namespace ledgerix {

void TUniTable::BuildOrder(int orderField) {
  const std::uint32_t slots = std::min<std::uint32_t>(file_->slotCount(), INT32_MAX);
  end_ = slots;
  if (orderField >= 0) {
    order_ = std::make_unique<dbf::ColumnOrder>(
        file_->fields()[static_cast<std::size_t>(orderField)], file_->codePage());
  }

  // One pass in file order: the rows and deleted records are counted, the file is checked to
  // be in order (the common case) and the first row of the order is kept, so that the walk can
  // stand on it before anything is sorted. The previous row's value is kept where it is
  // compared as text, since the record itself does not stay in memory.
  std::int32_t rows = 0, deleted = 0;
  bool inOrder = true;
  dbf::ColumnOrder::Item previous, least;
  std::string previousRecord;
  if (order_) {
    previousRecord.assign(file_->recordLength(), ' ');
    first_.assign(file_->recordLength(), ' ');
  }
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
    if (order_) {
      dbf::ColumnOrder::Item item;
      order_->Fill(item, record, slot);
      if (rows == 0 || order_->Less(item, least)) {
        std::memcpy(first_.data(), record, first_.size());
        least = item;
        least.record = first_.data();
      }
      if (inOrder && rows > 0 && order_->Less(item, previous)) inOrder = false;
      if (inOrder) {
        previous = item;
        if (order_->ComparesText()) {
          const dbf::FieldInfo& field = order_->field();
          std::memcpy(previousRecord.data() + field.offset, record + field.offset, field.length);
          previous.record = previousRecord.data();
        }
      }
    }
    ++rows;
  }
  rowCount_ = rows;
  deletedCount_ = deleted;
  firstSlot_ = least.slot;

  walk_ = Walk::kFileOrder;
  if (inOrder) {
    first_.clear();
    first_.shrink_to_fit();
    return;
  }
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
