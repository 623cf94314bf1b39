/*
 * Chooses how a table is sorted and walks the result. Sort either loads all records and sorts
 * items_, or writes runs and merges them level by level until one last merge can serve them.
 * First, Next and Show hide the difference: the walk's place is position_ in items_ or the front
 * of heap_. Sort must run before First, and CopyRecord needs a current row.
 */
#include "dbf/record_sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/error.h"
#include "dbf/stored_record.h"
#include "platform/scratch_file.h"

namespace ledgerix::dbf {

namespace {

// The smallest buffer a run is read through while merging: smaller reads cost more in calls
// than the memory they save, so more runs than this allows are merged in levels.
constexpr std::size_t kMinReadBytes = 8 << 10;

}  // namespace

RecordSort::RecordSort(DbfFile& file, const ColumnOrder& order, std::size_t memory)
    : file_(file),
      order_(order),
      memory_(memory),
      recordLength_(file.recordLength()),
      maxEntryLength_(kEntryHeadBytes + file.recordLength()),
      orderEnd_(std::min<std::size_t>(file.recordLength(),
                                      std::size_t{order.field().offset} + order.field().length)) {}

// Defined here because destroying scratch_ needs the complete ScratchFile type, which the header
// only declares.
RecordSort::~RecordSort() = default;

// Deleted records count too, since whole slots are loaded. The product is formed in 64 bits so
// that a large table cannot wrap it.
bool RecordSort::FitsInMemory(const DbfFile& file, std::size_t memory) {
  const std::uint64_t need =
      static_cast<std::uint64_t>(file.slotCount()) * (file.recordLength() + sizeof(Item));
  return need <= memory;
}

void RecordSort::Sort(const std::u16string& scratchDirectory) {
  shape_ = {};
  if (FitsInMemory(file_, memory_)) return SortInMemory();
  WriteRuns(scratchDirectory);
  // Each run being merged needs a buffer to read through, which holds one entry at least, and
  // room for its head record.
  shape_.fanIn =
      std::max<std::size_t>(2, Pool() / ShareFor(std::max(kMinReadBytes, maxEntryLength_)));
  // The walk does the last merge itself, so levels are added only while too many runs remain. A
  // fan-in of at least 2 lets each level reduce their number.
  while (runs_.size() > shape_.fanIn) {
    MergeLevel(scratchDirectory);
    ++shape_.levels;
  }
}

void RecordSort::SortInMemory() {
  inMemory_ = true;
  const std::uint32_t slots = file_.slotCount();
  records_.resize(static_cast<std::size_t>(slots) * recordLength_);
  if (!file_.ReadSlots(0, slots, records_.data())) throw Error(u"a record cannot be read");
  items_.clear();
  items_.reserve(slots);
  for (std::uint32_t slot = 0; slot < slots; ++slot) {
    const char* record = records_.data() + static_cast<std::size_t>(slot) * recordLength_;
    // Deleted records stay in records_ but get no item, so the walk never meets them.
    if (record[0] == kDeletedMark) continue;
    order_.Fill(items_.emplace_back(), record, slot);
  }
  // std::sort does not preserve the order of equal items, so order_.Less alone decides how ties
  // fall.
  std::sort(items_.begin(), items_.end(),
            [this](const Item& x, const Item& y) { return order_.Less(x, y); });
}

// records_ must already be sized beyond kCopySlack, or the subtraction would wrap.
std::size_t RecordSort::Pool() const {
  return records_.size() - kCopySlack;
}

std::size_t RecordSort::ShareFor(std::size_t buffer) const {
  return recordLength_ + kCopySlack + buffer;
}

// An entry must fit in the empty write buffer, as flushing is all that makes room. The last
// entries reach the file only through a final Flush.
void RecordSort::Put(platform::ScratchFile& to, const char* entry, std::size_t length) {
  if (writeBuffer_.size() - written_ < length) Flush(to);
  std::memcpy(writeBuffer_.data() + written_, entry, length);
  written_ += length;
}

void RecordSort::Flush(platform::ScratchFile& to) {
  to.Write(writeBuffer_.data(), written_);
  written_ = 0;
}

bool RecordSort::First() {
  if (inMemory_) {
    position_ = 0;
  } else {
    StartMerge(0, runs_.size());
  }
  return Show();
}

bool RecordSort::Next() {
  if (inMemory_) {
    // Stops at the end, so further calls past the last row keep returning false.
    if (position_ < items_.size()) ++position_;
  } else if (!heap_.empty()) {
    Advance();
  }
  return Show();
}

bool RecordSort::Show() {
  // A merged row is restored whole only when asked for.
  currentWhole_ = inMemory_;
  if (inMemory_ ? position_ < items_.size() : !heap_.empty()) {
    current_ = inMemory_ ? items_[position_] : heap_.front().item;
    return true;
  }
  // Clearing the row makes record() return null past the end.
  current_ = {};
  return false;
}

const char* RecordSort::record() {
  if (!currentWhole_ && current_.record != nullptr) {
    // The record is restored into the head run's own buffer, and only once for each row, as
    // currentWhole_ then stays set until the walk moves.
    RestoreHead(runs_[heap_.front().run].record);
    currentWhole_ = true;
  }
  return current_.record;
}

void RecordSort::CopyRecord(char* to) {
  if (currentWhole_) {
    std::memcpy(to, current_.record, recordLength_);
  } else {
    // currentWhole_ stays false, because the full record now stands in the caller's buffer and not
    // in the run's.
    RestoreHead(to);
  }
}

}  // namespace ledgerix::dbf
