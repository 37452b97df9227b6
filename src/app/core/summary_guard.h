// The summary credential guard: work that calls the AI service takes the
// credentials fingerprint when it starts and asks for its targets with it
// before each request; a change of the summary settings or keys in between
// answers a configuration failure instead of targets.
#ifndef TOVU_APP_CORE_SUMMARY_GUARD_H_
#define TOVU_APP_CORE_SUMMARY_GUARD_H_

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "domain/summary_retry.h"
#include "integrations/services/ai/targets.h"

namespace tovu::app::core {
class Core;

inline constexpr std::string_view kSummaryCredentialsChanged = "摘要服务、备用网关或密钥已改变，旧任务已停止";

boost::asio::awaitable<std::string> summary_fingerprint(Core& core);
boost::asio::awaitable<std::expected<integrations::services::SummaryTargets, domain::summary_retry::SummaryFailure>>
checked_summary_target(Core& core, std::optional<std::string> expected_fingerprint);

}  // namespace tovu::app::core

#endif  // TOVU_APP_CORE_SUMMARY_GUARD_H_
