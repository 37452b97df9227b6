// The MiniMax voice list: the list endpoint next to the synthesis endpoint,
// the answer read into Voice entries, and each voice's language.
//
// Only Chinese and English voices reach the list: a voice's language comes
// from its identifier ("English_", "Chinese_", "Cantonese_", "Chinese
// (...)_...") or from markers in its descriptions; other languages and
// voices without a recognisable language are left out, and a repeated
// identifier keeps its first entry. An answer is accepted whole or refused
// with one error text.
#ifndef TOVU_INTEGRATIONS_SERVICES_VOICES_H_
#define TOVU_INTEGRATIONS_SERVICES_VOICES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/value.h"
#include "integrations/services/http/client.h"

namespace tovu::integrations::services::voices {

inline constexpr std::size_t kMaxNameChars = 120;

struct Voice {
  std::string id;                        // as the service sent it
  std::string name;                      // first 120 characters, or empty
  std::vector<std::string> description;  // the non-blank ones, untrimmed
  std::string kind = "system";
  std::string language;  // "en" or "zh"

  // Compact JSON, keys in the order id, name, description, kind, language.
  void to_json_text(std::string& out) const;

  bool operator==(const Voice&) const = default;
};

// The voice-list URL for a MiniMax synthesis base URL: .../t2a_v2 becomes
// .../get_voice; "音色服务地址无效" when the endpoint's path does not end in
// t2a_v2, the provider URL texts when the base URL is refused.
Result<std::string> voice_endpoint(std::string_view base_url);

Result<std::vector<Voice>> parse_voices(const json::Value& answer);

// "en", "zh" or none.
std::optional<std::string_view> voice_language(std::string_view id, const std::vector<std::string>& descriptions);

// The system voices at the voice-list endpoint for this key, complete (no
// language filter). The process keeps the last list fetched: the same
// endpoint and key answer it without a request unless `refresh` is set; a
// failed fetch empties it. Concurrent callers wait for one fetch. A null
// client is the shared one.
boost::asio::awaitable<Result<std::vector<Voice>>> cached_voices(std::string endpoint, std::string api_key,
                                                                 bool refresh, http::ClientHandle client = {});

}  // namespace tovu::integrations::services::voices

#endif  // TOVU_INTEGRATIONS_SERVICES_VOICES_H_
