/*
 * Caches synthesized speech per job and part, and plans which parts of a job are still to be
 * spoken. `store` keeps the cache within a byte budget by evicting finished jobs first and then
 * the job's own unplanned parts. `plan_job` rebuilds the plan when the scope changes and places
 * the welcome; `plan` wraps it in a read and write of the job row. The two halves meet in the part
 * key, a digest of scope and text: the plan carries it, and audio is stored, found and dropped by
 * it.
 */
#include "storage/db/speech_audio.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "domain/model/jobs/job.h"
#include "domain/spoken/job_state.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/tokens.h"

namespace tovu::storage::db::speech_audio {

using domain::model::jobs::Job;

namespace {

Result<std::int64_t> cached_total(Connection& connection) {
  // SUM over an empty table is null, which COALESCE turns into 0.
  auto total = query_nullable_integer(
      connection, "SELECT COALESCE(SUM(length(audio)),0) FROM speech_audio", {});
  if (!total) return fail(std::move(total.error()));
  return total->value_or(0);
}

// The finished job, other than the one being stored, whose last update is
// oldest (ties: the smaller id); no value when there is none.
Result<std::optional<std::string>> eviction_candidate(Connection& connection,
                                                      std::string_view job_id) {
  // The join leaves out audio without a job row. A job whose data has no `updated_at` is ranked by
  // its creation time instead.
  return query_text(
      connection,
      "SELECT a.job_id FROM speech_audio a JOIN jobs j ON j.id=a.job_id WHERE j.status IN "
      "('completed','skipped','expired','cancelled') AND a.job_id<>?1 ORDER BY "
      "COALESCE(CAST(json_extract(j.data,'$.updated_at') AS INTEGER), j.created_at), j.id LIMIT 1",
      {job_id});
}

struct CachedPart {
  std::string key;
  std::int64_t size = 0;
};

// Returns a complete list, so the caller's deletes do not run while this SELECT is still open on
// the same table.
Result<std::vector<CachedPart>> cached_parts(Connection& connection, std::string_view job_id) {
  auto statement = Statement::prepare(
      connection, "SELECT part_key,length(audio) FROM speech_audio WHERE job_id=?1");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({job_id}); !bound) return fail(std::move(bound.error()));
  std::vector<CachedPart> parts;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return parts;
    auto key = statement->text(0);
    if (!key) return fail(std::move(key.error()));
    auto size = statement->integer(1);
    if (!size) return fail(std::move(size.error()));
    parts.push_back({std::move(*key), *size});
  }
}

}  // namespace

// The same scope and text give the same key, so a text repeated within a job shares one cache
// entry, while a new scope makes the old entries unreachable by key.
std::string part_key(std::string_view scope, std::string_view text) {
  std::string keyed;
  keyed.reserve(scope.size() + 1 + text.size());
  keyed.append(scope).append(":").append(text);
  return token_hash(keyed);
}

// Uses the output language in place of the scope, so the result changes with the language or the
// text but not with the scope.
std::string text_key(std::string_view output_language, std::string_view text) {
  return part_key(output_language, text);
}

Result<void> store(Connection& connection, std::string_view job_id, std::string_view key,
                   std::span<const std::uint8_t> audio, const Limits& limits) {
  auto job = job_from(connection, job_id);
  if (!job) return fail(std::move(job.error()));
  // Audio for a finished, deleted or handled job is dropped with a success, so a late result is no
  // error for the caller.
  if (domain::spoken::is_final_state(job->status) || job->deleted || job->handled) return {};
  const auto size = static_cast<std::int64_t>(audio.size());
  // Filling the budget exactly is allowed: with a budget of 100 and 90 stored, a part of 10 fits
  // and one of 11 does not.
  const auto over = [&](std::int64_t total) { return total + size > limits.budget; };

  auto total = cached_total(connection);
  if (!total) return fail(std::move(total.error()));
  // Each pass removes all audio of one finished job and sums the table again. The loop ends when
  // the part fits or no candidate is left; without that break it would not end while over budget.
  while (over(*total)) {
    auto candidate = eviction_candidate(connection, job_id);
    if (!candidate) return fail(std::move(candidate.error()));
    if (!*candidate) break;
    if (auto evicted =
            execute(connection, "DELETE FROM speech_audio WHERE job_id=?1", {**candidate});
        !evicted) {
      return evicted;
    }
    total = cached_total(connection);
    if (!total) return fail(std::move(total.error()));
  }

  if (over(*total)) {
    // Parts of the job itself that its current plan no longer speaks.
    std::set<std::string_view> planned;
    // The set holds views into the keys of `job->speech.parts`, so the job must stay unchanged
    // while the set is in use.
    for (const auto& part : job->speech.parts) planned.insert(part.key);
    auto parts = cached_parts(connection, job_id);
    if (!parts) return fail(std::move(parts.error()));
    for (const CachedPart& part : *parts) {
      // Drops no more than needed: with a budget of 100, 95 stored and a new part of 20, removing
      // an unplanned part of 15 leaves 80, and 80 + 20 fits, so the rest stays cached.
      if (!over(*total)) break;
      if (planned.contains(part.key)) continue;
      if (auto dropped =
              execute(connection, "DELETE FROM speech_audio WHERE job_id=?1 AND part_key=?2",
                      {job_id, part.key});
          !dropped) {
        return dropped;
      }
      *total -= part.size;
    }
  }
  // Still over budget here means that the remaining audio belongs to unfinished jobs or to this
  // job's current plan, which is not given up for a new part.
  if (size > limits.largest_part || over(*total)) return fail(std::string(kOverBudget));

  // An insert that clashes with an existing row is ignored, so storing a part again succeeds and
  // leaves the first audio in place.
  auto statement =
      Statement::prepare(connection, "INSERT OR IGNORE INTO speech_audio VALUES(?1,?2,?3)");
  if (!statement) return fail(std::move(statement.error()));
  // All three binds run before the first is checked; the earliest failure is the one returned.
  for (auto bound : {statement->bind_text(1, job_id), statement->bind_text(2, key),
                     statement->bind_blob(3, audio)}) {
    if (!bound) return bound;
  }
  return statement->run();
}

}  // namespace tovu::storage::db::speech_audio

namespace tovu::storage::db {

namespace {

using domain::model::jobs::Job;
using domain::model::jobs::SpeechPart;
using domain::model::jobs::SpeechProgress;

// Part boundaries vanish in the joined text: "ab", "c" and "a", "bc" both give "abc".
std::string joined_texts(const std::vector<SpeechPart>& parts, bool skip_welcome) {
  std::string joined;
  for (const SpeechPart& part : parts) {
    if (skip_welcome && part.welcome) continue;
    joined += part.text;
  }
  return joined;
}

// The plan for a new scope: what was already spoken survives, re-keyed,
// when the text and the cut are the same; the new parts follow, less what
// was spoken. No value (and an error) when it would be too long.
Result<SpeechProgress> rebuilt_plan(const SpeechProgress& stored, const std::string& scope,
                                    std::vector<SpeechPart> parts, const std::string& text_key) {
  std::vector<SpeechPart> kept;
  std::size_t spoken_bytes = 0;
  // Compares the whole text, not the boundaries, so a different cut of the same text also keeps
  // the spoken part. Stored welcomes are left out because the new parts are compared without any.
  const bool survives =
      stored.text_key == text_key && joined_texts(stored.parts, true) == joined_texts(parts, false);
  if (survives) {
    // `next` is clamped, as a stored position beyond the parts would index past the end.
    const std::size_t end = std::min<std::uint64_t>(stored.next, stored.parts.size());
    for (std::size_t i = 0; i < end; ++i) {
      SpeechPart part = stored.parts[i];
      // Welcomes keep their old key and add nothing to `spoken_bytes`, which measures a position
      // in the job's own text.
      if (!part.welcome) {
        part.key = speech_audio::part_key(scope, part.text);
        spoken_bytes += part.text.size();
      }
      kept.push_back(std::move(part));
    }
  }
  std::vector<SpeechPart> plan = kept;
  std::size_t offset = 0;
  // Walks the new parts by byte offset. If "Hello " was spoken (6 bytes) and the new cut is "Hello
  // wo", "rld.", the first part covers 0 to 8 and shrinks to "wo", the second starts at 8 and
  // stays whole. The plan is then "Hello ", "wo", "rld.".
  for (SpeechPart& part : parts) {
    const std::size_t start = offset;
    offset += part.text.size();
    if (offset <= spoken_bytes) continue;  // spoken already
    if (start < spoken_bytes) {
      // Straddles the spoken position: only its unspoken rest remains.
      part.text = part.text.substr(spoken_bytes - start);
      // The key must follow the shortened text, or the audio of the full part would be taken for
      // it.
      part.key = speech_audio::part_key(scope, part.text);
    }
    plan.push_back(std::move(part));
  }
  // The limit applies to spoken and new parts together.
  if (plan.size() > speech_audio::kRebuiltPlanParts) {
    return fail(std::string(speech_audio::kPlanOverBudget));
  }
  SpeechProgress rebuilt;
  rebuilt.key = scope;
  rebuilt.text_key = text_key;
  rebuilt.parts = std::move(plan);
  // Playback resumes at the first unspoken part. The stored `welcome_token` is not carried over,
  // so `place_welcome` decides on the welcome anew.
  rebuilt.next = kept.size();
  return rebuilt;
}

// Puts the welcome at the next position to be spoken and removes unspoken older ones; those
// already spoken stay, so `next` remains valid. With parts A, B, old welcome, C and `next` = 1,
// the result is A, new welcome, B, C.
void place_welcome(SpeechProgress& speech, const std::string& scope, std::int64_t token,
                   const std::optional<std::string>& welcome_text) {
  // The same token again changes nothing, which keeps a repeated plan from inserting a second
  // welcome.
  if (welcome_text && speech.welcome_token == token) return;
  if (!welcome_text && !speech.welcome_token) return;
  const std::size_t next = std::min<std::uint64_t>(speech.next, speech.parts.size());
  std::vector<SpeechPart> parts(speech.parts.begin(), speech.parts.begin() + next);
  if (welcome_text) {
    parts.push_back({*welcome_text, speech_audio::part_key(scope, *welcome_text), true});
    speech.welcome_token = token;
  }
  for (std::size_t i = next; i < speech.parts.size(); ++i) {
    if (!speech.parts[i].welcome) parts.push_back(std::move(speech.parts[i]));
  }
  speech.parts = std::move(parts);
}

}  // namespace

// Changes the job in memory only; the caller writes it. When scope and plan still stand, the given
// `parts` are ignored and just the welcome is reconsidered. If the rebuilt plan is too long,
// `job.speech` stays as it was.
Result<void> speech_audio::plan_job(Job& job, std::string_view scope, std::vector<SpeechPart> parts,
                                    std::int64_t welcome_token, const std::optional<std::string>& welcome_text) {
  const std::string scope_text(scope);
  const std::string key = speech_audio::text_key(job.output_language, job.text);
  // A plan without parts is planned again even under the same scope: an
  // earlier replay could leave its job with an empty finished plan.
  if (job.speech.key != scope_text || job.speech.parts.empty()) {
    auto rebuilt = rebuilt_plan(job.speech, scope_text, std::move(parts), key);
    if (!rebuilt) return fail(std::move(rebuilt.error()));
    job.speech = std::move(*rebuilt);
  }
  place_welcome(job.speech, scope_text, welcome_token, welcome_text);
  return {};
}

// Reads, changes and writes back the whole job, so it needs the caller's transaction, as
// `plan_speech` provides.
Result<SpeechProgress> speech_audio::plan(Connection& connection, std::string_view job_id, std::string_view scope,
                                          std::vector<SpeechPart> parts, std::int64_t welcome_token,
                                          std::optional<std::string> welcome_text) {
  auto job = job_from(connection, job_id);
  if (!job) return fail(std::move(job.error()));
  if (auto planned = plan_job(*job, scope, std::move(parts), welcome_token, welcome_text); !planned) {
    return fail(std::move(planned.error()));
  }
  if (auto written = write_job(connection, *job); !written) return fail(std::move(written.error()));
  return job->speech;
}

boost::asio::awaitable<Result<std::optional<std::vector<std::uint8_t>>>> Database::cached_audio(
    std::string job_id, std::string part_key) const {
  // The comparison in ORDER BY yields 1 for the job's own row and 0 for the replayed job's, so
  // descending order puts its own first. The lookup follows `replay_of` one step, not a chain of
  // replays. No match is an empty optional, not an error.
  auto work = [job_id = std::move(job_id), part_key = std::move(part_key)](
                  Connection& connection) -> Result<std::optional<std::vector<std::uint8_t>>> {
    // The job's own row wins over that of the job it replays.
    auto statement = Statement::prepare(
        connection,
        "SELECT audio FROM speech_audio WHERE part_key=?2 AND (job_id=?1 OR job_id=(SELECT "
        "json_extract(data,'$.replay_of') FROM jobs WHERE id=?1)) ORDER BY (job_id=?1) DESC LIMIT "
        "1");
    if (!statement) return fail(std::move(statement.error()));
    if (auto bound = statement->bind_texts({job_id, part_key}); !bound) {
      return fail(std::move(bound.error()));
    }
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return std::optional<std::vector<std::uint8_t>>();
    auto audio = statement->blob(0);
    if (!audio) return fail(std::move(audio.error()));
    return std::optional<std::vector<std::uint8_t>>(std::move(*audio));
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::store_audio(std::string job_id, std::string part_key,
                                                           std::vector<std::uint8_t> audio) const {
  auto work = [job_id = std::move(job_id), part_key = std::move(part_key),
               audio = std::move(audio)](Connection& connection) {
    return speech_audio::store(connection, job_id, part_key, audio, speech_audio::kLimits);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::drop_audio_part(std::string job_id,
                                                               std::string part_key) const {
  // Mirrors the lookup in `cached_audio`: deleting just the job's own row would let the next
  // lookup find the replayed job's audio under the same key.
  auto work = [job_id = std::move(job_id), part_key = std::move(part_key)](Connection& connection) {
    // Either row may be the one that was played.
    return execute(connection,
                   "DELETE FROM speech_audio WHERE (job_id=?1 OR job_id=(SELECT "
                   "json_extract(data,'$.replay_of') FROM jobs WHERE id=?1)) AND part_key=?2",
                   {job_id, part_key});
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<SpeechProgress>> Database::plan_speech(
    std::string job_id, std::string scope, std::vector<SpeechPart> parts,
    std::int64_t welcome_token, std::optional<std::string> welcome_text) const {
  // Mutable because `parts` and `welcome_text` are moved out of the captures, so this work can run
  // just once.
  auto work = [job_id = std::move(job_id), scope = std::move(scope), parts = std::move(parts),
               welcome_token, welcome_text = std::move(welcome_text)](
                  Connection& connection) mutable -> Result<SpeechProgress> {
    return transaction(connection, [&] {
      return speech_audio::plan(connection, job_id, scope, std::move(parts), welcome_token,
                                std::move(welcome_text));
    });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
