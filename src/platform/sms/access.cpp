#include "platform/sms/access.h"

#include <string>
#include <utility>

namespace tovu::platform::sms {

json::Value cached_access_status() {
  json::Object status;
  status["available"] = false;
  status["status"] = "not_found";
  status["message"] = std::string(kNotFoundMessage);
  return json::Value(std::move(status));
}

json::Value merge_probe_status(const json::Value& published, json::Value fresh) {
  if (!fresh.is_object()) return fresh;
  const json::Value* available = fresh.find("available");
  const json::Value* state = published.is_object() ? published.find("status") : nullptr;
  if (available && available->as_bool() == std::optional<bool>(true) && state && state->as_string() &&
      (*state->as_string() == "watching" || *state->as_string() == "needs_ai")) {
    fresh["status"] = *state;
  }
  if (const json::Value* counts = published.is_object() ? published.find("counts") : nullptr) {
    fresh["counts"] = *counts;
  }
  return fresh;
}

}  // namespace tovu::platform::sms
