#include "dbf/record_sort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/error.h"
#include "platform/codepage.h"
#include "platform/scratch_file.h"

namespace ledgerix::dbf {

namespace {

// The write buffer of the scratch files, at most; a sort of less memory takes an eighth of it.
constexpr std::size_t kWriteBytes = 256 << 10;
// The smallest buffer a run is read through while merging: smaller reads cost more in calls
// than the memory they save, so more runs than this allows are merged in levels.
constexpr std::size_t kMinReadBytes = 8 << 10;

// An entry in a scratch file: the slot, the length of the stored record, then the stored record.
// A record is at most 65,535 bytes long (the table's header gives its length in two bytes), and
// a stored record is never longer than the record.
constexpr std::size_t kSlotBytes = sizeof(std::uint32_t);
constexpr std::size_t kEntryHeadBytes = kSlotBytes + sizeof(std::uint16_t);
// A segment of a stored record: a control byte below kBlanksMark is followed by that many bytes
// plus one as they are; one at or above it stands for (c - kBlanksMark + 1) blanks.
constexpr unsigned char kBlanksMark = 0x80;
constexpr std::size_t kMaxSegment = 128;
// Shorter runs of blanks stay among the bytes kept as they are: a count in their place would
// save little more than the control bytes around it, and cost a segment more to restore.
constexpr std::size_t kMinBlankRun = 4;

// Bytes are copied and blanks set sixteen at a time, so a copy may read and write up to this many
// bytes past its end: buffers that are copied to or from have that much room behind them.
constexpr std::size_t kCopySlack = 16;

// Copies count bytes, and perhaps some of the kCopySlack bytes after them.
void CopyWide(char* to, const char* from, std::size_t count) {
#if defined(__SSE2__)
  for (std::size_t at = 0; at < count; at += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
  }
#else
  std::memcpy(to, from, count);
#endif
}

// Sets count bytes to blanks, and perhaps some of the kCopySlack bytes after them.
void BlanksWide(char* to, std::size_t count) {
#if defined(__SSE2__)
  const __m128i blanks = _mm_set1_epi8(' ');
  for (std::size_t at = 0; at < count; at += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), blanks);
#else
  std::memset(to, ' ', count);
#endif
}

constexpr std::size_t Segments(std::size_t bytes) {
  return (bytes + kMaxSegment - 1) / kMaxSegment;
}

// Marks the blanks of a record: bit i % 64 of word i / 64 is set where byte i is a blank. Bits
// past the record are clear, and so is one more word, which words must have room for.
void MarkBlanks(const char* record, std::size_t length, std::uint64_t* words) {
  const std::size_t count = (length + 63) / 64;
  for (std::size_t w = 0; w < count; ++w) {
    const char* p = record + w * 64;
    const std::size_t n = std::min<std::size_t>(64, length - w * 64);
#if defined(__SSE2__)
    // The last, partial word is marked from a copy padded with bytes that are no blanks.
    alignas(16) char tail[64];
    if (n < 64) {
      std::memset(tail, 0, sizeof tail);
      std::memcpy(tail, p, n);
      p = tail;
    }
    const __m128i blank = _mm_set1_epi8(' ');
    std::uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      const auto bits = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blank)));
      mask |= std::uint64_t{bits} << (16 * k);
    }
#else
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < n; ++i) mask |= std::uint64_t{p[i] == ' '} << i;
#endif
    words[w] = mask;
  }
  words[count] = 0;
}

// The places where a run of at least kMinBlankRun blanks begins or goes on, within word w of
// the marks.
std::uint64_t LongRunsIn(const std::uint64_t* words, std::size_t w) {
  static_assert(kMinBlankRun == 4);
  const std::uint64_t m = words[w], next = words[w + 1];
  return m & ((m >> 1) | (next << 63)) & ((m >> 2) | (next << 62)) & ((m >> 3) | (next << 61));
}

char* PutKept(char* out, const char* bytes, std::size_t count) {
  while (count > 0) {
    const std::size_t n = std::min(count, kMaxSegment);
    *out++ = static_cast<char>(n - 1);
    CopyWide(out, bytes, n);
    out += n;
    bytes += n;
    count -= n;
  }
  return out;
}

char* PutBlanks(char* out, std::size_t count) {
  while (count > 0) {
    const std::size_t n = std::min(count, kMaxSegment);
    *out++ = static_cast<char>(kBlanksMark + n - 1);
    count -= n;
  }
  return out;
}

// Stores the record at out, with runs of blanks as counts, and gives the length stored: less
// than the record's, or else the record as it is and its length. The record and out have
// kCopySlack bytes of room behind them.
std::size_t StoreRecord(const char* record, std::size_t length, char* out, std::uint64_t* words) {
  char* const start = out;
  // The stored record must end before this, or it is no shorter than the record.
  const char* const limit = out + length;
  const auto asItIs = [&] {
    std::memcpy(start, record, length);
    return length;
  };
  MarkBlanks(record, length, words);
  const std::size_t count = (length + 63) / 64;
  std::size_t kept = 0;  // the first byte not stored yet
  std::size_t w = 0;
  std::uint64_t runs = count > 0 ? LongRunsIn(words, 0) : 0;
  for (;;) {
    // The next long run of blanks at or after kept: the first place of such a run that follows
    // a byte stored as it is is its beginning.
    while (runs == 0 && ++w < count) runs = LongRunsIn(words, w);
    if (runs == 0) break;
    const std::size_t begin = w * 64 + static_cast<std::size_t>(std::countr_zero(runs));
    // Where the run ends: the first byte that is no blank, or the record's end.
    std::size_t e = begin / 64;
    std::uint64_t others = ~words[e] & (~std::uint64_t{0} << (begin % 64));
    while (others == 0) others = ~words[++e];
    const std::size_t end =
        std::min(length, e * 64 + static_cast<std::size_t>(std::countr_zero(others)));
    const std::size_t before = begin - kept, blanks = end - begin;
    if (before + Segments(before) + Segments(blanks) >= static_cast<std::size_t>(limit - out))
      return asItIs();
    out = PutBlanks(PutKept(out, record + kept, before), blanks);
    kept = end;
    // On from the run's end.
    if (kept >= length) break;
    w = kept / 64;
    runs = LongRunsIn(words, w) & (~std::uint64_t{0} << (kept % 64));
  }
  const std::size_t rest = length - kept;
  if (rest + Segments(rest) >= static_cast<std::size_t>(limit - out)) return asItIs();
  return static_cast<std::size_t>(PutKept(out, record + kept, rest) - start);
}

// Restores a record of the given length from what StoreRecord stored; false when the stored
// bytes do not make such a record. The stored bytes and the record have kCopySlack bytes of room
// behind them.
bool RestoreRecord(const char* stored, std::size_t storedLength, char* record, std::size_t length) {
  if (storedLength == length) {
    std::memcpy(record, stored, length);
    return true;
  }
  const char* const storedEnd = stored + storedLength;
  const char* const end = record + length;
  while (stored < storedEnd) {
    const unsigned char c = static_cast<unsigned char>(*stored++);
    if (c < kBlanksMark) {
      const std::size_t n = std::size_t{c} + 1;
      if (n > static_cast<std::size_t>(storedEnd - stored) ||
          n > static_cast<std::size_t>(end - record))
        return false;
      CopyWide(record, stored, n);
      stored += n;
      record += n;
    } else {
      const std::size_t n = std::size_t{c} - kBlanksMark + 1;
      if (n > static_cast<std::size_t>(end - record)) return false;
      BlanksWide(record, n);
      record += n;
    }
  }
  return record == end;
}

// The length of the entry at the run's place when it is whole in the buffer, else 0.
std::size_t WholeEntry(const char* at, std::size_t available) {
  if (available < kEntryHeadBytes) return 0;
  std::uint16_t stored;
  std::memcpy(&stored, at + kSlotBytes, sizeof stored);
  const std::size_t length = kEntryHeadBytes + stored;
  return length <= available ? length : 0;
}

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
      maxEntryLength_(kEntryHeadBytes + file.recordLength()) {}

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
  // Each run being merged needs a buffer to read through, which holds one entry at least, and
  // room for its head record.
  shape_.fanIn =
      std::max<std::size_t>(2, Pool() / ShareFor(std::max(kMinReadBytes, maxEntryLength_)));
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

// What one cutter of runs holds: its part of the records' memory, and the order and stored
// places of the records of the run it cuts there.
struct RecordSort::Cutter {
  char* records = nullptr;  // room for perRun records, and kCopySlack bytes behind them
  std::vector<Item> items;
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
             left / kCutters / (recordLength_ + sizeof(Item) + sizeof(std::uint32_t)),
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
    cutter.storedAt.assign(static_cast<std::size_t>(perRun) + 1, 0);
    cutter.stored.resize(recordLength_ + kCopySlack);
    cutter.blanks.assign((recordLength_ + 63) / 64 + 1, 0);
  }
  // The runs are cut on two threads, each taking the next run of the file when it is done with
  // one: reading, sorting and storing a run take most of the time, and one thread alone would
  // leave the other core idle before the first row comes. Runs are written to the scratch file
  // one at a time, in the order they are done; which comes first does not matter, since equal
  // values are ordered by their slots.
  CutShared shared;
  shared.perRun = perRun;
  std::exception_ptr helperError;
  std::thread helper;
  try {
    helper = std::thread([&] {
      try {
        CutRuns(cutters[1], shared);
      } catch (...) {
        helperError = std::current_exception();
        shared.failed = true;
      }
    });
  } catch (const std::system_error&) {
    // No thread: this one cuts every run.
  }
  std::exception_ptr error;
  try {
    CutRuns(cutters[0], shared);
  } catch (...) {
    error = std::current_exception();
    shared.failed = true;
  }
  if (helper.joinable()) helper.join();
  if (!error) error = helperError;
  if (error) std::rethrow_exception(error);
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
    cutter.items.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
      const char* record = records + static_cast<std::size_t>(i) * recordLength_;
      if (record[0] == kDeletedMark) continue;
      order_.Fill(cutter.items.emplace_back(), record, static_cast<std::uint32_t>(first + i));
    }
    if (cutter.items.empty()) continue;
    std::sort(cutter.items.begin(), cutter.items.end(),
              [this](const Item& x, const Item& y) { return order_.Less(x, y); });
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
    for (const Item& item : cutter.items) {
      const std::size_t i = item.slot - first;
      const std::uint32_t at = storedAt[i];
      const auto storedLength = static_cast<std::uint16_t>(storedAt[i + 1] - at);
      if (writeBuffer_.size() - written_ < kEntryHeadBytes + storedLength) Flush(*scratch_);
      char* to = writeBuffer_.data() + written_;
      std::memcpy(to, &item.slot, kSlotBytes);
      std::memcpy(to + kSlotBytes, &storedLength, sizeof storedLength);
      std::memcpy(to + kEntryHeadBytes, records + at, storedLength);
      written_ += kEntryHeadBytes + storedLength;
    }
    run.end = scratch_->Size() + written_;
    runs_.push_back(run);
  }
}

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

std::size_t RecordSort::Pool() const {
  return records_.size() - kCopySlack;
}

std::size_t RecordSort::ShareFor(std::size_t buffer) const {
  return recordLength_ + kCopySlack + buffer;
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
  std::uint32_t slot;
  std::memcpy(&slot, entry, sizeof slot);
  if (!RestoreRecord(entry + kEntryHeadBytes, length - kEntryHeadBytes, run.record, recordLength_))
    throw Error(u"a record in a scratch file is damaged");
  order_.Fill(head.item, run.record, slot);
}

void RecordSort::Advance() {
  const auto greater = [this](const Head& x, const Head& y) { return order_.Less(y.item, x.item); };
  std::pop_heap(heap_.begin(), heap_.end(), greater);
  Head& head = heap_.back();
  Run& run = runs_[head.run];
  run.next += run.headLength;
  if (run.next == run.held && run.read == run.end) {
    heap_.pop_back();
    return;
  }
  LoadHead(head);
  std::push_heap(heap_.begin(), heap_.end(), greater);
}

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
