// Moving a MiniMax key of an older slot variable into the per-origin slot
// of the endpoint that slot stands for, once, at the core start.
//
// The site slots (minimax_global, minimax_cn) always move. The slots
// minimax and minimax_custom move only with proof that the key passed a
// voice test against that endpoint: a voice-test record in `meta`
// ("voice_site_test:" + slot, "voice_test_signature" or
// "candidate_voice_test") holding one of the signatures of the key and the
// candidate settings (the speech settings on provider minimax at the slot's
// URL). A per-origin variable the file already holds is never replaced.
#ifndef TOVU_STORAGE_DB_CREDENTIALS_MINIMAX_H_
#define TOVU_STORAGE_DB_CREDENTIALS_MINIMAX_H_

#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::domain::model::speech {
struct SpeechSettings;
}  // namespace tovu::domain::model::speech

namespace tovu::storage::config_file {
class ConfigFiles;
}  // namespace tovu::storage::config_file

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::credentials {

// The MiniMax slot the speech settings use, whatever their provider:
// minimax without a distinct original endpoint, else the site slot of the
// base URL, else minimax_custom.
std::string_view minimax_slot(const domain::model::speech::SpeechSettings& speech);

// Writes `value` (the key found in `slot`'s variable) to the per-origin
// variable of the slot's URL when it qualifies; the change of .env is
// staged and published at once.
Result<void> migrate_minimax_candidate(Connection& connection, const config_file::ConfigFiles& files,
                                       const domain::model::speech::SpeechSettings& speech, std::string_view slot,
                                       const std::string& value);

}  // namespace tovu::storage::db::credentials

#endif  // TOVU_STORAGE_DB_CREDENTIALS_MINIMAX_H_
