#include "base/process/scheduling.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tovu::process {

namespace {

// The kernel's `struct sched_attr` (glibc 2.36 has no wrapper for it).
struct SchedulingAttributes {
  std::uint32_t size = sizeof(SchedulingAttributes);
  std::uint32_t policy = SCHED_OTHER;
  std::uint64_t flags = 0;
  std::int32_t nice = 0;
  std::uint32_t priority = 0;
  std::uint64_t runtime_ns = 0;  // for the fair policies: the slice; 0 is the default
  std::uint64_t deadline_ns = 0;
  std::uint64_t period_ns = 0;
};

}  // namespace

std::optional<ThreadScheduling> thread_scheduling(pid_t thread) {
  SchedulingAttributes attributes;
  if (::syscall(SYS_sched_getattr, thread, &attributes, sizeof attributes, 0) != 0) return std::nullopt;
  return ThreadScheduling{.policy = static_cast<int>(attributes.policy),
                          .nice = attributes.nice,
                          .slice_ns = attributes.runtime_ns};
}

Urgency set_thread_urgency(Urgency urgency) {
  // A kernel that does not say how it treats the thread takes no request.
  const auto current = thread_scheduling();
  if (!current) return Urgency::standard;
  Urgency before = Urgency::standard;
  if (current->policy == SCHED_BATCH) {
    before = Urgency::bulk;
  } else if (current->policy == SCHED_OTHER && current->slice_ns == kPromptSliceNs) {
    before = Urgency::prompt;
  }
  SchedulingAttributes wanted;
  wanted.policy = urgency == Urgency::bulk ? SCHED_BATCH : SCHED_OTHER;
  wanted.runtime_ns = urgency == Urgency::prompt ? kPromptSliceNs : 0;
  wanted.nice = current->nice;  // part of the request: the thread's own is kept
  (void)::syscall(SYS_sched_setattr, 0, &wanted, 0);
  return before;
}

}  // namespace tovu::process
