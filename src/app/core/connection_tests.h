// What the core's connection tests share whatever the client that runs
// them: the routing of a test kind, the fixed test event and prompt rules
// of the summary tests, and the proof records a passed or failed test
// leaves. The requests themselves go through the AI, speech and mail
// clients.
#ifndef TOVU_APP_CORE_CONNECTION_TESTS_H_
#define TOVU_APP_CORE_CONNECTION_TESTS_H_

#include <boost/asio/awaitable.hpp>

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/jobs/source.h"
#include "domain/model/settings/settings.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::core::connection_tests {

inline constexpr std::string_view kUnknownKind = "未知连接类型";
inline constexpr std::string_view kTestEventId = "tovu-connection-test";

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

}  // namespace tovu::app::core::connection_tests

#endif  // TOVU_APP_CORE_CONNECTION_TESTS_H_
