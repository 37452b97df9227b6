// The core's operations around sources and provider credentials: the
// credential states, the voice-test and mail-test proofs, and stopping the
// playback that a source change made invalid.
//
//   auto states = co_await sources::list_sources(core);   // secrets.status
//   auto passed = co_await sources::voice_test_state(core, settings);
#ifndef TOVU_APP_CORE_SOURCES_H_
#define TOVU_APP_CORE_SOURCES_H_

#include <boost/asio/awaitable.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "app/core/runtime_state.h"
#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/jobs/source.h"
#include "domain/model/settings/settings.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::core::sources {

inline constexpr std::string_view kManagedStorageUnavailable = "Managed provider storage unavailable";
inline constexpr std::string_view kSourceRulesChanged = "来源规则已改变，等待重新核验";

// The state of each of the eight provider credential slots, by slot.
boost::asio::awaitable<Result<json::Value>> list_sources(Core& core);
boost::asio::awaitable<Result<json::Value>> list_sources_with_credentials(
    Core& core, domain::model::speech::SpeechSettings speech);

// "voice_site_test:" and the slot the speech settings' test is kept under.
Result<std::string> voice_proof_key(const domain::model::settings::Settings& settings);

struct VoiceTestState {
  bool passed = false;
};
// Whether the speech settings and their secret have passed a voice test.
boost::asio::awaitable<Result<VoiceTestState>> voice_test_state(Core& core,
                                                                domain::model::settings::Settings settings);

// The mail-test proof of a mail source's configuration and password:
// HMAC-SHA-256 keyed with the data directory's revision key, so a copy of
// the database gives nothing to guess the password from.
std::string mail_test_signature(std::string_view revision_key, const json::Value& config,
                                std::string_view password);
// The bare SHA-256 form earlier versions stored (read only to upgrade it).
std::string legacy_mail_test_signature(const json::Value& config, std::string_view password);
// The password of a mail configuration: its secret variable's value.
std::string mail_password(const Core& core, const json::Value& config);
// At start: each stored mail-test proof in the bare form of its source's
// current configuration is written again in the keyed form.
boost::asio::awaitable<Result<void>> upgrade_mail_test_signatures(Core& core);

// Stops the playing job (back in line, "来源规则已改变，等待重新核验") and
// drops the manual grant when they belong to the source or are no longer
// allowed. The runtime lock is taken for the in-memory steps only, never
// across a storage call (the caller ran the history guard).
boost::asio::awaitable<Result<void>> cancel_source_jobs(Core& core, std::string source_id);
// The topics the SMS source does not announce ("exclude_keywords"): at most
// 50, each 1 to 200 bytes with no control character, trimmed, repeats in
// another letter case dropped. Saved under the source-change lock against
// the request's expected revision; withdraws the SMS code alerts.
inline constexpr std::string_view kInvalidSmsTopics = "最多添加 50 个主题，每项最多 200 字节且不能包含换行";
inline constexpr std::string_view kNotSmsSource = "此来源不是短信来源";
inline constexpr std::string_view kSourceMissing = "来源不存在";
boost::asio::awaitable<Result<domain::model::jobs::Source>> save_sms_topics(Core& core, std::string source_id,
                                                                           std::vector<std::string> topics);

// A source deleted or disabled: cancel_source_jobs, then the source's open
// jobs are cancelled ("来源已删除" or "来源已停用").
boost::asio::awaitable<Result<void>> retire_source(Core& core, std::string source_id);

}  // namespace tovu::app::core::sources

#endif  // TOVU_APP_CORE_SOURCES_H_
