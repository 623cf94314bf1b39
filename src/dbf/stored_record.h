#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ledgerix::dbf {

// How the sort keeps records in the runs of its scratch files.
//
// A stored record carries runs of blanks as counts, since fields are padded with blanks (texts on
// the right, numbers on the left) and blanks make most of a typical record. It is a list of parts:
// a byte k, k bytes as they are, then a byte b that stands for b blanks; longer stretches take
// several parts. Only runs of a few blanks become counts, so text with single blanks between
// words does not grow. A record that would not get shorter is stored as it is: a stored record is
// never longer than its record, and is the record itself exactly when it is as long.
//
// In a run, a record is an entry: its slot (4 bytes), the length of the stored record (2 bytes),
// then the stored record. A record is at most 65,535 bytes long (the table's header gives its
// length in two bytes), so the length always fits, and no entry is longer than its record by more
// than these 6 bytes.

// The room that every buffer a record or a stored record is read from or written to has behind its
// last byte. Bytes are copied and blanks set sixteen at a time (one SSE2 register), with no slower
// step for the last few bytes of a part: a copy reads and writes up to 15 bytes past the bytes
// asked for, and a restore sets 16 blanks right after a part's kept bytes, which may end where the
// record ends. What lands in the room is never taken for part of a record. What relies on it: the
// records a run is cut from (the last one is read past its end), the buffer a record is stored to,
// the merge's head records and read buffers (the last buffer ends this much before the end of the
// sort's memory), and every buffer the sort's CopyRecord restores a row into.
inline constexpr std::size_t kCopySlack = 16;

// The words of blank marks (a bit a byte, and one word more) that storing a record of that
// length works in.
constexpr std::size_t StoreMarkWords(std::size_t length) {
  return (length + 63) / 64 + 1;
}

// Stores the record at `out`, with runs of blanks as counts, and gives the length stored: less
// than the record's, or else the record as it is and its length. The record and `out` (room for
// the record's length) have kCopySlack bytes of room behind them; `words` has StoreMarkWords(
// length) words to work in.
std::size_t StoreRecord(const char* record, std::size_t length, char* out, std::uint64_t* words);

// Restores a record of the given length from what StoreRecord stored; false when the stored bytes
// do not make such a record. The stored bytes and the record have kCopySlack bytes of room behind
// them.
bool RestoreRecord(const char* stored, std::size_t storedLength, char* record, std::size_t length);

// Restores at least the first `prefix` bytes of a record of the given length from what
// StoreRecord stored; false when the stored bytes end before them or do not fit the record. The
// stored bytes and the record have kCopySlack bytes of room behind them; the bytes of the record
// after the prefix may hold anything.
bool RestorePrefix(const char* stored, std::size_t storedLength, char* record, std::size_t length,
                   std::size_t prefix);

// The entry of a record in a run.
inline constexpr std::size_t kSlotBytes = sizeof(std::uint32_t);
inline constexpr std::size_t kEntryHeadBytes = kSlotBytes + sizeof(std::uint16_t);

// Writes the slot and the stored length that begin an entry.
inline void PutEntryHead(char* to, std::uint32_t slot, std::uint16_t storedLength) {
  std::memcpy(to, &slot, kSlotBytes);
  std::memcpy(to + kSlotBytes, &storedLength, sizeof storedLength);
}

inline std::uint32_t EntrySlot(const char* entry) {
  std::uint32_t slot;
  std::memcpy(&slot, entry, sizeof slot);
  return slot;
}

// The length of the entry at `at` when it is whole in the `available` bytes there, else 0.
inline std::size_t WholeEntry(const char* at, std::size_t available) {
  if (available < kEntryHeadBytes) return 0;
  std::uint16_t stored;
  std::memcpy(&stored, at + kSlotBytes, sizeof stored);
  const std::size_t length = kEntryHeadBytes + stored;
  return length <= available ? length : 0;
}

}  // namespace ledgerix::dbf
