// The frame of every command: the state it needs, its page arguments read in
// the table's order (the first bad one ends the call, nothing sent), the
// parameters and expected revision, then the service's answer or the local
// work.
#include "app/commands/commands.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/log.h"
#include "domain/model/jobs/automation.h"
#include "domain/model/jobs/source.h"
#include "domain/notification_policy/options.h"
#include "domain/record/message.h"
#include "domain/record/record.h"

namespace tovu::app::commands {

namespace asio = boost::asio;
namespace rec = domain::record;

namespace {

// The refusal of a command whose work a later part of this build supplies.
constexpr std::string_view kUnavailable = "Action unavailable in this build";

// One read argument: its value as it is sent (null for none).
struct Read {
  json::Value value;
  // Separates an argument that was absent or null from one that was read; param_if_given and
  // expected act on it.
  bool given = false;
};

// Names the kinds for which an absent or null argument is accepted. A new optional kind has to be
// added here as well as in convert, or the default branch makes it required.
bool optional_kind(Kind kind) {
  switch (kind) {
    case Kind::optional_text:
    case Kind::optional_yes_no:
    case Kind::optional_revision:
    case Kind::optional_count:
    case Kind::optional_value:
    case Kind::optional_run_cursor:
    case Kind::optional_notification_options:
      return true;
    default:
      return false;
  }
}

// Reads the value as the given kind and writes it out again, so what is sent on is the kind's own
// form of the argument and not the page's JSON as it came.
template <rec::KindOf K>
Result<json::Value> through(const json::Value& value, const K& kind) {
  auto read = rec::from_value(value, kind);
  if (!read) return fail(std::move(read.error()));
  return kind.to_value(*read);
}

// The value of a present, non-null (or required) argument.
Result<json::Value> convert(Kind kind, const json::Value& value) {
  // Optional kinds share the case of their required form, because read_argument has already
  // answered for an absent or null optional argument.
  switch (kind) {
    case Kind::text:
    case Kind::optional_text:
      return through(value, rec::text);
    case Kind::yes_no:
    case Kind::optional_yes_no:
      return through(value, rec::boolean);
    case Kind::revision:
    case Kind::optional_revision:
    case Kind::offset:
      return through(value, rec::u64);
    case Kind::count:
    case Kind::optional_count:
      return through(value, rec::u32);
    case Kind::signed_integer:
      return through(value, rec::i64);
    case Kind::value:
    case Kind::optional_value:
      // Passed on without a check. For the required kind this includes an explicit null, which
      // then counts as given; for the optional kind a null never gets this far.
      return value;
    case Kind::texts:
      return through(value, rec::list_of(rec::text));
    case Kind::optional_run_cursor:
      return through(value, rec::pair_of(rec::i64, rec::text));
    case Kind::source: {
      auto source = domain::model::jobs::Source::from_value(value);
      if (!source) return fail(std::move(source.error()));
      return source->to_value();
    }
    case Kind::automation_rule: {
      auto rule = domain::model::jobs::AutomationRule::from_json_value(value);
      if (!rule) return fail(std::move(rule.error()));
      return rule->to_json_value();
    }
    case Kind::optional_notification_options:
      return through(value, domain::notification_policy::notification_options_table());
  }
  // The switch has no default, so a compiler can warn about a kind without a case. This line
  // answers for a value that matches none.
  return fail("unknown argument kind");
}

Result<Read> read_argument(std::string_view name, const Argument& argument, const json::Value& args) {
  // Tested for each argument and not once per call, so a command that takes no arguments accepts
  // args of any type.
  if (!args.is_object()) {
    return fail(invalid_argument(name, argument.key, rec::invalid_type(rec::describe(args), "a map")));
  }
  const json::Value* value = args.find(argument.key);
  const bool optional = optional_kind(argument.kind);
  if (optional && (!value || value->is_null())) return Read{};
  // Only absence is refused here. A null for a required argument goes on to convert, where its
  // kind decides.
  if (!value) return fail(invalid_argument(name, argument.key, rec::missing_field(argument.key)));
  auto converted = convert(argument.kind, *value);
  if (!converted) return fail(invalid_argument(name, argument.key, converted.error().message));
  return Read{.value = std::move(*converted), .given = true};
}

// The request of a service command.
struct Request {
  json::Value params = json::Value::object();
  std::optional<std::uint64_t> expected_revision;
  json::Object locals;  // the arguments only the local work reads
};

// Sorts each argument by its use into the parameters, the expected revision or the locals. The
// first one that fails ends the reading, and what was collected so far is dropped.
Result<Request> read_request(const Command& command, const json::Value& args) {
  Request request;
  json::Object params;
  bool whole = false;
  for (const Argument& argument : command.arguments) {
    auto read = read_argument(command.name, argument, args);
    if (!read) return fail(std::move(read.error()));
    switch (argument.use) {
      case Use::param:
        // An absent optional argument is still sent, as null: for a key k the parameters hold
        // {"k":null}, where param_if_given would leave them as {}.
        params.insert_or_assign(std::string(argument.key), std::move(read->value));
        break;
      case Use::param_if_given:
        if (read->given) params.insert_or_assign(std::string(argument.key), std::move(read->value));
        break;
      case Use::expected:
        // The revision travels beside the parameters and not in them; with none given it stays
        // unset.
        if (read->given) request.expected_revision = read->value.as_u64();
        break;
      case Use::whole:
        request.params = std::move(read->value);
        whole = true;
        break;
      case Use::local:
        // Stored even when the argument was not given, so the local work can find the key with a
        // null value and must allow for it.
        request.locals.insert_or_assign(std::string(argument.key), std::move(read->value));
        break;
    }
  }
  // A whole argument has already set the parameters; assigning the collected ones would overwrite
  // it.
  if (!whole) request.params = json::Value(std::move(params));
  return request;
}

// The snapshot tells the page that this GUI can set up the agent tools.
void mark_mcp_setup(json::Value& snapshot) {
  if (!snapshot.is_object()) return;
  json::Value* capabilities = snapshot.find("capabilities");
  if (!capabilities || capabilities->is_null()) {
    snapshot.as_object()->insert_or_assign("capabilities", json::Value::object());
    // Looked up again because the pointer was null if the key was missing, and the insertion may
    // have replaced what it pointed to.
    capabilities = snapshot.find("capabilities");
  }
  // Adds to the flags the service sent and keeps the others. Capabilities that are neither null
  // nor an object stay as they are.
  if (json::Object* flags = capabilities->as_object()) flags->insert_or_assign("mcp_setup", true);
}

// Hands the snapshot's interface language to the GUI's own windows.
void follow_language(const Context& context, const json::Value& snapshot) {
  if (!context.follow_language) return;
  const json::Value* settings = snapshot.find("settings");
  const json::Value* language = settings != nullptr ? settings->find("output_language") : nullptr;
  // A missing or non-string language makes no call, so the windows keep the language they have.
  if (language != nullptr && language->as_string()) context.follow_language(*language->as_string());
}

// Gives an empty string alike for a missing key, a null and a value that is not text; callers
// cannot tell these apart.
std::string text_of(const json::Object& locals, std::string_view key) {
  auto found = locals.find(key);
  return found != locals.end() && found->second.as_string() ? *found->second.as_string() : std::string();
}

// Turns a success without a value into a JSON null, the answer of commands that have nothing to
// return.
Result<json::Value> done(Result<void> outcome) {
  if (!outcome) return fail(std::move(outcome.error()));
  return json::Value();
}

// The work of a command after the connection test.
asio::awaitable<Result<json::Value>> connected_work(const Command& command, const Context& context,
                                                    const json::Object& locals) {
  const std::string_view name = command.name;
  if (name == "manage_mcp") {
    if (!context.manage_mcp) co_return fail(std::string(kUnavailable));
    auto change = locals.find("change");
    auto hook = locals.find("hook");
    auto work = context.manage_mcp(context.core, change != locals.end() ? change->second : json::Value(),
                                   hook != locals.end() ? hook->second : json::Value());
    co_return co_await std::move(work);
  }
  // Reached only when the context has no agent_control, since run hands the command over before
  // this when it has one.
  if (name == "agent_control") co_return fail(std::string(kUnavailable));
  // Tested after manage_mcp, which therefore works without a desktop.
  if (!context.desktop) co_return fail(state_unavailable(name, "app"));
  Desktop& desktop = *context.desktop;
  if (name == "open_config_folder") co_return done(desktop.open_folder(context.core->data_dir()));
  if (name == "open_logs_folder") co_return done(desktop.open_folder(context.core->data_dir() / "logs"));
  if (name == "open_external_link") co_return done(desktop.open_link(text_of(locals, "url")));
  if (name == "open_minimax_console") co_return done(desktop.open_link(kMinimaxConsoleUrl));
  // Any name not matched above ends here, so a new connect_local command needs its own branch
  // before this line.
  co_return co_await desktop.choose_script();
}

asio::awaitable<Result<json::Value>> local_work(const Command& command, const Context& context,
                                                const json::Object& locals) {
  if (command.name == "set_dock_preference") {
    auto flag = locals.find("show_in_dock");
    // Without a desktop the preference is dropped and the command still succeeds. Comparing with
    // true makes a null flag count as false.
    if (context.desktop && flag != locals.end()) context.desktop->set_dock_preference(flag->second.as_bool() == true);
    co_return json::Value();
  }
  // Every other local command is taken as the paste, so a new one needs a branch above.
  if (!context.desktop) co_return fail(state_unavailable(command.name, "window"));
  auto pasted = co_await context.desktop->paste();
  co_return done(std::move(pasted));
}

}  // namespace

std::string not_found(std::string_view name) { return "Command not found: " + std::string(name); }

std::string state_unavailable(std::string_view name, std::string_view key) {
  return "Command " + std::string(name) + ": state `" + std::string(key) + "` is unavailable";
}

std::string invalid_argument(std::string_view name, std::string_view key, std::string_view reason) {
  return "Command " + std::string(name) + ": invalid argument `" + std::string(key) + "`: " + std::string(reason);
}

// Command, context and args are held by reference across the awaits, so the caller must keep all
// three alive until the coroutine has finished.
asio::awaitable<Result<json::Value>> run(const Command& command, const Context& context, const json::Value& args) {
  // Comes before the core test, so a failure can be reported even when there is no core.
  if (command.route == Route::on_the_spot) co_return report_failure(args);
  const bool needs_core = command.route == Route::service || command.route == Route::connect_local;
  if (needs_core && !context.core) co_return fail(state_unavailable(command.name, "core"));
  auto request = read_request(command, args);
  if (!request) co_return fail(std::move(request.error()));
  // The agent session control checks its `change` before it tests the
  // connection itself.
  if (command.name == "agent_control" && context.agent_control) {
    auto given = request->locals.find("change");
    json::Value change = given != request->locals.end() ? std::move(given->second) : json::Value();
    co_return co_await context.agent_control(context.core, std::move(change));
  }
  if (command.route == Route::local) co_return co_await local_work(command, context, request->locals);
  if (command.route == Route::connect_local) {
    auto reachable = co_await context.core->ensure_service();
    if (!reachable) co_return fail(std::move(reachable.error()));
    co_return co_await connected_work(command, context, request->locals);
  }
  std::string method(command.method);
  auto answer = co_await context.core->request(std::move(method), std::move(request->params),
                                               request->expected_revision);
  // Only a successful snapshot is touched; a failed answer goes back to the page unchanged.
  if (answer && command.name == "get_snapshot") {
    mark_mcp_setup(*answer);
    follow_language(context, *answer);
  }
  co_return answer;
}

// Keeps spaces, line breaks and other punctuation out of the log line: "save_job-2" passes, "save
// job" becomes "unknown", and so does a name of 65 letters. An empty name passes and is logged as
// empty.
std::string sanitised_operation(std::string_view operation) {
  const bool plain = operation.size() <= 64 && std::ranges::all_of(operation, [](char c) {
                       return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                              c == '_' || c == '-';
                     });
  return plain ? std::string(operation) : std::string("unknown");
}

// The match is exact, including case: "timeout" is kept and "Timeout" becomes "unknown".
std::string sanitised_category(std::string_view category) {
  static constexpr std::string_view kCategories[] = {"timeout",    "network",       "unknown",       "protocol",
                                                     "permission", "configuration", "authentication"};
  return std::ranges::find(kCategories, category) != std::end(kCategories) ? std::string(category)
                                                                          : std::string("unknown");
}

Result<json::Value> report_failure(const json::Value& args) {
  // Dereferenced without a test, so the command table must hold this entry. Its two arguments must
  // have the local use, because text_of looks for them in the locals.
  const Command& command = *find("report_operation_failure");
  auto request = read_request(command, args);
  if (!request) return fail(std::move(request.error()));
  log::warn("UI_OPERATION_FAILED operation=" + sanitised_operation(text_of(request->locals, "operation")) +
            " category=" + sanitised_category(text_of(request->locals, "category")) + "; detail=redacted");
  return json::Value();
}

}  // namespace tovu::app::commands
