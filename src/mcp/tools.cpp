/*
 * Carries out `tools/call`: the gate is checked, a writing tool gets its request key, the
 * arguments become one control request, and the service's answer is reduced to what the agent may
 * see. Refusals, bad arguments and service failures all end as a tool result with `isError` inside
 * an ordinary JSON-RPC response. Arguments are checked here again, since the published schema does
 * not bind a client. The projections for presence and reminders pick fields by name, so new fields
 * in a service answer stay out until they are listed.
 */
#include "mcp/tools.h"

#include <optional>
#include <string_view>
#include <utility>

#include "base/json/write.h"
#include "base/text/unicode.h"
#include "integrations/agent_hooks/signals.h"
#include "mcp/results.h"
#include "mcp/server.h"

namespace tovu::mcp {
namespace asio = boost::asio;

namespace {

// The member `key` of `value`, or null.
json::Value member(const json::Value& value, std::string_view key) {
  // Absent members come back as null, which lets lookups be chained without a check at each level.
  const json::Value* found = value.find(key);
  return found ? *found : json::Value();
}

json::Value error_result(std::string_view message) {
  json::Value error = json::Value::object();
  error["error"] = message;
  // The message travels as JSON, {"error": ...}, in the same text form as a successful answer.
  return tool_text_result(error, true);
}

// The trimmed `text` argument, or nothing when it is not a text or blank.
std::optional<std::string> spoken_text(const json::Value& arguments) {
  const json::Value* given = arguments.find("text");
  const std::string* text = given ? given->as_string() : nullptr;
  if (text == nullptr) return std::nullopt;
  const std::string_view trimmed = text::trim(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// The one control request of a call.
struct Request {
  std::string method;
  // Starts as an object, so a request without parameters sends {} and not null.
  json::Value params = json::Value::object();
};

// The request of a tool, or the message of its error result.
Result<Request> request_of(std::string_view name, const json::Value& arguments, domain::agent::Client client,
                           const std::string& key) {
  if (name == "tovu_speak") {
    auto text = spoken_text(arguments);
    if (!text) return fail("text is required");
    const json::Value* project_value = arguments.find("project");
    std::optional<std::string_view> project;
    // A project that is not a text is ignored, not refused. The view points into `arguments`,
    // which outlives its use in the signal.
    if (project_value != nullptr && project_value->is_string()) project = *project_value->as_string();
    Request request{.method = "agent.receive"};
    // The key goes into the signal here and is also sent as the request key of the control call,
    // so both name the same request.
    request.params["signal"] = integrations::agent_hooks::direct(client, project, key).to_json_value();
    request.params["text"] = std::move(*text);
    return request;
  }
  if (name == "tovu_create_reminder") {
    auto text = spoken_text(arguments);
    if (!text) return fail("text is required");
    const json::Value* at = arguments.find("at");
    if (at == nullptr) return fail("at is required");
    auto due = parse_due_ms(*at);
    // The parser's own reason is replaced by one fixed text.
    if (!due) return fail("invalid at timestamp");
    Request request{.method = "create_reminder"};
    request.params["text"] = std::move(*text);
    // Sent as a number whatever form came in: "2026-12-03T15:30:00+08:00" is 07:30 UTC and goes
    // out as 1796283000000.
    request.params["at"] = *due;
    return request;
  }
  if (name == "tovu_list_reminders") {
    Request request{.method = "get_reminders"};
    // Passed on unchecked; an omitted offset or limit is sent as null.
    request.params["offset"] = member(arguments, "offset");
    request.params["limit"] = member(arguments, "limit");
    // Asks for the plans that `reminder_list_result` puts into its page summary.
    request.params["include_plans"] = true;
    return request;
  }
  if (name == "tovu_presence_status") return Request{.method = "workspace.get"};
  if (name == "tovu_reminder_action") {
    const json::Value* id_value = arguments.find("id");
    const json::Value* action_value = arguments.find("action");
    const std::string* id = id_value ? id_value->as_string() : nullptr;
    const std::string* action = action_value ? action_value->as_string() : nullptr;
    // The comparison is exact, so "Snooze" is refused, and nothing is sent to the service.
    if (id == nullptr || id->empty() || action == nullptr ||
        (*action != "snooze" && *action != "handled" && *action != "cancel")) {
      return fail("Valid reminder id and action (snooze/handled/cancel) are required");
    }
    Request request{.method = "job_action"};
    request.params["id"] = *id;
    request.params["action"] = *action;
    request.params["reminder_only"] = true;
    return request;
  }
  // tovu_playback_control, the last tool the gate lets through.
  const json::Value* action_value = arguments.find("action");
  // A missing or non-text action becomes empty and reaches the failure at the end. A tool that the
  // gate allows but that has no branch above would also land here and be read as a playback call.
  const std::string action = action_value && action_value->is_string() ? *action_value->as_string() : "";
  if (action == "pause" || action == "resume" || action == "skip" || action == "stop") {
    Request request{.method = "player_action"};
    request.params["action"] = action;
    return request;
  }
  if (action == "mute" || action == "unmute") {
    Request request{.method = "set_muted"};
    // Sets a state and does not toggle it: "mute" sends true and "unmute" false, so repeating
    // either gives the same outcome.
    request.params["muted"] = action == "mute";
    return request;
  }
  if (action == "check_and_speak") return Request{.method = "check_and_speak"};
  return fail("Unsupported playback action");
}

// The tovu_list_reminders result: the projected items as the text, the
// page summary after it and the whole answer as structured content.
json::Value reminder_list_result(json::Value answer) {
  // The caller must have made sure that `items` is an array; neither dereference is checked here.
  json::Value& items = *answer.find("items");
  // Rewrites the items inside `answer` itself, so the text and the structured content both carry
  // the reduced form.
  for (json::Value& item : *items.as_array()) item = project_reminder(item);
  json::Value result = tool_text_result(items, false);
  json::Value page = json::Value::object();
  for (std::string_view key : {"plans", "total", "plan_total", "next"}) page[key] = member(answer, key);
  json::Value entry = json::Value::object();
  entry["type"] = "text";
  entry["text"] = json::write_compact(page);
  result["content"].push_back(std::move(entry));
  // Has to come last: `items` points into `answer`, and the page summary reads from it too.
  result["structuredContent"] = std::move(answer);
  return result;
}

}  // namespace

// Reduces the whole workspace answer to a few states and one count, so any message texts in it do
// not reach the agent.
json::Value presence_summary(const json::Value& workspace) {
  const json::Value presence = member(workspace, "presence");
  const json::Value playback = member(workspace, "playback");
  const json::Value settings = member(workspace, "settings");
  json::Value summary = json::Value::object();
  summary["presence"]["state"] = member(presence, "state");
  summary["presence"]["locked"] = member(presence, "locked");
  bool meeting = false;
  for (std::string_view busy : {"microphone_busy", "calendar_busy", "camera_busy"}) {
    // One busy signal is enough, and only the boolean true counts: a camera in use alone gives
    // true, while a missing or null flag adds nothing.
    meeting = meeting || member(presence, busy) == json::Value(true);
  }
  summary["presence"]["meeting"] = meeting;
  summary["playback"]["status"] = member(playback, "status");
  summary["playback"]["paused"] = member(playback, "paused");
  json::Value mute = member(playback, "muted");
  // The playback value wins whenever it is a boolean, even false: with playback false and settings
  // true the summary says false. Settings are asked only when playback has none, and false is the
  // last resort.
  if (!mute.is_bool()) mute = member(settings, "muted");
  summary["mute"] = mute.is_bool() ? mute : json::Value(false);
  summary["caption_mode"] = member(settings, "caption_mode");
  summary["counts"]["queued"] = member(member(workspace, "counts"), "queued");
  return summary;
}

json::Value project_reminder(const json::Value& item) {
  json::Value projected = json::Value::object();
  // A key the item lacks is set to null, so projected items share the same four keys.
  for (std::string_view key : {"id", "text", "ready_at", "status"}) projected[key] = member(item, key);
  return projected;
}

asio::awaitable<json::Value> call_tool(json::Value id, json::Value params, std::string name,
                                       domain::agent::Client client, json::Value permissions,
                                       std::filesystem::path data_dir) {
  // The gate comes before any argument is looked at, so a forbidden or unknown tool gives the same
  // answer whatever it was sent.
  if (!allowed(name, permissions)) co_return ok_response(std::move(id), error_result(kToolUnavailable));
  json::Value arguments = json::Value::object();
  if (const json::Value* given = params.find("arguments")) arguments = *given;
  // Stays empty for a reading tool, whose request then carries no key.
  std::optional<std::string> key;
  if (is_writing_tool(name)) {
    auto made = write_request_key(name, arguments);
    if (!made) co_return ok_response(std::move(id), error_result(made.error().message));
    key = std::move(*made);
  }
  // Takes a copy of the key, because the original is moved into the control request afterwards.
  auto request = request_of(name, arguments, client, key.value_or(""));
  if (!request) co_return ok_response(std::move(id), error_result(request.error().message));
  auto answer = co_await service_request(std::move(data_dir), std::move(request->method),
                                         std::move(request->params), std::move(key));
  if (!answer) co_return ok_response(std::move(id), error_result(answer.error().message));
  if (name == "tovu_presence_status") {
    // The summary has no `operation` member, so this is a success result whatever the states in
    // it.
    co_return ok_response(std::move(id), service_tool_result(presence_summary(*answer)));
  }
  const json::Value* items = answer->find("items");
  // Guards the unchecked dereferences in `reminder_list_result`; a list answer of another shape is
  // returned whole by the general path below.
  if (name == "tovu_list_reminders" && items != nullptr && items->is_array()) {
    co_return ok_response(std::move(id), reminder_list_result(std::move(*answer)));
  }
  co_return ok_response(std::move(id), service_tool_result(std::move(*answer)));
}

}  // namespace tovu::mcp
