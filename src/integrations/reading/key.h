// The reading key: which inputs a job's reading points were made from. The
// SHA-256 (64 lower-case hex digits) of the compact JSON array
// ["reading-v1", content input key, facts (Fact records, keys in their
// declared order), job text, output language, summary base_url, summary
// model, context_tokens, key fingerprint]; the fingerprint is the SHA-256
// of the summary API key, empty without one. The style and the fallback
// settings are not part of it.
#ifndef TOVU_INTEGRATIONS_READING_KEY_H_
#define TOVU_INTEGRATIONS_READING_KEY_H_

#include <string>
#include <string_view>

#include "domain/model/jobs/job.h"
#include "domain/model/settings/settings.h"

namespace tovu::integrations::reading {

std::string key(const domain::model::jobs::Job& job,
                const domain::model::settings::Settings& settings,
                std::string_view key_fingerprint);

}  // namespace tovu::integrations::reading

#endif  // TOVU_INTEGRATIONS_READING_KEY_H_
