// What the core's connection tests share whatever the client that runs
// them: the routing of a test kind, the fixed test event and prompt rules
// of the summary tests, and the proof records a passed or failed test
// leaves. The requests themselves go through the AI, speech and mail
// clients.
#ifndef TOVU_APP_CORE_CONNECTION_TESTS_H_
#define TOVU_APP_CORE_CONNECTION_TESTS_H_

#include <boost/asio/awaitable.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "app/core/voice_preview.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "domain/model/settings/settings.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::core::connection_tests {

inline constexpr std::string_view kUnknownKind = "未知连接类型";
inline constexpr std::string_view kTestEventId = "tovu-connection-test";
inline constexpr std::string_view kInvalidPreviewId = "Invalid preview ID";
inline constexpr std::string_view kMissingMailSource = "缺少邮箱来源";
inline constexpr std::string_view kSourceMissing = "来源不存在";
inline constexpr std::string_view kSummaryPassed = "Summary provider returned a valid summary with its source ID";
inline constexpr std::string_view kFallbackPassed =
    "Fallback summary provider returned a valid summary with its source ID";
inline constexpr std::string_view kOpenAiNotRegistered = "OpenAI TTS provider is not registered";
// Answered, before anything is recorded, while no mail client is given to
// the core.
inline constexpr std::string_view kMailClientUnavailable = "Mail connection test unavailable in this build";

// The clients a test reaches that the core does not own: the read-only IMAP
// check of a mail source and the speech side of a voice preview (none:
// voice_preview::system_speech). Set by the service entry (and by tests)
// before the core is shared.
struct Clients {
  std::function<boost::asio::awaitable<Result<std::string>>(domain::model::jobs::MailConfig config,
                                                            std::string password)>
      mail_test;
  std::optional<voice_preview::PreviewSpeech> preview;
};

enum class Kind {
  voice_preview,
  summary,
  summary_fallback,
  tts_openai,
  minimax,
  minimax_site,  // "minimax_cn", "minimax_global", "minimax_original"
  mail,
  unknown,
};

struct Route {
  Kind kind = Kind::unknown;
  std::string target;  // the preview target, or the MiniMax site
};
Route route(std::string_view kind);

// {"events": [the one test event]}.
json::Value test_content();
// The output-language rule ("en": English, otherwise Chinese) and the
// style rule ("detailed", "concise", otherwise none) of a summary test.
std::string_view language_rule(std::string_view output_language);
std::string_view style_rule(std::string_view style);

// The voice proof of a MiniMax test: the signature after a pass; after a
// failure the empty text, only for the configured endpoint's test.
boost::asio::awaitable<Result<void>> record_voice_proof(Core& core,
                                                        const domain::model::settings::Settings& tested,
                                                        std::string_view secret, bool passed, bool site_test);
// "mail_test:<id>": the keyed signature after a pass, the empty text after a failure.
boost::asio::awaitable<Result<void>> record_mail_proof(Core& core, const domain::model::jobs::Source& source,
                                                       std::string_view password, bool passed);
// A passed speech test of the account whose balance ran out ends the block.
void clear_billing_block(Core& core, std::string_view account_fingerprint);

// What a failed test of `kind` answers for a failure of the provider it
// reached, in words that say what went wrong and what to do: a refused key,
// an exhausted quota, a provider that is down, slow or unreachable, an
// address or model it does not know, an answer that is no JSON, and the
// fixed texts of the OpenAI-compatible speech service and MiniMax's quota.
// The provider's own answer is never among them. Any other failure is
// answered as it is.
std::string provider_failure_words(Kind kind, std::string failure);

// The failure texts of the tests that are their own fixed words (the tests'
// refusals, the reply checks of the summary tests, the missing settings and
// credentials): the same text from the list, or none for a text that may
// carry a server's words or anything else. The control server passes only
// these on to its clients.
std::optional<std::string_view> fixed_failure(std::string_view failure);

}  // namespace tovu::app::core::connection_tests

#endif  // TOVU_APP_CORE_CONNECTION_TESTS_H_
