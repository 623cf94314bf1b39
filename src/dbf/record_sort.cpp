#include "dbf/record_sort.h"

#include <algorithm>
#include <cstring>

#include "base/error.h"
#include "platform/codepage.h"
#include "platform/scratch_file.h"

namespace ledgerix::dbf {

namespace {

// The write buffer of the scratch files, at most; a sort of less memory takes an eighth of it.
constexpr std::size_t kWriteBytes = 256 << 10;
// The smallest buffer a run is read through while merging: smaller reads cost more in calls
// than the memory they save, so more runs than this allows are merged in levels.
constexpr std::size_t kMinReadBytes = 16 << 10;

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

// ---------------------------------------------------------------------------------------------
// ColumnOrder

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
    const char16_t u = unit_[static_cast<unsigned char>(a[i])];
    const char16_t v = unit_[static_cast<unsigned char>(b[i])];
    if (u != v) return u < v ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// RecordSort

RecordSort::RecordSort(DbfFile& file, const ColumnOrder& order, std::size_t memory)
    : file_(file),
      order_(order),
      memory_(memory),
      recordLength_(file.recordLength()),
      entryLength_(file.recordLength() + sizeof(std::uint32_t)) {}

RecordSort::~RecordSort() = default;

bool RecordSort::FitsInMemory(const DbfFile& file, std::size_t memory) {
  const std::uint64_t need =
      static_cast<std::uint64_t>(file.slotCount()) * (file.recordLength() + sizeof(Item));
  return need <= memory;
}

void RecordSort::Sort(const std::u16string& scratchDirectory) {
  shape_ = {};
  if (FitsInMemory(file_, memory_)) return SortInMemory();
  WriteRuns(scratchDirectory);
  const std::size_t pool = records_.size();
  shape_.fanIn = std::max<std::size_t>(2, pool / std::max(kMinReadBytes, entryLength_));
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
    if (record[0] == kDeletedMark) continue;
    order_.Fill(items_.emplace_back(), record, slot);
  }
  std::sort(items_.begin(), items_.end(),
            [this](const Item& x, const Item& y) { return order_.Less(x, y); });
}

void RecordSort::WriteRuns(const std::u16string& scratchDirectory) {
  inMemory_ = false;
  // The memory: the write buffer, and records with their places in the order for each run.
  writeBuffer_.resize(std::max(entryLength_, std::min(kWriteBytes, memory_ / 8)));
  const std::size_t left = memory_ > writeBuffer_.size() ? memory_ - writeBuffer_.size() : 0;
  const std::uint32_t perRun =
      static_cast<std::uint32_t>(std::max<std::size_t>(1, left / (recordLength_ + sizeof(Item))));
  // The records' memory serves the merge afterwards: each run needs room for one entry at least.
  records_.resize(std::max(static_cast<std::size_t>(perRun) * recordLength_, 2 * entryLength_));
  items_.clear();
  items_.reserve(perRun);
  heap_.clear();
  runs_.clear();
  written_ = 0;
  scratch_ = std::make_unique<platform::ScratchFile>(scratchDirectory);

  const std::uint32_t slots = file_.slotCount();
  for (std::uint32_t first = 0; first < slots; first += std::min(perRun, slots - first)) {
    const std::uint32_t count = std::min(perRun, slots - first);
    if (!file_.ReadSlots(first, count, records_.data())) throw Error(u"a record cannot be read");
    items_.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
      const char* record = records_.data() + static_cast<std::size_t>(i) * recordLength_;
      if (record[0] == kDeletedMark) continue;
      order_.Fill(items_.emplace_back(), record, first + i);
    }
    if (items_.empty()) continue;
    std::sort(items_.begin(), items_.end(),
              [this](const Item& x, const Item& y) { return order_.Less(x, y); });
    Run run;
    run.offset = scratch_->Size() + written_;
    run.count = items_.size();
    for (const Item& item : items_) {
      // The entry: the slot, then the record.
      if (writeBuffer_.size() - written_ < entryLength_) Flush(*scratch_);
      char* to = writeBuffer_.data() + written_;
      std::memcpy(to, &item.slot, sizeof item.slot);
      std::memcpy(to + sizeof item.slot, item.record, recordLength_);
      written_ += entryLength_;
    }
    runs_.push_back(run);
  }
  Flush(*scratch_);
  // The items' memory is not needed again; the merge's heads take its place.
  items_.clear();
  shape_.runs = runs_.size();
}

void RecordSort::MergeLevel(const std::u16string& scratchDirectory) {
  auto next = std::make_unique<platform::ScratchFile>(scratchDirectory);
  std::vector<Run> merged;
  merged.reserve((runs_.size() + shape_.fanIn - 1) / shape_.fanIn);
  for (std::size_t first = 0; first < runs_.size(); first += shape_.fanIn) {
    StartMerge(first, std::min(shape_.fanIn, runs_.size() - first));
    Run run;
    run.offset = next->Size() + written_;
    while (!heap_.empty()) {
      Put(*next, heap_.front().item.record - sizeof(std::uint32_t));
      ++run.count;
      Advance();
    }
    merged.push_back(run);
  }
  Flush(*next);
  // The runs of the level below are merged: its file goes.
  scratch_ = std::move(next);
  runs_ = std::move(merged);
}

void RecordSort::StartMerge(std::size_t first, std::size_t count) {
  heap_.clear();
  if (count == 0) return;
  // Each run's share of the buffers, in whole entries.
  const std::size_t share = records_.size() / count / entryLength_;
  heap_.reserve(shape_.fanIn);
  for (std::size_t i = 0; i < count; ++i) {
    Run& run = runs_[first + i];
    run.buffer = records_.data() + i * share * entryLength_;
    run.capacity = static_cast<std::uint32_t>(share);
    run.taken = 0;
    Fill(run);
    Head& head = heap_.emplace_back();
    head.run = static_cast<std::uint32_t>(first + i);
    LoadHead(head);
  }
  std::make_heap(heap_.begin(), heap_.end(),
                 [this](const Head& x, const Head& y) { return order_.Less(y.item, x.item); });
}

void RecordSort::Fill(Run& run) {
  const std::uint64_t n = std::min<std::uint64_t>(run.capacity, run.count - run.taken);
  scratch_->Read(run.offset + run.taken * entryLength_, run.buffer,
                 static_cast<std::size_t>(n * entryLength_));
  run.taken += n;
  run.held = static_cast<std::uint32_t>(n);
  run.next = 0;
}

void RecordSort::LoadHead(Head& head) {
  const Run& run = runs_[head.run];
  const char* entry = run.buffer + static_cast<std::size_t>(run.next) * entryLength_;
  std::uint32_t slot;
  std::memcpy(&slot, entry, sizeof slot);
  order_.Fill(head.item, entry + sizeof slot, slot);
}

void RecordSort::Advance() {
  const auto greater = [this](const Head& x, const Head& y) { return order_.Less(y.item, x.item); };
  std::pop_heap(heap_.begin(), heap_.end(), greater);
  Head& head = heap_.back();
  Run& run = runs_[head.run];
  if (++run.next == run.held) {
    if (run.taken == run.count) {
      heap_.pop_back();
      return;
    }
    Fill(run);
  }
  LoadHead(head);
  std::push_heap(heap_.begin(), heap_.end(), greater);
}

void RecordSort::Put(platform::ScratchFile& to, const char* entry) {
  if (writeBuffer_.size() - written_ < entryLength_) Flush(to);
  std::memcpy(writeBuffer_.data() + written_, entry, entryLength_);
  written_ += entryLength_;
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
    if (position_ < items_.size()) ++position_;
  } else if (!heap_.empty()) {
    Advance();
  }
  return Show();
}

bool RecordSort::Show() {
  if (inMemory_ ? position_ < items_.size() : !heap_.empty()) {
    current_ = inMemory_ ? items_[position_] : heap_.front().item;
    return true;
  }
  current_ = {};
  return false;
}

}  // namespace ledgerix::dbf
