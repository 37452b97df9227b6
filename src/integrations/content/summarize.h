// The summary of one job, from its source events to the text spoken to the
// user, as the summary scheduler asks for it once per attempt.
//
//   auto summary = co_await content::summarize(std::move(input));
//
// In order: each event is prepared, its chunks extracted and its
// constraints added (extraction.h); the facts are capped at 512 (the first
// and last 256); the gists are merged and the draft compressed
// (merging.h); the final text must pass validate_speech and cut into
// spoken parts (1,200 characters each for "en", 400 otherwise). Every step
// stored on the way stays for the next attempt with the same input key.
#ifndef TOVU_INTEGRATIONS_CONTENT_SUMMARIZE_H_
#define TOVU_INTEGRATIONS_CONTENT_SUMMARIZE_H_

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "domain/model/jobs/content_state.h"
#include "domain/model/jobs/mail_presentation.h"
#include "integrations/content/summary_run.h"

namespace tovu::integrations::content {

inline constexpr std::string_view kNoGist = "没有可理解的正文；未声称已完成摘要";
inline constexpr std::string_view kNoteFactBudget =
    "详细事实超过展示预算，已保留开头和尾部来源，其他内容请核对原文";

struct ContentSummary {
  domain::model::jobs::ContentState content;
  std::vector<domain::model::jobs::MailPresentation> mail_presentations;
  std::string language;
  std::string summary;
  std::vector<std::string> source_ids;
  // Codes of the events that a text the run refused named (kept beside the
  // events so that their originals are never read out with them).
  std::vector<std::string> named_codes;
};

boost::asio::awaitable<std::expected<ContentSummary, SummaryFailure>> summarize(SummaryInput input);

}  // namespace tovu::integrations::content

#endif  // TOVU_INTEGRATIONS_CONTENT_SUMMARIZE_H_
