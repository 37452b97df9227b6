// The calling thread's urgency, read back from the kernel.
#include "base/process/scheduling.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace tovu::process {
namespace {

ThreadScheduling current() {
  const auto found = thread_scheduling();
  EXPECT_TRUE(found.has_value());
  return found.value_or(ThreadScheduling{});
}

// Each step answers the one before, keeps the thread's nice value and is
// inherited by a thread started after it; run on a thread of its own, so
// that the test program's threads keep their defaults.
TEST(Scheduling, UrgencyGoesBackAndForthAndIsInherited) {
  std::thread([] {
    ASSERT_EQ(::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 3), 0);
    EXPECT_EQ(set_thread_urgency(Urgency::prompt), Urgency::standard);
    const bool slices = current().slice_ns == kPromptSliceNs;  // kernels before 6.12: none
    EXPECT_EQ(current().policy, SCHED_OTHER);

    EXPECT_EQ(set_thread_urgency(Urgency::bulk), slices ? Urgency::prompt : Urgency::standard);
    EXPECT_EQ(current().policy, SCHED_BATCH);
    EXPECT_EQ(current().nice, 3);
    std::thread([] { EXPECT_EQ(current().policy, SCHED_BATCH); }).join();

    EXPECT_EQ(set_thread_urgency(slices ? Urgency::prompt : Urgency::standard), Urgency::bulk);
    EXPECT_EQ(current().policy, SCHED_OTHER);
    EXPECT_EQ(current().nice, 3);
    if (slices) {
      std::thread([] { EXPECT_EQ(current().slice_ns, kPromptSliceNs); }).join();
    }
    EXPECT_EQ(set_thread_urgency(Urgency::standard), slices ? Urgency::prompt : Urgency::standard);
  }).join();
}

}  // namespace
}  // namespace tovu::process
