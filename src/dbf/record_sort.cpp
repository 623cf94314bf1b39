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
// A stored record is a list of parts: a byte k, k bytes as they are, then a byte b that stands
// for b blanks. Longer stretches take several parts.
constexpr std::size_t kMaxPart = 255;
// Shorter runs of blanks stay among the bytes kept as they are: a count in their place would
// save little more than the bytes of a part, and cost a part more to restore.
constexpr std::size_t kMinBlankRun = 4;

// Bytes are copied and blanks set sixteen at a time, so a copy may read and write up to
// RecordSort::kCopySlack bytes past its end: buffers that are copied to or from have that much
// room behind them.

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

// The bytes that kept bytes followed by blanks take as parts.
constexpr std::size_t PartsBytes(std::size_t kept, std::size_t blanks) {
  const std::size_t keptParts = kept == 0 ? 1 : (kept + kMaxPart - 1) / kMaxPart;
  const std::size_t blankParts = blanks <= kMaxPart ? 0 : (blanks - 1) / kMaxPart;
  return kept + 2 * (keptParts + blankParts);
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

// Appends kept bytes followed by blanks as parts.
char* PutParts(char* out, const char* bytes, std::size_t kept, std::size_t blanks) {
  for (;;) {
    const std::size_t k = std::min(kept, kMaxPart);
    *out++ = static_cast<char>(k);
    CopyWide(out, bytes, k);
    out += k;
    bytes += k;
    kept -= k;
    if (kept == 0) break;
    *out++ = 0;
  }
  for (;;) {
    const std::size_t b = std::min(blanks, kMaxPart);
    *out++ = static_cast<char>(b);
    blanks -= b;
    if (blanks == 0) return out;
    *out++ = 0;
  }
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
    if (PartsBytes(before, blanks) >= static_cast<std::size_t>(limit - out)) return asItIs();
    out = PutParts(out, record + kept, before, blanks);
    kept = end;
    // On from the run's end.
    if (kept >= length) break;
    w = kept / 64;
    runs = LongRunsIn(words, w) & (~std::uint64_t{0} << (kept % 64));
  }
  const std::size_t rest = length - kept;
  if (rest == 0) return static_cast<std::size_t>(out - start);
  if (PartsBytes(rest, 0) >= static_cast<std::size_t>(limit - out)) return asItIs();
  return static_cast<std::size_t>(PutParts(out, record + kept, rest, 0) - start);
}

// Restores the parts of a stored record to the record until `want` is reached or the parts end;
// false when a part does not fit in the stored bytes or the record. The record is blanks
// already where no part has set it, up to 16 bytes past the part last restored.
bool RestoreParts(const char*& stored, const char* storedEnd, char*& record, const char* end,
                  const char* want) {
  while (record < want && stored < storedEnd) {
    const std::size_t k = static_cast<unsigned char>(*stored++);
    if (k >= static_cast<std::size_t>(storedEnd - stored) ||
        k > static_cast<std::size_t>(end - record))
      return false;
    CopyWide(record, stored, k);
    stored += k;
    record += k;
    // The copy may have set up to 15 bytes past the kept ones, where blanks may belong.
    BlanksWide(record, 1);
    const std::size_t b = static_cast<unsigned char>(*stored++);
    if (b > static_cast<std::size_t>(end - record)) return false;
    record += b;
  }
  return true;
}

// Restores a record of the given length from what StoreRecord stored; false when the stored
// bytes do not make such a record. The stored bytes and the record have kCopySlack bytes of room
// behind them.
bool RestoreRecord(const char* stored, std::size_t storedLength, char* record, std::size_t length) {
  if (storedLength == length) {
    std::memcpy(record, stored, length);
    return true;
  }
  BlanksWide(record, length);
  const char* const storedEnd = stored + storedLength;
  const char* const end = record + length;
  return RestoreParts(stored, storedEnd, record, end, end) && stored == storedEnd && record == end;
}

// Restores at least the first `prefix` bytes of a record of the given length from what
// StoreRecord stored; false when the stored bytes end before them or do not fit the record. The
// stored bytes and the record have kCopySlack bytes of room behind them.
bool RestorePrefix(const char* stored, std::size_t storedLength, char* record, std::size_t length,
                   std::size_t prefix) {
  if (storedLength == length) {
    std::memcpy(record, stored, prefix);
    return true;
  }
  BlanksWide(record, prefix);
  const char* const storedEnd = stored + storedLength;
  const char* const want = record + prefix;
  return RestoreParts(stored, storedEnd, record, record + length, want) && record >= want;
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
      maxEntryLength_(kEntryHeadBytes + file.recordLength()),
      orderEnd_(std::min<std::size_t>(file.recordLength(),
                                      std::size_t{order.field().offset} + order.field().length)) {}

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
  // The places of the run's records in the order: the low 32 bits of each (above them, a record's
  // 32-bit key, where every record of the run has one).
  std::vector<std::uint64_t> order;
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
    // The run's order as places in it. Where every value of the run has a 32-bit key (whole
    // numbers, dates, logicals), the key and the place make one integer to sort: equal keys
    // then keep file order, as the slots do in the full order.
    std::vector<std::uint64_t>& order = cutter.order;
    order.clear();
    bool compact = !order_.ComparesText();
    const FieldInfo& field = order_.field();
    for (std::uint32_t i = 0; i < count && compact; ++i) {
      const char* record = records + static_cast<std::size_t>(i) * recordLength_;
      if (record[0] == kDeletedMark) continue;
      std::uint32_t key = 0;
      compact =
          CompactOrderKey(field.type, std::string_view(record + field.offset, field.length), key);
      order.push_back(std::uint64_t{key} << 32 | i);
    }
    if (compact) {
      std::sort(order.begin(), order.end());
    } else {
      cutter.items.clear();
      for (std::uint32_t i = 0; i < count; ++i) {
        const char* record = records + static_cast<std::size_t>(i) * recordLength_;
        if (record[0] == kDeletedMark) continue;
        order_.Fill(cutter.items.emplace_back(), record, static_cast<std::uint32_t>(first + i));
      }
      std::sort(cutter.items.begin(), cutter.items.end(),
                [this](const Item& x, const Item& y) { return order_.Less(x, y); });
      order.clear();
      for (const Item& item : cutter.items) order.push_back(item.slot - first);
    }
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
    for (const std::uint64_t place : order) {
      const auto i = static_cast<std::uint32_t>(place);
      const auto slot = static_cast<std::uint32_t>(first + i);
      const std::uint32_t at = storedAt[i];
      const auto storedLength = static_cast<std::uint16_t>(storedAt[i + 1] - at);
      if (writeBuffer_.size() - written_ < kEntryHeadBytes + storedLength) Flush(*scratch_);
      char* to = writeBuffer_.data() + written_;
      std::memcpy(to, &slot, kSlotBytes);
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

const char* RecordSort::record() {
  if (!currentWhole_ && current_.record != nullptr) {
    RestoreHead(runs_[heap_.front().run].record);
    currentWhole_ = true;
  }
  return current_.record;
}

void RecordSort::CopyRecord(char* to) {
  if (currentWhole_) {
    std::memcpy(to, current_.record, recordLength_);
  } else {
    RestoreHead(to);
  }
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
  // A merged row is restored whole only when asked for.
  currentWhole_ = inMemory_;
  if (inMemory_ ? position_ < items_.size() : !heap_.empty()) {
    current_ = inMemory_ ? items_[position_] : heap_.front().item;
    return true;
  }
  current_ = {};
  return false;
}

}  // namespace ledgerix::dbf
