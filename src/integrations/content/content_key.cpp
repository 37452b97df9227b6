/*
 * Builds one JSON array from the settings, language, job id and events, and hashes its compact
 * text. Fields are told apart by position alone, so adding, dropping or reordering one changes
 * every key.
 */
#include "integrations/content/content_key.h"

#include "base/digest.h"
#include "base/json/value.h"
#include "base/json/write.h"

namespace tovu::integrations::content {

std::string context_key(const domain::model::settings::SummarySettings& settings,
                        std::string_view language,
                        std::span<const domain::model::jobs::EventRecord> events,
                        std::string_view job_id) {
  json::Array items;
  items.reserve(events.size());
  // Events go in as given, unsorted: the same events in another order give another key.
  for (const auto& event : events) {
    // A missing date becomes null and keeps its place, so created_at stays sixth in every entry.
    json::Value date = event.mail_date ? json::Value(*event.mail_date) : json::Value();
    items.push_back(json::Array{event.id, event.source_kind, event.title, event.body,
                                std::move(date), event.created_at});
  }
  const json::Value key = json::Array{"content-v2-fast",
                                      settings.base_url,
                                      settings.model,
                                      settings.style,
                                      settings.context_tokens,
                                      language,
                                      job_id,
                                      std::move(items)};
  return digest::sha256_hex(json::write_compact(key));
}

}  // namespace tovu::integrations::content
