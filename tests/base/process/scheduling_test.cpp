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

struct Attributes {
  std::uint32_t size = sizeof(Attributes);
  std::uint32_t policy = 0;
  std::uint64_t flags = 0;
  std::int32_t nice = 0;
  std::uint32_t priority = 0;
  std::uint64_t runtime_ns = 0;
  std::uint64_t deadline_ns = 0;
  std::uint64_t period_ns = 0;
};

Attributes current() {
  Attributes attributes;
  EXPECT_EQ(::syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0), 0);
  return attributes;
}

// Each step answers the one before, keeps the thread's nice value and is
// inherited by a thread started after it; run on a thread of its own, so
// that the test program's threads keep their defaults.
TEST(Scheduling, UrgencyGoesBackAndForthAndIsInherited) {
  std::thread([] {
    ASSERT_EQ(::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 3), 0);
    EXPECT_EQ(set_thread_urgency(Urgency::prompt), Urgency::standard);
    const bool slices = current().runtime_ns == kPromptSliceNs;  // kernels before 6.12: none
    EXPECT_EQ(current().policy, static_cast<std::uint32_t>(SCHED_OTHER));

    EXPECT_EQ(set_thread_urgency(Urgency::bulk), slices ? Urgency::prompt : Urgency::standard);
    EXPECT_EQ(current().policy, static_cast<std::uint32_t>(SCHED_BATCH));
    EXPECT_EQ(current().nice, 3);
    std::thread([] { EXPECT_EQ(current().policy, static_cast<std::uint32_t>(SCHED_BATCH)); }).join();

    EXPECT_EQ(set_thread_urgency(slices ? Urgency::prompt : Urgency::standard), Urgency::bulk);
    EXPECT_EQ(current().policy, static_cast<std::uint32_t>(SCHED_OTHER));
    EXPECT_EQ(current().nice, 3);
    if (slices) {
      std::thread([] { EXPECT_EQ(current().runtime_ns, kPromptSliceNs); }).join();
    }
    EXPECT_EQ(set_thread_urgency(Urgency::standard), slices ? Urgency::prompt : Urgency::standard);
  }).join();
}

}  // namespace
}  // namespace tovu::process
