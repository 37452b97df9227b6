// Voice-test signatures: digests that tie a passed voice test to the speech
// settings and to the key it was made with, compared with the proofs stored
// in the database's metadata.
//
// voice_test_signature is the SHA-256 (lower-case hex) of the voice
// signature of the settings without `original_endpoint`, ":" and the secret
// (empty when there is none). The legacy MiniMax signature is the SHA-256 of
// {"original_endpoint"?, "base_url", "model", "voice_id", "speed", "pitch",
// "volume", "pronunciation_dict": {"tone": [...]}} as compact JSON (floats
// in their shortest f32 form), ":" and the secret; `original_endpoint` only
// with `include_endpoint` and when the settings have one. These digests are
// unkeyed on purpose: they must equal the proofs that are already stored.
#ifndef TOVU_STORAGE_SECRETS_SIGNATURES_H_
#define TOVU_STORAGE_SECRETS_SIGNATURES_H_

#include <string>
#include <string_view>

#include "domain/model/speech/settings.h"

namespace tovu::storage::secrets {

std::string voice_test_signature(const domain::model::speech::SpeechSettings& speech, std::string_view secret);

std::string legacy_minimax_voice_test_signature(const domain::model::speech::SpeechSettings& speech,
                                                std::string_view secret, bool include_endpoint);

}  // namespace tovu::storage::secrets

#endif  // TOVU_STORAGE_SECRETS_SIGNATURES_H_
