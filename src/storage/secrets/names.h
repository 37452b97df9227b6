// Provider credential names and the environment variables that hold them.
//
//   minimax            TOVU_MINIMAX_API_KEY (bound to an origin by the launch
//                      environment, see EnvStore::minimax_entry)
//   minimax_global     TOVU_MINIMAX_GLOBAL_API_KEY
//   minimax_cn         TOVU_MINIMAX_CN_API_KEY
//   minimax_custom     TOVU_MINIMAX_CUSTOM_API_KEY
//   minimax_origin_<64 lower-case hex digits>
//                      TOVU_MINIMAX_ORIGIN_<DIGITS>_API_KEY (one service origin)
//   summary            TOVU_SUMMARY_API_KEY
//   summary_fallback   TOVU_SUMMARY_FALLBACK_API_KEY
//   tts_openai         TOVU_OPENAI_TTS_API_KEY
//   calendar_ics       TOVU_CALENDAR_ICS_URL
//   mail:<text>        TOVU_MAIL_<TEXT>_PASSWORD, where A-Z and 0-9 stay, a-z
//                      become upper case and every other character "_"
// Names compare exactly; nothing else has a variable. A name that callers
// may pass at all has 1 to 200 bytes and no control character.
#ifndef TOVU_STORAGE_SECRETS_NAMES_H_
#define TOVU_STORAGE_SECRETS_NAMES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovu::storage::secrets {

inline constexpr std::size_t kMaxNameBytes = 200;
inline constexpr std::string_view kOriginSlotPrefix = "minimax_origin_";
inline constexpr std::string_view kMailPrefix = "mail:";

// 1 to 200 bytes without a control character (U+0000-U+001F, U+007F-U+009F).
bool is_valid_name(std::string_view name);

// `part` as it stands inside a variable name: A-Z and 0-9 stay, a-z become
// upper case and every other character (a multi-byte one counts once) "_".
std::string variable_text(std::string_view part);

// The variable of a credential name, or none.
std::optional<std::string> environment_name(std::string_view name);

// "minimax", "minimax_global", "minimax_cn" or "minimax_custom" (not a
// per-origin slot).
bool is_minimax_slot(std::string_view name);

// "minimax_origin_" followed by exactly 64 characters 0-9 or a-f.
bool is_origin_slot(std::string_view name);

// Whether `variable` holds a provider credential: the variable of any name
// above except the mail ones (a per-origin slot's with its digits in upper
// case, as environment_name writes it).
bool is_provider_variable(std::string_view variable);

}  // namespace tovu::storage::secrets

#endif  // TOVU_STORAGE_SECRETS_NAMES_H_
