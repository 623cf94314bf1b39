// Merging the sorted runs of a scratch file: into the longer runs of the next level, and for the
// walk, whose rows are the heads of the merge in turn.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/error.h"
#include "dbf/record_sort.h"
#include "dbf/stored_record.h"
#include "platform/scratch_file.h"

namespace ledgerix::dbf {

void RecordSort::MergeLevel(const std::u16string& scratchDirectory) {
  auto next = std::make_unique<platform::ScratchFile>(scratchDirectory);
  std::vector<Run> merged;
  merged.reserve((runs_.size() + shape_.fanIn - 1) / shape_.fanIn);
  for (std::size_t first = 0; first < runs_.size(); first += shape_.fanIn) {
    StartMerge(first, std::min(shape_.fanIn, runs_.size() - first));
    Run run;
    run.begin = next->Size() + written_;
    while (!heap_.empty()) {
      // The entry goes on as it was stored.
      const Run& from = runs_[heap_.front().run];
      Put(*next, from.buffer + from.next, from.headLength);
      Advance();
    }
    run.end = next->Size() + written_;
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
  // Each run's share of the buffers: its head record, then the buffer it reads through.
  const std::size_t share = Pool() / count;
  heap_.reserve(shape_.fanIn);
  for (std::size_t i = 0; i < count; ++i) {
    Run& run = runs_[first + i];
    run.record = records_.data() + i * share;
    run.buffer = run.record + recordLength_ + kCopySlack;
    run.capacity = share - recordLength_ - kCopySlack;
    run.read = run.begin;
    run.held = 0;
    run.next = 0;
    Head& head = heap_.emplace_back();
    head.run = static_cast<std::uint32_t>(first + i);
    LoadHead(head);
  }
  std::make_heap(heap_.begin(), heap_.end(),
                 [this](const Head& x, const Head& y) { return order_.Less(y.item, x.item); });
}

void RecordSort::Fill(Run& run) {
  const std::size_t left = run.held - run.next;
  std::memmove(run.buffer, run.buffer + run.next, left);
  const std::uint64_t n = std::min<std::uint64_t>(run.capacity - left, run.end - run.read);
  if (n > 0) scratch_->Read(run.read, run.buffer + left, static_cast<std::size_t>(n));
  run.read += n;
  run.held = left + static_cast<std::size_t>(n);
  run.next = 0;
}

void RecordSort::LoadHead(Head& head) {
  Run& run = runs_[head.run];
  std::size_t length = WholeEntry(run.buffer + run.next, run.held - run.next);
  if (length == 0) {
    Fill(run);
    length = WholeEntry(run.buffer, run.held);
    if (length == 0) throw Error(u"a sorted run in a scratch file ends inside a record");
  }
  run.headLength = length;
  const char* entry = run.buffer + run.next;
  const std::uint32_t slot = EntrySlot(entry);
  // Only the bytes up to the end of the order's column are needed to place the record; the whole
  // record is restored once, where the walk copies it out.
  if (!RestorePrefix(entry + kEntryHeadBytes, length - kEntryHeadBytes, run.record, recordLength_,
                     orderEnd_))
    throw Error(u"a record in a scratch file is damaged");
  order_.Fill(head.item, run.record, slot);
}

void RecordSort::RestoreHead(char* to) const {
  const Run& run = runs_[heap_.front().run];
  const char* entry = run.buffer + run.next;
  if (!RestoreRecord(entry + kEntryHeadBytes, run.headLength - kEntryHeadBytes, to, recordLength_))
    throw Error(u"a record in a scratch file is damaged");
}

void RecordSort::Advance() {
  // The least head is replaced by the next entry of its run (or by the last head when the run is
  // through) and sinks to its place: one walk down the heap instead of a pop and a push.
  Head& head = heap_.front();
  Run& run = runs_[head.run];
  run.next += run.headLength;
  if (run.next == run.held && run.read == run.end) {
    head = heap_.back();
    heap_.pop_back();
    if (heap_.empty()) return;
  } else {
    LoadHead(head);
  }
  const std::size_t count = heap_.size();
  const Head moving = heap_.front();
  std::size_t at = 0;
  for (;;) {
    std::size_t child = 2 * at + 1;
    if (child >= count) break;
    if (child + 1 < count && order_.Less(heap_[child + 1].item, heap_[child].item)) ++child;
    if (!order_.Less(heap_[child].item, moving.item)) break;
    heap_[at] = heap_[child];
    at = child;
  }
  heap_[at] = moving;
}

}  // namespace ledgerix::dbf
