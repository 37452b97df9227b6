// agent_control: the action read from the page's `change`, the connection
// test, then the service method; for "focus" the terminal identity of the
// answer and the focus script in its own process under the deadline.
#include "desktop/agent_control/agent_control.h"

#include <string>
#include <utility>
#include <variant>

#include "base/process/async.h"
#include "base/process/process.h"
#include "base/runtime/runtime.h"
#include "base/uuid.h"
#include "domain/agent/enums.h"
#include "domain/agent/signal.h"
#include "domain/record/record.h"
#include "domain/record/tagged.h"
#include "integrations/agent_hooks/signals.h"
#include "platform/launch/launch.h"

namespace tovu::desktop {

namespace asio = boost::asio;
namespace rec = domain::record;

namespace {

constexpr std::string_view kCommand = "agent_control";

// Tests "is not running" first, because telling the application anything would launch it. The id
// arrives as an argument and is never pasted into the script text. It is in lower case, which
// still matches an upper-case unique id, since AppleScript ignores case when comparing text by
// default. Both error statements make the interpreter exit with a failure, which run_script
// reports.
constexpr std::string_view kFocusScript = R"(on run argv
  set requestedId to item 1 of argv
  if application id "com.googlecode.iterm2" is not running then error "Session closed"
  tell application id "com.googlecode.iterm2"
    repeat with aWindow in windows
      repeat with aTab in tabs of aWindow
        repeat with aSession in sessions of aTab
          if (unique id of aSession) is requestedId then
            select aWindow
            select aTab
            select aSession
            activate
            return
          end if
        end repeat
      end repeat
    end repeat
  end tell
  error "Session not found"
end run
)";

struct TestAction {};
struct DismissAction {
  std::string id;
};
struct FocusAction {
  std::string id;
};
using Action = std::variant<TestAction, DismissAction, FocusAction>;

const rec::Table<TestAction>& test_table() {
  static const rec::Table<TestAction> table{rec::Name::struct_variant("AgentAction", "Test"), rec::Unknown::skip, {}};
  return table;
}

const rec::Table<DismissAction>& dismiss_table() {
  static const rec::Table<DismissAction> table{rec::Name::struct_variant("AgentAction", "Dismiss"),
                                               rec::Unknown::skip,
                                               {rec::required("id", &DismissAction::id)}};
  return table;
}

const rec::Table<FocusAction>& focus_table() {
  static const rec::Table<FocusAction> table{rec::Name::struct_variant("AgentAction", "Focus"), rec::Unknown::skip,
                                             {rec::required("id", &FocusAction::id)}};
  return table;
}

// Picks the alternative by the "action" member: {"action":"dismiss","id":"a1"} becomes a
// DismissAction with id "a1". The tables are built while this static is being constructed, so they
// are destroyed after it.
const rec::Tagged<Action>& action_kind() {
  static const rec::Tagged<Action> kind{"AgentAction", "action", rec::variant("test", test_table()),
                                        rec::variant("dismiss", dismiss_table()),
                                        rec::variant("focus", focus_table())};
  return kind;
}

// The id goes on unchecked; judging an unknown one is left to the service.
json::Value id_params(const std::string& id) {
  json::Object params;
  params.emplace("id", id);
  return json::Value(std::move(params));
}

// The signal of a test: client tovu, no project, a fresh key.
Result<json::Value> test_params() {
  // A new key for each test keeps repeated tests distinct. If none can be generated, no signal is
  // sent.
  auto key = uuid::generate_v4_hyphenated();
  if (!key) return fail(std::move(key.error()));
  json::Object params;
  params.emplace("signal", integrations::agent_hooks::direct(domain::agent::Client::tovu, std::nullopt, *key)
                               .to_json_value());
  return json::Value(std::move(params));
}

// The session's UUID in lower-case hyphenated form, from agent.focus's answer.
Result<std::string> session_identity(const json::Value& answer) {
  // A non-object answer, a missing "terminal" and one that is not a string all end in the same
  // failure. Text that is present but no UUID, such as "abc", gets the other one below.
  const json::Value* terminal = answer.is_object() ? answer.find("terminal") : nullptr;
  const std::string* text = terminal ? terminal->as_string() : nullptr;
  if (!text) return fail(std::string(kNoTerminalIdentity));
  auto parsed = uuid::parse(*text);
  if (!parsed) return fail(std::string(kInvalidSessionIdentity));
  // Returns the text rebuilt from the parsed value, not the service's own. The script's argument
  // is therefore always 36 hex digits and hyphens and never starts with a hyphen, so it cannot be
  // taken for an option.
  return uuid::hyphenated(*parsed);
}

// The focus script for `session`, as its own argument after the script.
asio::awaitable<Result<json::Value>> run_script(const FocusScript& script, std::string session) {
  // Null when no runtime is current; that is reported like a process that could not be run.
  runtime::Runtime* runtime = runtime::Runtime::current();
  if (!runtime) co_return fail(std::string(kUnableToOpenIterm));
  process::Command command;
  command.program = script.program;
  // The order matters: the text after "-e" is the script, and what follows it becomes item 1 of
  // argv.
  command.arguments = {"-e", std::string(kFocusScript), std::move(session)};
  platform::launch::clean_environment(command);
  auto outcome = co_await process::async_run(*runtime, std::move(command), script.deadline);
  if (!outcome) co_return fail(std::string(kUnableToOpenIterm));
  // Tested before the exit status, so that a lookup cut off by the deadline is not reported as a
  // failed script.
  if (outcome->timed_out()) co_return fail(std::string(kSessionLookupTimedOut));
  // "Session closed" and "Session not found" both end here; the script's own error text is not
  // passed on.
  if (!outcome->exit.success()) co_return fail(std::string(kCheckItermSession));
  json::Object ok;
  ok.emplace("ok", true);
  co_return json::Value(std::move(ok));
}

}  // namespace

// The view points at constant data and stays valid for the whole program.
std::string_view focus_script() { return kFocusScript; }

// Parameters are taken by value because the coroutine suspends while it still needs them. The
// checks run from cheap to costly: a malformed change is refused before the core is looked at, and
// a missing core before the service is contacted.
asio::awaitable<Result<json::Value>> agent_control(std::shared_ptr<app::gui_client::GuiClient> core,
                                                   json::Value change, FocusScript script) {
  auto action = rec::from_value(change, action_kind());
  if (!action) co_return fail(app::commands::invalid_argument(kCommand, "change", action.error().message));
  if (!core) co_return fail(app::commands::state_unavailable(kCommand, "core"));
  auto reachable = co_await core->ensure_service();
  if (!reachable) co_return fail(std::move(reachable.error()));
  if (std::holds_alternative<TestAction>(*action)) {
    auto params = test_params();
    if (!params) co_return fail(std::move(params.error()));
    std::string method("agent.receive");
    co_return co_await core->request(std::move(method), std::move(*params));
  }
  if (const auto* dismiss = std::get_if<DismissAction>(&*action)) {
    std::string method("agent.dismiss");
    json::Value params = id_params(dismiss->id);
    co_return co_await core->request(std::move(method), std::move(params));
  }
  // Focus takes two steps: the service names the terminal session, then a local script brings it
  // to the front. A failure in the first returns before any process is started, and on success the
  // page gets the script's {"ok": true}, not the service's answer.
  std::string method("agent.focus");
  // Only FocusAction is left here. A further alternative in Action needs its own branch above, or
  // std::get throws.
  json::Value params = id_params(std::get<FocusAction>(*action).id);
  auto answer = co_await core->request(std::move(method), std::move(params));
  if (!answer) co_return fail(std::move(answer.error()));
  auto session = session_identity(*answer);
  if (!session) co_return fail(std::move(session.error()));
  co_return co_await run_script(script, std::move(*session));
}

app::commands::AgentControl agent_control_command(FocusScript script) {
  // Returns the coroutine without being one, so each call works on its own copy of script and does
  // not depend on this lambda staying alive.
  return [script](std::shared_ptr<app::gui_client::GuiClient> core, json::Value change) {
    return agent_control(std::move(core), std::move(change), script);
  };
}

}  // namespace tovu::desktop
