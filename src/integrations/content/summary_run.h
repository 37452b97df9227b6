// One summary run of a job: what it is given, the state it keeps while it
// goes on, its call budget and the request operation every AI call of the
// run leaves through.
//
// The run reads the job's events in chunks, extracts each chunk's gist and
// facts (extraction.h), merges and compresses the gists (merging.h) and
// hands back the spoken text (summarize.h). Every accepted AI result is a
// stored step (content_step.h). At most 96 AI calls are made per run
// (reused steps do not count); the budget is behind a lock because the two
// extractions of a pair take from it side by side.
#ifndef TOVU_INTEGRATIONS_CONTENT_SUMMARY_RUN_H_
#define TOVU_INTEGRATIONS_CONTENT_SUMMARY_RUN_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "base/sync/guarded.h"
#include "domain/model/jobs/content_state.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/mail_presentation.h"
#include "domain/summary_retry.h"
#include "integrations/services/labels.h"

namespace tovu::storage::db {
class Database;
}  // namespace tovu::storage::db

namespace tovu::integrations::content {

using domain::summary_retry::SummaryFailure;
using SummaryReply = std::expected<json::Value, SummaryFailure>;

inline constexpr std::uint32_t kCallBudget = 96;
inline constexpr std::string_view kBudgetUnavailable = "内容调用预算不可用";
inline constexpr std::string_view kStepBudgetSpent = "内容处理达到调用预算，已完成步骤已保留；请继续整理";
inline constexpr std::string_view kCompressionBudgetSpent = "内容处理达到调用预算，成功步骤已保留";

// The scheduler's request step (it re-reads the job, asks the AI service
// and checks that the credentials did not change): one AI call of the run
// with the job, the attempt, the system text, the input and the labels.
using SummaryRequestStep = std::function<boost::asio::awaitable<SummaryReply>(
    std::string job_id, std::string attempt_id, std::string system, json::Value input,
    services::RequestLabels labels)>;

struct SummaryInput {
  std::string context_key;
  std::string language;  // "en" English, any other tag Chinese
  std::string style;     // the summary settings' style
  std::vector<domain::model::jobs::EventRecord> events;  // at least one
  std::size_t chunk_bytes = 4000;                        // M: 512 to 4,000
  const storage::db::Database* database = nullptr;
  std::string job_id;
  std::string attempt_id;
  SummaryRequestStep request;
  // How often a step outstanding at the AI service marks its stage again.
  std::chrono::steady_clock::duration stage_refresh = std::chrono::seconds(30);
  // The codes held back from the job's texts already (those its mails'
  // decisions withheld and those its events label): never said.
  std::vector<std::string> withheld;
};

// The facts kept for the job, each (event id, start, quote) once.
struct FactList {
  std::vector<domain::model::jobs::Fact> facts;
  std::set<std::tuple<std::string, std::uint64_t, std::string>, std::less<>> keys;

  void add(domain::model::jobs::Fact fact);
};

struct SummaryRun {
  explicit SummaryRun(SummaryInput run_input)
      : input(std::move(run_input)), named_codes(std::vector<std::string>(input.withheld)) {}

  SummaryInput input;
  sync::Guarded<std::uint32_t> calls;  // AI calls made
  FactList facts;
  std::vector<std::string> gists;
  std::vector<domain::model::jobs::MailPresentation> presentations;
  std::vector<domain::model::jobs::Coverage> coverage;
  // The codes withheld from the run's texts, each once: those of the input
  // and those of the events that a text the checks refused named; the two
  // extractions of a pair add to them side by side.
  sync::Guarded<std::vector<std::string>> named_codes;

  // 64 / events, at least 1.
  std::size_t chunk_limit() const;
};

// Every AI call of the run leaves through summary_request (content_step.h).

// Takes one call from the budget; the refusal is `spent` once 96 calls
// were made, kBudgetUnavailable when the lock is poisoned.
std::expected<void, SummaryFailure> take_call(SummaryRun& run, std::string_view spent);

// validate_speech (validators.h) of a text of the run against `events`,
// but for its verification codes: the codes the text names are kept in the
// run's `named_codes`, and the text passes.
Result<void> check_speech(SummaryRun& run, std::string_view text,
                          std::span<const domain::model::jobs::EventRecord> events);
// The final text of the run as it may be said: the codes it or the run's
// earlier texts named withheld, each with its clause
// (mail_review::said_without_codes). When nothing but a code and advice
// about it is left, a person's mail (mail_policy::from_person) is the
// neutral sentence of a mail that needs checking (spoken::mail_fallback_notice),
// never silent; any other run fails with the spoken-code rejection.
Result<std::string> without_codes(SummaryRun& run, std::string text,
                                  std::span<const domain::model::jobs::EventRecord> events);
// The codes kept so far.
std::vector<std::string> kept_codes(SummaryRun& run);

}  // namespace tovu::integrations::content

#endif  // TOVU_INTEGRATIONS_CONTENT_SUMMARY_RUN_H_
