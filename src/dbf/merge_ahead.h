#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "dbf/record_sort.h"

namespace ledgerix::dbf {

// The rows of a sort that merges scratch files, merged on a thread of their own a few batches
// ahead of the walk that reads them, so that merging and reading the merged rows share the
// cores. The rows are copied out of the sort into the batches; the memory is taken once.
class MergeAhead {
 public:
  // The records of one batch, at most (and one record at least).
  static constexpr std::size_t kBatchBytes = 128 << 10;

  // The sort must be sorted and outlive this. Nothing is merged before First.
  MergeAhead(RecordSort& sort, std::size_t recordLength);
  // Stops the thread after the row it is merging.
  ~MergeAhead();
  MergeAhead(const MergeAhead&) = delete;
  MergeAhead& operator=(const MergeAhead&) = delete;

  // Stands on the first row of the order (merging starts anew) or the next one; false past the
  // last row. Raise the error of the merge in the place of the row it failed at. The record's
  // bytes stay valid until the next call.
  bool First();
  bool Next();
  const char* record() const { return record_; }
  std::uint32_t slot() const { return slot_; }

 private:
  static constexpr std::size_t kBatches = 3;
  struct Batch {
    std::vector<char> records;
    std::vector<std::uint32_t> slots;
    std::size_t count = 0;
    bool last = false;  // no row follows, because the order or the merge ended
    std::exception_ptr error;
    bool ready = false;  // merged and not yet given back by the walk
  };
  void Stop();
  void Merge();  // the thread
  void Fill(Batch& batch, bool& started);
  // Stands on the row at the walk's place, taking the next batch where the current one ends.
  bool Show();

  RecordSort& sort_;
  const std::size_t recordLength_;
  const std::size_t perBatch_;
  std::array<Batch, kBatches> batches_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  std::thread thread_;
  bool direct_ = false;  // no thread could be started: the walk merges each batch itself
  bool directStarted_ = false;
  std::size_t current_ = 0;  // the batch the walk reads
  bool taken_ = false;       // it has been taken from the thread
  std::size_t place_ = 0;    // the row in it
  const char* record_ = nullptr;
  std::uint32_t slot_ = 0;
};

}  // namespace ledgerix::dbf
