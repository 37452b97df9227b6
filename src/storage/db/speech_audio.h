// The speech audio cache: the synthesized audio of every spoken part of a
// job (speech_audio, one row per job and part key, gone with its job), kept
// within a fixed byte budget, and the planning of a job's spoken parts.
//
// Keys: a part's key is the SHA-256 hex of the speech cache scope (the
// digest of the voice setup in use), ":" and the part's text, so parts with
// the same text under one scope share their audio, within a job and between
// a replay and the job it replays. A plan's text key is the SHA-256 hex of
// the job's output language, ":" and its text. The storage calls
// (cached_audio, store_audio, drop_audio_part, plan_speech) are in
// database.h.
#ifndef TOVU_STORAGE_DB_SPEECH_AUDIO_H_
#define TOVU_STORAGE_DB_SPEECH_AUDIO_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/progress.h"

namespace tovu::domain::model::jobs {
struct Job;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::speech_audio {

inline constexpr std::string_view kOverBudget = "语音缓存达到资源预算，成功片段已保留";
inline constexpr std::string_view kPlanOverBudget = "语音恢复分段超过资源预算，已完成位置保留";

// The bounds of the cache; the store runs with kLimits.
struct Limits {
  std::int64_t budget = 0;        // bytes of all cached audio, the new part included
  std::int64_t largest_part = 0;  // bytes of one part
};
inline constexpr Limits kLimits{268'435'456, 20'971'520};

// Parts of a rebuilt plan, before a welcome part is added.
inline constexpr std::size_t kRebuiltPlanParts = 64;

std::string part_key(std::string_view scope, std::string_view text);
std::string text_key(std::string_view output_language, std::string_view text);

// The body of Database::store_audio under the given limits: each statement
// commits by itself, so evictions stay done when the part is refused.
Result<void> store(Connection& connection, std::string_view job_id, std::string_view key,
                   std::span<const std::uint8_t> audio, const Limits& limits);

// The body of Database::plan_speech, inside the caller's transaction: the
// job's plan under `scope` (rebuilt from `parts` when the scope changed or
// it has none), with the welcome part placed, written to the job.
// plan_job makes that plan in the job given, which it leaves to the caller
// to write.
Result<domain::model::jobs::SpeechProgress> plan(Connection& connection, std::string_view job_id,
                                                 std::string_view scope,
                                                 std::vector<domain::model::jobs::SpeechPart> parts,
                                                 std::int64_t welcome_token,
                                                 std::optional<std::string> welcome_text);
Result<void> plan_job(domain::model::jobs::Job& job, std::string_view scope,
                      std::vector<domain::model::jobs::SpeechPart> parts, std::int64_t welcome_token,
                      const std::optional<std::string>& welcome_text);

}  // namespace tovu::storage::db::speech_audio

#endif  // TOVU_STORAGE_DB_SPEECH_AUDIO_H_
