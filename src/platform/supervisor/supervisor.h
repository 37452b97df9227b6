// The supervisor's jobs and its serving loop.
//
// A job is loaded from an agent property list (bootstrap) and keyed by its
// Label; it honours ProgramArguments, RunAtLoad, KeepAlive (true, or
// {SuccessfulExit: B}: restart only after an exit whose success is B),
// ThrottleInterval (the least time between two starts, default 10 s),
// ExitTimeOut (SIGTERM, then SIGKILL after it, default 20 s),
// StandardOutPath and StandardErrorPath (appended to). A job's process is a
// direct child of the supervisor. The supervisor ends when its last job was
// booted out, after a minute without any job, or once its socket was
// removed.
#ifndef TOVU_PLATFORM_SUPERVISOR_SUPERVISOR_H_
#define TOVU_PLATFORM_SUPERVISOR_SUPERVISOR_H_

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::platform::supervisor {

struct JobDefinition {
  std::string label;
  std::vector<std::string> program_arguments;
  bool run_at_load = false;
  // Restart after an exit: always (true), never (none), or only when the
  // exit's success equals this value.
  std::optional<bool> keep_alive_successful_exit;
  bool keep_alive_always = false;
  std::chrono::seconds throttle_interval{10};
  std::chrono::seconds exit_timeout{20};
  std::optional<std::filesystem::path> standard_out;
  std::optional<std::filesystem::path> standard_error;
};

// The job of an agent property list (a dictionary with a Label and a
// non-empty ProgramArguments of texts).
Result<JobDefinition> job_from_plist(const json::Value& plist);

// The definitions a supervisor started at login loads, in file name order:
// among the "*.plist" files of `dir` (not hidden ones, such as a login item
// being written) that are regular files of this user, writable by nobody
// else, in a folder of the same kind, those that parse and whose RunAtLoad
// is true. Others are passed over, as the system's manager passes over a
// definition it cannot use.
std::vector<std::pair<std::filesystem::path, JobDefinition>> login_definitions(const std::filesystem::path& dir);

// Serves the state directory until the supervisor ends; answers the exit
// status of the supervisor process. With `login_agents` (the supervisor
// started at login) it first loads and starts the definitions of that
// folder whose RunAtLoad is true, as the system's manager does at login;
// started on demand by its client it loads nothing, so a job booted out
// stays out until the next login.
int serve(const std::filesystem::path& dir,
          const std::optional<std::filesystem::path>& login_agents = std::nullopt);

}  // namespace tovu::platform::supervisor

#endif  // TOVU_PLATFORM_SUPERVISOR_SUPERVISOR_H_
