/*
 * Builds the tool list anew on each call: a fixed table of entries is made first, then filtered by
 * the permission gate, and the entries that pass are moved into the result. Small helpers shape
 * the JSON Schema of an argument, and `tool` wraps a set of arguments into one entry. The retry
 * key is added after the gate, so the table itself does not mention it. No state survives a call,
 * which is why entries can be edited in place.
 */
#include "mcp/manifest.h"

#include <string_view>
#include <utility>

#include "mcp/results.h"

namespace tovu::mcp {
namespace {

json::Value text_argument(std::string_view description) {
  json::Value argument = json::Value::object();
  argument["type"] = "string";
  argument["description"] = description;
  return argument;
}

// A text argument narrowed by `enum`. The choices are plain strings that `request_of` compares
// again, so a new choice needs a branch there too.
json::Value choice_argument(std::initializer_list<json::Value> choices, std::string_view description) {
  json::Value argument = text_argument(description);
  argument["enum"] = json::Value::array(choices);
  return argument;
}

json::Value tool(std::string_view name, std::string_view description, json::Value properties,
                 std::initializer_list<json::Value> required) {
  json::Value schema = json::Value::object();
  schema["type"] = "object";
  schema["properties"] = std::move(properties);
  // An empty list leaves `required` out, as for tovu_list_reminders; JSON Schema draft 4 does not
  // allow an empty array here.
  if (required.size() > 0) schema["required"] = json::Value::array(required);
  // Closes the schema: an argument a tool accepts has to be declared in `properties`, or a
  // validating client will reject it.
  schema["additionalProperties"] = false;
  json::Value entry = json::Value::object();
  entry["name"] = name;
  entry["description"] = description;
  entry["inputSchema"] = std::move(schema);
  return entry;
}

json::Array all_tools() {
  json::Array tools;
  json::Value speak = json::Value::object();
  speak["text"] = text_argument("Exact text TOVU should speak to the user (1-10000 chars).");
  speak["project"] = text_argument("Short non-sensitive project label, never a path.");
  speak["project"]["maxLength"] = 48;
  tools.push_back(tool("tovu_speak",
                       "Queue exact speech text for TOVU Desktop to speak aloud (or display via caption HUD "
                       "according to user settings).",
                       std::move(speak), {"text"}));

  json::Value create = json::Value::object();
  create["text"] = text_argument("Reminder message to speak when due.");
  // Carries no `type`, because `parse_due_ms` takes both a JSON integer and a text.
  create["at"]["description"] =
      "Due time as RFC3339 timestamp (e.g. '2026-12-03T15:30:00+08:00') or Unix epoch milliseconds.";
  tools.push_back(tool("tovu_create_reminder", "Schedule a one-time voice reminder in TOVU Desktop.",
                       std::move(create), {"text", "at"}));

  json::Value list = json::Value::object();
  list["offset"]["type"] = "integer";
  list["offset"]["minimum"] = 0;
  list["limit"]["type"] = "integer";
  list["limit"]["minimum"] = 1;
  list["limit"]["maximum"] = 100;
  tools.push_back(tool("tovu_list_reminders",
                       "List pending occurrences (items) and active reminder plans (plans). Pass next as offset "
                       "for another page. Only occurrence IDs support tovu_reminder_action.",
                       std::move(list), {}));

  tools.push_back(tool("tovu_presence_status",
                       "Read current desktop presence state (present/away/locked), meeting/mute/caption status, "
                       "and pending speech counts without reading private message bodies.",
                       json::Value::object(), {}));

  json::Value playback = json::Value::object();
  playback["action"] = choice_argument({"check_and_speak", "pause", "resume", "skip", "stop", "mute", "unmute"},
                                       "Playback control action to execute.");
  tools.push_back(tool("tovu_playback_control", "Control TOVU playback or check for queued messages.",
                       std::move(playback), {"action"}));

  json::Value action = json::Value::object();
  action["id"] = text_argument("Reminder job ID.");
  action["action"] = choice_argument({"snooze", "handled", "cancel"}, "Action to apply to the reminder.");
  tools.push_back(tool("tovu_reminder_action",
                       "Update an existing reminder occurrence (snooze 10 minutes, mark handled, or cancel).",
                       std::move(action), {"id", "action"}));
  return tools;
}

}  // namespace

json::Value tools_manifest(const json::Value& permissions) {
  json::Value kept = json::Value::array();
  for (json::Value& entry : all_tools()) {
    // The dereferences hold because `tool` sets `name` to a text in each entry. The reference
    // points into `entry`, so it must not be used after the move into `kept`.
    const std::string& name = *entry.find("name")->as_string();
    if (!allowed(name, permissions)) continue;
    if (is_writing_tool(name)) {
      // The bounds mirror the check in `write_request_key`. The key stays out of `required`, since
      // a call without one gets a fresh UUID.
      json::Value key = text_argument("Stable ID for retries of this one request.");
      key["minLength"] = 1;
      key["maxLength"] = 80;
      entry["inputSchema"]["properties"]["idempotency_key"] = std::move(key);
    }
    kept.push_back(std::move(entry));
  }
  json::Value result = json::Value::object();
  result["tools"] = std::move(kept);
  return result;
}

}  // namespace tovu::mcp
