/*
 * Computes signatures that tie voice settings to a secret: the settings become text, the secret is
 * appended, and the SHA-256 of the whole is returned in hex. One function signs the text of the
 * settings' own `voice_signature`, the other rebuilds the earlier layout through the private
 * record types. The hash covers the exact text, so any change to a key or to the way a value is
 * written gives a different signature.
 */
#include "storage/secrets/signatures.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "base/digest.h"
#include "domain/record/record.h"

namespace tovu::storage::secrets {
namespace {

namespace record = domain::record;
namespace speech = domain::model::speech;

// The body of the signatures of the earlier MiniMax voice tests.
struct LegacyTones {
  std::vector<std::string> tone;
};

// Kept separate from SpeechSettings so that new fields there do not enter the legacy text.
struct LegacyVoice {
  std::optional<std::string> original_endpoint;
  std::string base_url;
  std::string model;
  std::string voice_id;
  float speed = 0;
  std::int32_t pitch = 0;
  float volume = 0;
  LegacyTones pronunciation_dict;
};

const record::Table<LegacyTones>& legacy_tones_table() {
  static const record::Table<LegacyTones> table{
      "LegacyTones", record::Unknown::refuse, {record::required("tone", &LegacyTones::tone)}};
  return table;
}

const record::Table<LegacyVoice>& legacy_voice_table() {
  static const record::Table<LegacyVoice> table{
      "LegacyVoice",
      record::Unknown::refuse,
      {record::optional("original_endpoint", &LegacyVoice::original_endpoint).left_out_when_absent(),
       record::required("base_url", &LegacyVoice::base_url),
       record::required("model", &LegacyVoice::model),
       record::required("voice_id", &LegacyVoice::voice_id),
       record::required("speed", &LegacyVoice::speed),
       record::required("pitch", &LegacyVoice::pitch),
       record::required("volume", &LegacyVoice::volume),
       record::required("pronunciation_dict", &LegacyVoice::pronunciation_dict, legacy_tones_table())}};
  return table;
}

// A body "{}" with the secret "k" is hashed as "{}:k". The secret goes into the hash and is not
// part of the returned text.
std::string signed_text(std::string body, std::string_view secret) {
  body += ':';
  body += secret;
  return digest::sha256_hex(body);
}

}  // namespace

std::string voice_test_signature(const speech::SpeechSettings& speech, std::string_view secret) {
  // The endpoint is cleared on a copy, leaving the caller's settings alone. Settings that differ
  // only in original_endpoint therefore get the same signature.
  speech::SpeechSettings copy = speech;
  copy.original_endpoint.reset();
  return signed_text(copy.voice_signature(), secret);
}

std::string legacy_minimax_voice_test_signature(const speech::SpeechSettings& speech, std::string_view secret,
                                                bool include_endpoint) {
  LegacyVoice voice;
  // If the settings have no endpoint, asking for it gives the same signature as leaving it out.
  if (include_endpoint) voice.original_endpoint = speech.original_endpoint;
  voice.base_url = speech.base_url;
  voice.model = speech.model;
  voice.voice_id = speech.voice_id;
  voice.speed = speech.speed;
  voice.pitch = speech.pitch;
  voice.volume = speech.volume;
  voice.pronunciation_dict.tone = speech.pronunciation_dict.tone;
  return signed_text(record::to_text(voice, legacy_voice_table()), secret);
}

}  // namespace tovu::storage::secrets
