// The generation of a mail's reading points from the facts of its content
// state, as the reading task runs it.
//
// One generation runs at a time in the process (`slots()`, one permit,
// served in arrival order). The relevant facts are cut into groups of at
// most B bytes (B = min(9,000, 2 x max(chunk_bytes, 512)); a fact costs its
// quote, its text and 128), each group one step (numbers 0 to 31); the
// points of several groups are merged in further steps (32 to 63, at most
// five levels) until one step made the list. Every step is checked by
// `validate`, stored in the job's reading steps and reused by number by a
// later run with the same key. What a mail's points say is checked as what
// is said of the mail is: where its own summary is not said (it has no
// analysis, or one the mail does not bear out: mail_review verdict_of is
// neither a notice nor an ordinary mail, so it is heard by a fixed sentence
// or not at all), a point citing one of its facts may tell no event its
// quotes do not (validate.h); a text message's points are always checked
// so. While the run waits for the slot or for an
// AI answer it calls the heartbeat every `heartbeat`; a run that no longer
// holds the job stops.
#ifndef TOVU_INTEGRATIONS_READING_GENERATE_H_
#define TOVU_INTEGRATIONS_READING_GENERATE_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "base/runtime/semaphore.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/reading.h"
#include "integrations/reading/indexed_fact.h"

namespace tovu::storage::db {
class Database;
}  // namespace tovu::storage::db

namespace tovu::integrations::reading {

using Points = std::vector<domain::model::jobs::ReadingPoint>;
using PointsResult = std::expected<Points, std::string>;

inline constexpr std::string_view kServiceUnavailable = "要点服务不可用";
inline constexpr std::string_view kRunSuperseded = "要点任务已更新";
inline constexpr std::string_view kAnswerSuperseded = "要点任务已更新，旧结果已停止";
inline constexpr std::string_view kSourcesHidden =
    "部分原始来源已隐藏或清理，要点未完整生成；已有证据仍保留";
inline constexpr std::string_view kFactTooLarge = "单条依据超过本轮模型容量，原文保留";
inline constexpr std::string_view kTooManyGroups = "要点超出本轮资源预算，完整证据保留；可查看原文";
inline constexpr std::string_view kMergeLevelsSpent = "要点合并达到层级预算，成功步骤和完整依据已保留";
inline constexpr std::string_view kMergeStepsSpent = "要点达到本轮调用预算，成功步骤保留";
inline constexpr std::string_view kStepTooLarge = "单组要点超过模型预算，原始证据保留";

// The request operation of the prepare action: one AI request with the
// system prompt and the input; the JSON answer or an error text.
using ReadingRequest = std::function<boost::asio::awaitable<std::expected<json::Value, std::string>>(
    std::string system, json::Value input)>;

struct GenerationContext {
  const storage::db::Database* database = nullptr;
  std::string job_id;
  std::string key;
  std::string token;
  domain::model::jobs::Job job;  // its content state carries chunk_bytes
  std::string language;
  ReadingRequest request;
  std::chrono::steady_clock::duration heartbeat = std::chrono::seconds(30);
  runtime::Semaphore* slots = nullptr;  // null: slots()
};

// SLOTS: one generation at a time in the process.
runtime::Semaphore& slots();

// The system prompt of a step.
std::string step_prompt(std::string_view language);

// `unconfirmed`: the events whose own summary is not said (above).
boost::asio::awaitable<PointsResult> prepare_task(json::Value input, std::span<const IndexedFact> facts,
                                                  std::uint64_t step, const GenerationContext& context,
                                                  const std::set<std::string>& unconfirmed = {});

boost::asio::awaitable<PointsResult> generate(const GenerationContext& context);

}  // namespace tovu::integrations::reading

#endif  // TOVU_INTEGRATIONS_READING_GENERATE_H_
