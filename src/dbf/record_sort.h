#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dbf/column_order.h"
#include "dbf/dbf_file.h"
#include "dbf/stored_record.h"

namespace ledgerix::platform {
class ScratchFile;
}

namespace ledgerix::dbf {

// The records of a table in the order of a column, sorted with a fixed amount of memory. A
// table whose records fit in that memory is sorted there. Any other is cut, in file order, into
// runs that fit in half of it (two threads cut runs at once), each sorted in memory and written
// to a scratch file with the slot of each record; the runs are then merged as the walk goes, each
// read back through a buffer of its share of the memory, beside room for its head record. When
// there are more runs than the buffers can serve at once (fan-in), groups of them are first merged
// into longer runs in a scratch file of the next level. All memory is taken once, when sorting
// starts; the scratch files are closed (and so gone) when the sort is destroyed.
//
// The records in scratch files are entries of stored records, with runs of blanks as counts
// (dbf/stored_record.h). While merging, a run's head record is restored only as far as the
// order's column; the whole record is restored once, where the walk takes it.
//
// Its work lies in three files: record_sort.cpp (the memory, sorting in memory, the walk),
// record_sort_cut.cpp (cutting the runs) and record_sort_merge.cpp (merging them).
class RecordSort {
 public:
  // The memory a sort takes, for tables larger than it.
  static constexpr std::size_t kDefaultMemory = 8 << 20;

  // The file and order must outlive the sort.
  RecordSort(DbfFile& file, const ColumnOrder& order, std::size_t memory);
  ~RecordSort();
  RecordSort(const RecordSort&) = delete;
  RecordSort& operator=(const RecordSort&) = delete;

  // Whether the records of the file are sorted in that much memory, without scratch files.
  static bool FitsInMemory(const DbfFile& file, std::size_t memory);

  // Reads and sorts the records; scratch files go to the directory. Raises ledgerix::Error when
  // a record cannot be read or a scratch file cannot be made, written or read.
  void Sort(const std::u16string& scratchDirectory);

  // Stands on the first row of the order, or the next one; false past the last row. The
  // record's bytes stay valid until the next call.
  bool First();
  bool Next();
  const char* record();
  std::uint32_t slot() const { return current_.slot; }
  // Copies the current row's record to `to`, which has kCopySlack bytes of room behind it: a
  // merged row is restored there straight from its scratch entry.
  void CopyRecord(char* to);
  // The room behind the buffers that CopyRecord copies to: that of stored records.
  static constexpr std::size_t kCopySlack = dbf::kCopySlack;

  // How the last sort went, for tests: runs written to scratch files (0 when it was sorted in
  // memory), the runs that the walk merges, and the merge levels before the walk's own.
  struct Shape {
    std::size_t runs = 0;
    std::size_t fanIn = 0;
    std::size_t levels = 0;
  };
  const Shape& shape() const { return shape_; }

 private:
  using Item = ColumnOrder::Item;
  // A sorted run of entries in a scratch file, read through its share of the buffer memory.
  // Entries differ in length, so a read may end inside one: its start moves to the front of the
  // buffer before the next read.
  struct Run {
    std::uint64_t begin = 0;  // the offset of its first entry
    std::uint64_t end = 0;    // past its last entry
    std::uint64_t read = 0;   // the offset of the first byte not read into the buffer yet
    char* buffer = nullptr;
    std::size_t capacity = 0;    // bytes the buffer holds, at least one entry of any record
    std::size_t held = 0;        // bytes in it now
    std::size_t next = 0;        // where the head's entry starts in it
    std::size_t headLength = 0;  // the length of the head's entry
    char* record = nullptr;      // the head's record, restored from its entry
  };
  struct Head {
    Item item;
    std::uint32_t run;
  };

  // The memory the runs being merged share, and the share of one that reads through a buffer of
  // that many bytes.
  std::size_t Pool() const;
  std::size_t ShareFor(std::size_t buffer) const;
  void SortInMemory();
  void WriteRuns(const std::u16string& scratchDirectory);
  // What one cutter of runs holds.
  struct Cutter;
  // What the cutters of runs share: the next run to cut, whether one has failed, and the right
  // to write to the scratch file.
  struct CutShared {
    std::uint32_t perRun = 0;
    std::atomic<std::uint32_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex writing;
  };
  // Cuts runs until none is left or a cutter has failed.
  void CutRuns(Cutter& cutter, CutShared& shared);
  // Merges groups of runs into the longer runs of a new scratch file.
  void MergeLevel(const std::u16string& scratchDirectory);
  // Starts merging runs [first, first + count) of the current level.
  void StartMerge(std::size_t first, std::size_t count);
  // Moves the unread bytes of the buffer to its front and reads more behind them.
  void Fill(Run& run);
  // Makes the entry at the run's place its head, reading more of the run when the entry is not
  // whole in the buffer.
  void LoadHead(Head& head);
  // Restores the whole record of the head of the merge to `to`.
  void RestoreHead(char* to) const;
  // Moves past the head of the merge.
  void Advance();
  // Makes the row of the walk's place current; false past the last one.
  bool Show();
  // Appends an entry to the scratch file, through the write buffer.
  void Put(platform::ScratchFile& to, const char* entry, std::size_t length);
  void Flush(platform::ScratchFile& to);

  DbfFile& file_;
  const ColumnOrder& order_;
  const std::size_t memory_;
  const std::size_t recordLength_;
  const std::size_t maxEntryLength_;  // the longest entry of a record
  const std::size_t orderEnd_;        // where the order's column ends in a record

  std::vector<char> records_;  // the runs' records while they are cut; then the runs' buffers
  std::vector<Item> items_;    // the order of all rows, when sorted in memory
  std::vector<char> writeBuffer_;
  std::size_t written_ = 0;                         // bytes in the write buffer
  std::unique_ptr<platform::ScratchFile> scratch_;  // the runs of the current level
  std::vector<Run> runs_;
  std::vector<Head> heap_;  // the head of each run being merged, least first
  bool inMemory_ = false;
  std::size_t position_ = 0;  // in items_, when sorted in memory
  Item current_;
  bool currentWhole_ = false;  // whether current_.record holds the whole record
  Shape shape_;
};

}  // namespace ledgerix::dbf
