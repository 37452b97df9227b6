// Which chat service, model and key an AI content request uses.
//
// `summary_target` resolves the primary target (the summary settings and the
// key of slot "summary") and, when the settings enable one and its origin
// check and key allow it, a fallback target. A key saved for a service
// address (its recorded origin) is never sent to another address; a key
// with no recorded origin may go to the configured address.
// `fallback_target` resolves the fallback alone for the connection test and
// reports each problem. `credentials_fingerprint` digests everything the
// targets depend on (the keys only as their SHA-256), so that work can
// notice a change of service, model or key while it runs.
//
// Secrets are read through a `SecretReader` (the core's managed-secret
// lookup): an optional key or an error text. A key is usable when present
// and not blank; it is used untrimmed.
#ifndef TOVU_INTEGRATIONS_SERVICES_AI_TARGETS_H_
#define TOVU_INTEGRATIONS_SERVICES_AI_TARGETS_H_

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/model/settings/settings.h"
#include "domain/model/settings/summary.h"
#include "domain/summary_retry.h"

namespace tovu::integrations::services {

using domain::model::settings::SummarySettings;
using domain::summary_retry::SummaryFailure;

inline constexpr std::string_view kMainLabel = "AI 摘要";
inline constexpr std::string_view kFallbackLabel = "回退模型";
inline constexpr std::string_view kModelRequired = "Summary model is required";
inline constexpr std::string_view kKeyNotConfigured = "Summary API key is not configured";
inline constexpr std::string_view kNoFallbackConfigured = "请先开启回退模型并填写模型标识";
inline constexpr std::string_view kNoReusableMainKey = "主 AI 摘要 API Key 尚未配置，无法复用给回退模型";
inline constexpr std::string_view kNoFallbackKey = "回退模型 API Key 尚未配置";

using SecretReader = std::function<Result<std::optional<std::string>>(std::string_view slot)>;

struct ChatTarget {
  SummarySettings settings;  // base_url and model are those to call
  std::string api_key;

  bool operator==(const ChatTarget&) const = default;
};

struct SummaryTargets {
  SummarySettings settings;  // the primary target
  std::string output_language;
  std::string api_key;
  std::string fingerprint;  // credentials_fingerprint of the same inputs
  std::optional<ChatTarget> fallback;

  bool operator==(const SummaryTargets&) const = default;
};

// Passes when `bound_origin` is absent or blank; otherwise the base URL's
// origin must equal the trimmed bound origin. Failures (kind configuration)
// are the label followed by "服务地址无效" or by
// "服务地址已更换，请重新保存新地址对应的 API Key".
std::expected<void, SummaryFailure> check_summary_origin(std::optional<std::string_view> bound_origin,
                                                         std::string_view base_url, std::string_view label);

std::expected<SummaryTargets, SummaryFailure> summary_target(const domain::model::settings::Settings& settings,
                                                             const SecretReader& secrets);

Result<ChatTarget> fallback_target(const SummarySettings& summary, const SecretReader& secrets);

// 64 lower-case hexadecimal characters. Never fails (a read error counts as
// no key).
std::string credentials_fingerprint(const domain::model::settings::Settings& settings, const SecretReader& secrets);

}  // namespace tovu::integrations::services

#endif  // TOVU_INTEGRATIONS_SERVICES_AI_TARGETS_H_
