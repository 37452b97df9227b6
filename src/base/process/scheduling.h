// How the scheduler treats the calling thread, and the threads it starts
// from then on (they inherit it).
//
//   process::set_thread_urgency(process::Urgency::prompt);  // before any thread starts
//   ... a long computation that others should not wait for:
//   const auto before = process::set_thread_urgency(process::Urgency::bulk);
//   ...
//   process::set_thread_urgency(before);
//
// `standard`: the kernel's defaults. `prompt`: a short time slice (0.5 ms),
// so that the thread runs soon after it wakes even when every core is busy,
// in place of waiting for the running program's slice to end (3 ms by
// default on eight cores or more). `bulk`: the default slice and the batch
// policy, so that a prompt thread woken on the same core runs first. None
// changes the thread's share of the CPU or its nice value, and each may be
// switched to and from without privileges. Kernels before 6.12 ignore the
// slice; a refusal leaves the thread as it was.
#ifndef TOVU_BASE_PROCESS_SCHEDULING_H_
#define TOVU_BASE_PROCESS_SCHEDULING_H_

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace tovu::process {

enum class Urgency { standard, prompt, bulk };

inline constexpr std::uint64_t kPromptSliceNs = 500'000;

// Answers the calling thread's urgency before the change (`standard` for
// anything this module does not set).
Urgency set_thread_urgency(Urgency urgency);

// How the scheduler treats thread `thread` (0: the calling one); none when
// the kernel does not say.
struct ThreadScheduling {
  int policy = 0;              // SCHED_OTHER, SCHED_BATCH, ...
  int nice = 0;
  std::uint64_t slice_ns = 0;  // the time slice it runs with
};
std::optional<ThreadScheduling> thread_scheduling(pid_t thread = 0);

}  // namespace tovu::process

#endif  // TOVU_BASE_PROCESS_SCHEDULING_H_
