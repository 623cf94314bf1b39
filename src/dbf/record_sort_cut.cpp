// Cutting the records of a table into sorted runs in a scratch file, on two threads.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "base/concurrency/beside.h"
#include "base/error.h"
#include "dbf/record_sort.h"
#include "dbf/stored_record.h"
#include "dbf/values.h"
#include "platform/scratch_file.h"

namespace ledgerix::dbf {

namespace {

// The write buffer of the scratch files, at most; a sort of less memory takes an eighth of it.
constexpr std::size_t kWriteBytes = 256 << 10;

}  // namespace

// What one cutter of runs holds: its part of the records' memory, and the order and stored
// places of the records of the run it cuts there.
struct RecordSort::Cutter {
  char* records = nullptr;  // room for perRun records, and kCopySlack bytes behind them
  std::vector<Item> items;
  // The places of the run's records in the order.
  std::vector<std::uint32_t> order;
  // Where each record of the run lies once stored, in file order, and where the last one ends:
  // a deleted record takes no bytes.
  std::vector<std::uint32_t> storedAt;
  std::vector<char> stored;           // the record being stored, as stored
  std::vector<std::uint64_t> blanks;  // its blanks, one bit a byte
};

void RecordSort::WriteRuns(const std::u16string& scratchDirectory) {
  inMemory_ = false;
  // The memory: the write buffer, and for each of the two cutters the records of a run, their
  // places in the order and where each stored record lies.
  constexpr std::size_t kCutters = 2;
  writeBuffer_.resize(std::max(maxEntryLength_, std::min(kWriteBytes, memory_ / 8)));
  const std::size_t left = memory_ > writeBuffer_.size() ? memory_ - writeBuffer_.size() : 0;
  // A cutter's stored records are placed by 32-bit offsets.
  const std::uint32_t perRun = static_cast<std::uint32_t>(std::max<std::size_t>(
      1, std::min<std::size_t>(
             left / kCutters /
                 (recordLength_ + sizeof(Item) + sizeof(std::uint64_t) + sizeof(std::uint32_t)),
             (UINT32_MAX - kCopySlack) / recordLength_)));
  const std::size_t part = static_cast<std::size_t>(perRun) * recordLength_ + kCopySlack;
  // The records' memory serves the merge afterwards: each of two runs needs room for one entry
  // and for its head record at least.
  records_.resize(std::max(kCutters * part, 2 * ShareFor(maxEntryLength_) + kCopySlack));
  items_.clear();
  heap_.clear();
  runs_.clear();
  // Sized once, so that no array outgrown on the way stays behind in the heap.
  runs_.reserve((std::uint64_t{file_.slotCount()} + perRun - 1) / perRun);
  written_ = 0;
  scratch_ = std::make_unique<platform::ScratchFile>(scratchDirectory);

  Cutter cutters[kCutters];
  for (std::size_t c = 0; c < kCutters; ++c) {
    Cutter& cutter = cutters[c];
    cutter.records = records_.data() + c * part;
    cutter.items.reserve(perRun);
    cutter.order.reserve(perRun);
    cutter.storedAt.assign(static_cast<std::size_t>(perRun) + 1, 0);
    cutter.stored.resize(recordLength_ + kCopySlack);
    cutter.blanks.assign(StoreMarkWords(recordLength_), 0);
  }
  // The runs are cut on two threads, each taking the next run of the file when it is done with
  // one: reading, sorting and storing a run take most of the time, and one thread alone would
  // leave the other core idle before the first row comes. Runs are written to the scratch file
  // one at a time, in the order they are done; which comes first does not matter, since equal
  // values are ordered by their slots.
  CutShared shared;
  shared.perRun = perRun;
  // A cutter that fails stops the other after its run; this thread's error goes before the
  // helper's. With no thread for the helper, this one cuts every run, and the helper, run at
  // Join, finds none left.
  concurrency::Beside helper([&] {
    try {
      CutRuns(cutters[1], shared);
    } catch (...) {
      shared.failed = true;
      throw;
    }
  });
  try {
    CutRuns(cutters[0], shared);
  } catch (...) {
    shared.failed = true;
    throw;
  }
  helper.Join();
  Flush(*scratch_);
  shape_.runs = runs_.size();
}

void RecordSort::CutRuns(Cutter& cutter, CutShared& shared) {
  const std::uint32_t slots = file_.slotCount();
  const std::uint32_t perRun = shared.perRun;
  while (!shared.failed) {
    const std::uint64_t first = std::uint64_t{shared.next.fetch_add(1)} * perRun;
    if (first >= slots) return;
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(perRun, slots - first));
    char* const records = cutter.records;
    if (!file_.ReadSlots(static_cast<std::uint32_t>(first), count, records))
      throw Error(u"a record cannot be read");
    // The run's order as places in it.
    cutter.items.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
      const char* record = records + static_cast<std::size_t>(i) * recordLength_;
      if (record[0] == kDeletedMark) continue;
      order_.Fill(cutter.items.emplace_back(), record, static_cast<std::uint32_t>(first + i));
    }
    std::sort(cutter.items.begin(), cutter.items.end(),
              [this](const Item& x, const Item& y) { return order_.Less(x, y); });
    std::vector<std::uint32_t>& order = cutter.order;
    order.clear();
    for (const Item& item : cutter.items)
      order.push_back(item.slot - static_cast<std::uint32_t>(first));
    if (order.empty()) continue;
    // The records are stored in file order, each packed behind the one before it in the run's
    // memory: a stored record is never longer than its record, so packing never reaches a record
    // not stored yet. Walking the memory in order is what keeps this fast; the sorted order
    // then only gathers the packed records, a fraction of the bytes.
    std::uint32_t* const storedAt = cutter.storedAt.data();
    std::size_t packed = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      storedAt[i] = static_cast<std::uint32_t>(packed);
      const char* record = records + static_cast<std::size_t>(i) * recordLength_;
      if (record[0] == kDeletedMark) continue;
      const std::size_t stored =
          StoreRecord(record, recordLength_, cutter.stored.data(), cutter.blanks.data());
      std::memcpy(records + packed, cutter.stored.data(), stored);
      packed += stored;
    }
    storedAt[count] = static_cast<std::uint32_t>(packed);

    const std::lock_guard<std::mutex> lock(shared.writing);
    Run run;
    run.begin = scratch_->Size() + written_;
    for (const std::uint32_t i : order) {
      const auto slot = static_cast<std::uint32_t>(first + i);
      const std::uint32_t at = storedAt[i];
      const auto storedLength = static_cast<std::uint16_t>(storedAt[i + 1] - at);
      if (writeBuffer_.size() - written_ < kEntryHeadBytes + storedLength) Flush(*scratch_);
      char* to = writeBuffer_.data() + written_;
      PutEntryHead(to, slot, storedLength);
      std::memcpy(to + kEntryHeadBytes, records + at, storedLength);
      written_ += kEntryHeadBytes + storedLength;
    }
    run.end = scratch_->Size() + written_;
    runs_.push_back(run);
  }
}

}  // namespace ledgerix::dbf
