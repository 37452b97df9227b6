#include "integrations/automation/run_script.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "base/json/write.h"
#include "base/process/async.h"
#include "base/process/process.h"
#include "base/text/utf8.h"
#include "integrations/automation/validate_script.h"

namespace tovu::integrations::automation {

namespace {

// The system's own wording of a start failure, with its error number.
std::string start_failure(const Error& error) {
  if (error.os_error == 0) return std::string(kStartFailed) + error.message;
  return std::string(kStartFailed) + std::system_category().message(error.os_error) + " (os error " +
         std::to_string(error.os_error) + ")";
}

// A watch that failed: a read of an output stream, or the wait itself
// (waitpid or poll). The process layer names the read in its message.
std::string watch_failure(const Error& error) {
  if (error.message.starts_with("cannot read")) return std::string(kReadFailed);
  return std::string(kWaitFailed);
}

}  // namespace

std::string timeout_message(std::uint64_t seconds) {
  return "Script exceeded its " + std::to_string(seconds) + " second timeout; process was stopped";
}

boost::asio::awaitable<Result<ScriptOutput>> run_script(runtime::Runtime& runtime,
                                                        domain::model::jobs::AutomationRule rule,
                                                        json::Value document) {
  if (auto valid = validate_script(rule); !valid) co_return fail(valid.error());
  std::string line = json::write_compact(document);
  if (line.size() > kMaxInputBytes) co_return fail(std::string(kInputTooLarge));
  line.push_back('\n');

  process::Command command;
  command.program = rule.executable;
  command.arguments = rule.args;
  command.environment = process::copy_environment(
      {"PATH", "HOME", "TMPDIR", "LANG", "LC_ALL", "SystemRoot", "WINDIR", "TEMP", "TMP", "USERPROFILE"});
  command.input = process::InputBytes{std::move(line), true};
  command.output = process::Capture{kMaxOutputBytes, true};
  command.error = process::Capture{kMaxOutputBytes, true};

  auto child = process::spawn(command);
  if (!child) co_return fail(start_failure(child.error()));
  // The time limit counts from the start of the program.
  const auto deadline = process::Clock::now() + std::chrono::seconds(rule.timeout_seconds);
  auto outcome = co_await process::async_wait(runtime, std::move(*child), deadline);
  if (!outcome) co_return fail(watch_failure(outcome.error()));
  switch (outcome->stopped) {
    case process::Stop::none:
      break;
    case process::Stop::deadline:
      co_return fail(timeout_message(rule.timeout_seconds));
    case process::Stop::output_limit:
      co_return fail(std::string(kOutputTooLarge));
    case process::Stop::input_refused:
      co_return fail(std::string(kInputRefused));
    case process::Stop::cancelled:
      // Only a dropped run asks for this, and nobody hears its answer.
      co_return fail(std::string(kWaitFailed));
  }
  ScriptOutput output;
  output.standard_output = text::to_valid_utf8(std::move(outcome->output));
  output.standard_error = text::to_valid_utf8(std::move(outcome->error));
  output.code = outcome->exit.code;
  output.success = outcome->exit.success();
  co_return output;
}

}  // namespace tovu::integrations::automation
