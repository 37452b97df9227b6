// One content step of a summary run: a stored, resumable AI call.
//
// `run_step` marks the step's stage on the job, reuses a stored result of
// the step key under the run's input key when it still passes the check
// (no call, no budget), and otherwise calls the AI service through the
// run's request operation, checks the reply, asks once for a correction
// (stages "extracting" and "merging" only) and stores the accepted reply.
// While a call is outstanding the stage is marked again every
// `stage_refresh`; a refusal there drops the call. Storage refuses every
// mark and write of a superseded job with "整理任务已更新，旧步骤已停止".
#ifndef TOVU_INTEGRATIONS_CONTENT_CONTENT_STEP_H_
#define TOVU_INTEGRATIONS_CONTENT_CONTENT_STEP_H_

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "integrations/content/summary_run.h"

namespace tovu::integrations::content {

inline constexpr std::size_t kMaxStepInputBytes = 24'000;
inline constexpr std::string_view kStepInputTooLarge =
    "单个语义片段超过模型输入预算，原文保留且未声称完整处理";

// Passes a reply (which it may change, as validate_extract does) or
// answers the message for the correction request.
using StepCheck = std::function<Result<void>(json::Value&)>;

// The stage word of a step key: up to its first ':'.
std::string_view stage_of(std::string_view step_key);

boost::asio::awaitable<SummaryReply> run_step(SummaryRun& run, std::string step_key,
                                              std::string system, json::Value input,
                                              StepCheck check);

// Marks the stage of the run on the job (update_content).
boost::asio::awaitable<std::expected<void, SummaryFailure>> mark_stage(const SummaryRun& run,
                                                                       std::string stage);

// The request operation: one AI call of the run through its request step,
// with the run's attempt and `stage` as the request's labels, marking the
// stage again every `stage_refresh` while it is outstanding. The reply of
// the call, or the refusal of a mark (which dropped the call).
boost::asio::awaitable<std::expected<SummaryReply, SummaryFailure>> summary_request(
    const SummaryRun& run, std::string stage, std::string system, json::Value input);

}  // namespace tovu::integrations::content

#endif  // TOVU_INTEGRATIONS_CONTENT_CONTENT_STEP_H_
