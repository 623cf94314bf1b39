#include "xml/schema_threads.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace ledgerix {

CheckThread::CheckThread() {
  fill_.reserve(kBlock + 1024);
  for (std::string& block : ring_) block.reserve(kBlock + 1024);
  reading_.reserve(kBlock + 1024);
}

CheckThread::~CheckThread() {
  Abandon();
  Join();
}

bool CheckThread::Start(std::function<void()> body, std::string& why) {
  try {
    thread_ = std::thread([this, body = std::move(body)] {
      body();
      {
        std::lock_guard lock(mutex_);
        stopped_ = true;
      }
      changed_.notify_all();
    });
  } catch (const std::system_error& e) {
    why = e.what();
    stopped_ = true;
    return false;
  }
  return true;
}

void CheckThread::Append(std::string_view bytes) {
  fill_.append(bytes);
  if (fill_.size() >= kBlock) Push();
}

void CheckThread::HandOver() {
  if (!fill_.empty()) Push();
}

// Hands the filled block over, waiting while the queue is full; a thread that stopped reading
// takes nothing more.
void CheckThread::Push() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return count_ < kQueued || stopped_; });
    if (!stopped_) {
      std::swap(fill_, ring_[(first_ + count_) % kQueued]);
      ++count_;
    }
  }
  changed_.notify_all();
  fill_.clear();
}

void CheckThread::EndRun(RunEnd end) {
  std::lock_guard lock(mutex_);
  run_ = end;
}

void CheckThread::End() {
  HandOver();
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

void CheckThread::Abandon() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
  }
  changed_.notify_all();
}

void CheckThread::Join() {
  if (thread_.joinable()) thread_.join();
}

int CheckThread::Read(char* buffer, int length) {
  if (readOffset_ == reading_.size()) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return count_ > 0 || ended_ || abandoned_; });
    if (abandoned_) return -1;
    if (count_ == 0) return 0;  // ended: the document is complete
    std::swap(reading_, ring_[first_]);
    first_ = (first_ + 1) % kQueued;
    --count_;
    readOffset_ = 0;
    lock.unlock();
    changed_.notify_all();
  }
  const std::size_t n = std::min(static_cast<std::size_t>(length), reading_.size() - readOffset_);
  std::memcpy(buffer, reading_.data() + readOffset_, n);
  readOffset_ += n;
  return static_cast<int>(n);
}

CheckThread::RunEnd CheckThread::Run() {
  std::lock_guard lock(mutex_);
  return run_;
}

bool CheckThread::Abandoned() {
  std::lock_guard lock(mutex_);
  return abandoned_;
}

void SharedSchema::Publish(CompiledSchema schema) {
  {
    std::lock_guard lock(mutex_);
    schema_ = std::move(schema);
    ready_ = true;
  }
  done_.notify_all();
}

const CompiledSchema& SharedSchema::Await() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return ready_; });
  return schema_;
}

}  // namespace ledgerix
