#include "xml/schema_threads.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ledgerix {

CheckThread::CheckThread() : queue_(kQueued, kBlock + 1024) {
  fill_.reserve(kBlock + 1024);
  reading_.reserve(kBlock + 1024);
}

CheckThread::~CheckThread() {
  Abandon();
  // The thread, destroyed first, is waited for.
}

bool CheckThread::Start(std::function<void()> body, std::string& why) {
  // The thread reads the document as the writer hands it over, so it cannot wait to be run at
  // Join: without a thread there is no check, and the queue takes nothing.
  thread_.emplace([this, body = std::move(body)] {
    try {
      body();
    } catch (...) {
      queue_.Stop();
      throw;
    }
    queue_.Stop();
  });
  if (thread_->OnThread()) return true;
  why = thread_->StartFailure().message();
  thread_.reset();
  queue_.Stop();
  return false;
}

void CheckThread::Append(std::string_view bytes) {
  fill_.append(bytes);
  if (fill_.size() >= kBlock) queue_.Put(fill_);
}

void CheckThread::HandOver() {
  if (!fill_.empty()) queue_.Put(fill_);
}

void CheckThread::EndRun(RunEnd end) {
  const std::lock_guard lock(runMutex_);
  run_ = end;
}

void CheckThread::End() {
  HandOver();
  queue_.Close();
}

void CheckThread::Abandon() {
  if (thread_) queue_.Abandon();
}

void CheckThread::Join() {
  if (thread_) thread_->Join();
}

int CheckThread::Read(char* buffer, int length) {
  if (readOffset_ == reading_.size()) {
    switch (queue_.Take(reading_)) {
      case concurrency::BlockQueue::Taken::kBlock:
        readOffset_ = 0;
        break;
      case concurrency::BlockQueue::Taken::kEnd:
        return 0;  // the document is complete
      case concurrency::BlockQueue::Taken::kAbandoned:
        return -1;
    }
  }
  const std::size_t n = std::min(static_cast<std::size_t>(length), reading_.size() - readOffset_);
  std::memcpy(buffer, reading_.data() + readOffset_, n);
  readOffset_ += n;
  return static_cast<int>(n);
}

CheckThread::RunEnd CheckThread::Run() {
  const std::lock_guard lock(runMutex_);
  return run_;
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
