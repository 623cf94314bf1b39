#include "base/concurrency/beside.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "base/concurrency/thread_start.h"

namespace ledgerix::concurrency {
namespace {

// The job runs once, on a thread when one starts, else on the caller's thread at Join and not
// before; its error is raised by Join, and an error of the caller's own leaves through the
// destructor with the job's dropped (on a thread the job has run; without one it never runs).
TEST(Beside, RunsTheJobOnceAndRaisesTheFirstErrorInTheCallersOrder) {
  const struct Case {
    const char* name;
    bool threads;
    bool jobFails;
    bool callerFails;
  } kCases[] = {
      {"thread", true, false, false},
      {"thread, job fails", true, true, false},
      {"thread, caller fails first", true, false, true},
      {"thread, both fail", true, true, true},
      {"no thread", false, false, false},
      {"no thread, job fails", false, true, false},
      {"no thread, caller fails first", false, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::optional<RefuseThreads> refused;
    if (!c.threads) refused.emplace();
    const std::thread::id caller = std::this_thread::get_id();
    int runs = 0;
    std::thread::id ranOn;
    std::string raised;
    try {
      Beside job([&] {
        ++runs;
        ranOn = std::this_thread::get_id();
        if (c.jobFails) throw std::runtime_error("job");
      });
      EXPECT_EQ(job.OnThread(), c.threads);
      if (c.threads) {
        EXPECT_FALSE(job.StartFailure());
      } else {
        EXPECT_EQ(job.StartFailure(), std::errc::resource_unavailable_try_again);
        EXPECT_EQ(runs, 0);  // not before Join
      }
      if (c.callerFails) throw std::runtime_error("caller");
      job.Join();
      job.Join();  // the job's error is raised once, and the job does not run again
    } catch (const std::runtime_error& e) {
      raised = e.what();
    }
    EXPECT_EQ(raised, c.callerFails ? "caller" : c.jobFails ? "job" : "");
    EXPECT_EQ(runs, c.threads || !c.callerFails ? 1 : 0);
    if (runs == 1) {
      EXPECT_EQ(ranOn == caller, !c.threads);
    }
  }
}

// The refusal lasts as long as the guards, nested or not; threads are there again afterwards.
TEST(Beside, ThreadsAreRefusedWhileAGuardLives) {
  {
    const RefuseThreads outer;
    {
      const RefuseThreads inner;
      EXPECT_FALSE(Beside([] {}).OnThread());
    }
    EXPECT_FALSE(Beside([] {}).OnThread());
    EXPECT_THROW(StartThread([] {}), std::system_error);
  }
  Beside job([] {});
  EXPECT_TRUE(job.OnThread());
  job.Join();
}

}  // namespace
}  // namespace ledgerix::concurrency
