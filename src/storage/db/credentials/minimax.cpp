/*
 * Copies a key from a MiniMax slot to the variable of its endpoint's origin. A slot without a URL,
 * a URL without an origin slot, a destination already filled and a key without the proof it needs
 * each end the call with success and no change, so a caller cannot tell a skipped move from a done
 * one. The database is only read, for the voice-test records; the write goes to the environment
 * store.
 */
#include "storage/db/credentials/minimax.h"

#include "domain/model/speech/settings.h"
#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/db/credentials/state.h"
#include "storage/db/tokens.h"
#include "storage/env_file/store.h"
#include "storage/secrets/minimax.h"
#include "storage/secrets/signatures.h"

namespace tovu::storage::db::credentials {
namespace {

namespace speech_slot = domain::model::speech::slot;
using domain::model::speech::SpeechSettings;

// Whether `meta` holds a voice-test record of the key for the candidate
// settings at `url`.
Result<bool> tested_at(Connection& connection, const SpeechSettings& speech, std::string_view slot,
                       std::string_view url, const std::string& value) {
  // The signatures are made from the settings as well as the key, so the candidate must carry the
  // provider and URL of the endpoint in question.
  SpeechSettings candidate = speech;
  candidate.provider = "minimax";
  candidate.base_url = std::string(url);
  std::string stored_form;
  candidate.to_json_text(stored_form);
  const std::string s1 = secrets::voice_test_signature(candidate, value);
  const std::string s2 = token_hash(stored_form + ":" + value);
  const std::string s3 = secrets::legacy_minimax_voice_test_signature(candidate, value, false);
  const std::string s4 = secrets::legacy_minimax_voice_test_signature(candidate, value, true);
  const std::string site_key = "voice_site_test:" + std::string(slot);
  // ?2 to ?5 are s1 to s4. The slot's own record counts only with s1 or s3, while the two shared
  // records may hold any of the four.
  auto found = query_bool(connection,
                          "SELECT EXISTS(SELECT 1 FROM meta WHERE (key=?1 AND value IN (?2,?4)) OR "
                          "(key IN ('voice_test_signature','candidate_voice_test') AND value IN (?2,?3,?4,?5)))",
                          {site_key, s1, s2, s3, s4});
  if (!found) return fail(std::move(found.error()));
  return found->value_or(false);
}

}  // namespace

// Switches the provider on a copy, so active_credential answers for MiniMax even while another
// provider is selected.
std::string_view minimax_slot(const SpeechSettings& speech) {
  SpeechSettings minimax = speech;
  minimax.provider = "minimax";
  return minimax.active_credential();
}

Result<void> migrate_minimax_candidate(Connection& connection, const config_file::ConfigFiles& files,
                                       const SpeechSettings& speech, std::string_view slot, const std::string& value) {
  const std::optional<std::string> url = speech.minimax_url_for_slot(slot);
  if (!url) return {};
  auto origin_slot = secrets::minimax_origin_slot(*url);
  if (!origin_slot) return {};
  auto destination = variable(*origin_slot);
  if (!destination) return fail(std::move(destination.error()));
  const env_file::EnvStore& store = *files.env();
  // Tested before the voice-test lookup: a destination already filled wins even over a key with
  // proof.
  if (store.file_value(*destination)) return {};
  if (slot == speech_slot::minimax || slot == speech_slot::minimax_custom) {
    auto tested = tested_at(connection, speech, slot, *url, value);
    if (!tested) return fail(std::move(tested.error()));
    if (!*tested) return {};
  }
  auto staged = files.env()->stage_change_with_companion(*destination, std::nullopt, value, std::nullopt);
  if (!staged) return fail(std::move(staged.error()));
  staged->publish();
  return {};
}

}  // namespace tovu::storage::db::credentials
