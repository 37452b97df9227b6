/*
 * Holds the decisions that the tool list and the tool calls must make alike, as functions without
 * shared state. A call passes the permission gate, gets its request key if it writes, and has its
 * answer wrapped as MCP text content at the end. Failures come back as texts for the caller to put
 * into an error result.
 */
#include "mcp/results.h"

#include <limits>

#include "base/digest.h"
#include "base/json/write.h"
#include "base/text/number.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "base/time/rfc3339.h"
#include "base/uuid.h"

namespace tovu::mcp {
namespace {

// Used in two units: characters when a key is accepted, bytes when its form is chosen. A key of 40
// Chinese characters at 3 bytes each is accepted, but its 120 bytes put it in the SHA-256 form.
constexpr std::size_t kKeyLimit = 80;

// The permission a tool needs, or nothing for a name outside the table.
std::optional<std::string_view> family_of(std::string_view name) {
  if (name == "tovu_create_reminder" || name == "tovu_list_reminders" || name == "tovu_reminder_action") {
    return "reminders";
  }
  if (name == "tovu_presence_status") return "presence";
  if (name == "tovu_playback_control") return "playback";
  // An unknown name has no family, and `allowed` refuses it; a new tool stays hidden and
  // uncallable until it is named here.
  return std::nullopt;
}

}  // namespace

bool allowed(std::string_view name, const json::Value& permissions) {
  if (name == "tovu_speak") return true;
  const auto family = family_of(name);
  if (!family) return false;
  const json::Value* granted = permissions.find(*family);
  // Only a JSON boolean grants: a text "true" or the number 1 leaves `as_bool` without a value,
  // which does not equal true.
  return granted != nullptr && granted->as_bool() == true;
}

bool is_writing_tool(std::string_view name) {
  return name == "tovu_speak" || name == "tovu_create_reminder" || name == "tovu_reminder_action" ||
         name == "tovu_playback_control";
}

Result<std::string> write_request_key(std::string_view name, const json::Value& arguments) {
  // The tool name is part of the key, so the same agent key used with two tools gives two
  // different request keys.
  const std::string prefix = "mcp:" + std::string(name) + ":";
  const json::Value* given = arguments.find("idempotency_key");
  if (given == nullptr) {
    auto fresh = uuid::generate_v4_hyphenated();
    if (!fresh) return fail("Cannot create request key");
    return prefix + *fresh;
  }
  const std::string* key = given->as_string();
  if (key == nullptr) return fail(std::string(kBadIdempotencyKey));
  const std::string_view trimmed = text::trim(*key);
  // Length and control characters are judged on the text as given, so surrounding spaces count
  // towards the 80, while the request key is made from the trimmed text: " a1 " and "a1" give the
  // same one.
  if (trimmed.empty() || text::scalar_count(*key) > kKeyLimit || text::has_control(*key)) {
    return fail(std::string(kBadIdempotencyKey));
  }
  if (trimmed.size() <= kKeyLimit) return prefix + std::string(trimmed);
  // The digest is 64 hex digits however long the key is, and the separate prefix keeps it apart
  // from a short key that happens to spell the same digits.
  return "mcp-sha256:" + std::string(name) + ":" + digest::sha256_hex(trimmed);
}

json::Value tool_text_result(const json::Value& value, bool is_error) {
  json::Value entry = json::Value::object();
  entry["type"] = "text";
  entry["text"] = json::write_pretty(value);
  json::Value result = json::Value::object();
  result["content"] = json::Value::array({std::move(entry)});
  result["isError"] = is_error;
  return result;
}

json::Value service_tool_result(json::Value value) {
  const json::Value* operation = value.find("operation");
  if (operation == nullptr) return tool_text_result(value, false);
  const json::Value* state_value = operation->find("state");
  const std::string* state = state_value ? state_value->as_string() : nullptr;
  if (state != nullptr && *state == "succeeded") return tool_text_result(value, false);
  if (state != nullptr && *state == "cancelled") {
    value["error"] = "The original operation was cancelled.";
  } else if (state != nullptr && *state == "failed") {
    value["error"] = "The original operation failed.";
  } else {
    // Also covers a state that is missing or not a text: whatever is not known to have ended is
    // reported as unconfirmed, so that the agent does not simply repeat it.
    value["error"] = "Completion is unconfirmed. Check the original operation before retrying.";
  }
  return tool_text_result(value, true);
}

Result<std::int64_t> parse_due_ms(const json::Value& value) {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (value.is_u64()) {
    const std::uint64_t ms = *value.as_u64();
    // The upper bound must be checked before the cast, as a larger unsigned value does not fit the
    // signed result.
    if (ms < 1 || ms > kMax) return fail("Due time out of range");
    return static_cast<std::int64_t>(ms);
  }
  const std::string* given = value.as_string();
  if (given == nullptr) return fail("Due time must be an integer or a text");
  const std::string_view trimmed = text::trim(*given);
  const auto ms = text::parse_signed(trimmed, std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max());
  // A text such as "0" or "-5" is an integer but no due time; it falls through to the date parser,
  // whose error is then returned.
  if (ms && *ms >= 1) return *ms;
  auto instant = timefmt::parse_rfc3339(trimmed);
  if (!instant) return fail(instant.error());
  return instant->milliseconds();
}

}  // namespace tovu::mcp
