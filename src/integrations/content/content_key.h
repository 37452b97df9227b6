// The key of one summary input: the SHA-256 (64 lower-case hex digits) of
// the compact JSON array ["content-v2-fast", base_url, model, style,
// context_tokens, language, job id, [[id, source_kind, title, body,
// mail_date or null, created_at], ...]]. Stored steps are reused only under
// the same key, so any change of these inputs starts the content afresh.
#ifndef TOVU_INTEGRATIONS_CONTENT_CONTENT_KEY_H_
#define TOVU_INTEGRATIONS_CONTENT_CONTENT_KEY_H_

#include <span>
#include <string>
#include <string_view>

#include "domain/model/jobs/event_record.h"
#include "domain/model/settings/summary.h"

namespace tovu::integrations::content {

std::string context_key(const domain::model::settings::SummarySettings& settings,
                        std::string_view language,
                        std::span<const domain::model::jobs::EventRecord> events,
                        std::string_view job_id);

}  // namespace tovu::integrations::content

#endif  // TOVU_INTEGRATIONS_CONTENT_CONTENT_KEY_H_
