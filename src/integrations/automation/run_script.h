// Runs the program of an automation rule once: the rule is checked
// (validate_script), the event document goes to the program's standard
// input as one line of compact JSON, and its two output streams come back
// as text. The program gets the rule's arguments as its argument vector (no
// shell), an environment of only the listed variables this process has,
// no descriptor but the three pipes, and a process group of its own, which
// is killed at the rule's time limit, when an output passes 64 KiB, when
// the program refuses its input, and when the caller drops the run.
//
//   auto ran = co_await integrations::automation::run_script(runtime, rule, payload);
//   if (!ran) ... ran.error().message is the text the run's record shows
//   else if (!ran->success) ... ran->code is the exit status, none for a signal
#ifndef TOVU_INTEGRATIONS_AUTOMATION_RUN_SCRIPT_H_
#define TOVU_INTEGRATIONS_AUTOMATION_RUN_SCRIPT_H_

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "base/runtime/runtime.h"
#include "domain/model/jobs/automation.h"

namespace tovu::integrations::automation {

inline constexpr std::size_t kMaxInputBytes = 131072;  // the encoded document, before its line feed
inline constexpr std::size_t kMaxOutputBytes = 65536;  // each of standard output and error

inline constexpr std::string_view kInputTooLarge = "Script JSON input exceeded 128 KB";
inline constexpr std::string_view kStartFailed = "Could not start script: ";
inline constexpr std::string_view kInputRefused = "Script closed its JSON input";
inline constexpr std::string_view kOutputTooLarge = "Script output exceeded 64 KB; process was stopped";
inline constexpr std::string_view kReadFailed = "Could not read script output";
inline constexpr std::string_view kWaitFailed = "Could not wait for script";

// A program that ran to its end within the limits. Both texts are its bytes
// with every invalid UTF-8 sequence replaced by U+FFFD.
struct ScriptOutput {
  std::string standard_output;
  std::string standard_error;
  std::optional<int> code;  // none when a signal ended it
  bool success = false;     // exited with status 0
};

// "Script exceeded its N second timeout; process was stopped".
std::string timeout_message(std::uint64_t seconds);

// The blocking wait runs on `runtime`'s pool; dropping the awaiting task
// kills the program's group at once and reaps it in the background.
boost::asio::awaitable<Result<ScriptOutput>> run_script(runtime::Runtime& runtime,
                                                        domain::model::jobs::AutomationRule rule,
                                                        json::Value document);

}  // namespace tovu::integrations::automation

#endif  // TOVU_INTEGRATIONS_AUTOMATION_RUN_SCRIPT_H_
