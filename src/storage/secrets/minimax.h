// MiniMax service origins and the credential slots bound to them.
//
// An origin is what OpenAiSpeechSettings::origin_of_url gives for an http or
// https URL with a host ("https://api.minimax.io"); the two sites have fixed
// origins, those of their default synthesis URLs. A key saved for one
// origin lives in that origin's own slot, "minimax_origin_" followed by the
// lower-case hex SHA-256 of the origin text.
#ifndef TOVU_STORAGE_SECRETS_MINIMAX_H_
#define TOVU_STORAGE_SECRETS_MINIMAX_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::secrets {

// The origins of the international and the China site.
const std::string& minimax_global_origin();
const std::string& minimax_cn_origin();

// The origin of `url`, or "无效的 MiniMax 服务地址".
Result<std::string> minimax_origin(std::string_view url);
// The per-origin slot of `url`'s origin (same failure).
Result<std::string> minimax_origin_slot(std::string_view url);

// The origin that saving or removing the key of `name` refers to. The site
// slots (minimax_global, minimax_cn) have their own origin, and a requested
// URL must be on it; every other slot needs a requested URL.
Result<std::string> requested_minimax_origin(std::string_view name, const std::optional<std::string>& requested_url);

}  // namespace tovu::storage::secrets

#endif  // TOVU_STORAGE_SECRETS_MINIMAX_H_
