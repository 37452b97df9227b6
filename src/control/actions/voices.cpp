// get_available_voices: the MiniMax system voices for the output language,
// from the voice list the process keeps (fetched again on `refresh`).
#include "app/core/core.h"
#include "control/actions/actions.h"
#include "integrations/services/speech/credentials.h"
#include "integrations/services/voices.h"

namespace tovu::control::actions {

namespace {

namespace voices = integrations::services::voices;

// Answered when the base URL or the output language differs after the fetch from the values the
// fetch began with.
constexpr std::string_view kAddressChanged = "服务地址已更改，请刷新音色列表";

json::Value voice_json(const voices::Voice& voice) {
  json::Object entry;
  entry["id"] = voice.id;
  entry["name"] = voice.name;
  json::Array description;
  for (const std::string& line : voice.description) description.emplace_back(line);
  entry["description"] = json::Value(std::move(description));
  entry["kind"] = voice.kind;
  entry["language"] = voice.language;
  return json::Value(std::move(entry));
}

}  // namespace

// Works from one copy of the settings, fetches with no lock held, then compares the live settings
// with that copy before answering, so the list matches the current address and language.
Task<Answer> get_available_voices(Core& core, params::AvailableVoicesParams params) {
  if (auto refused = guard(core)) co_return *refused;
  // Holds a placeholder error because the block below assigns it while its locks end with the
  // block.
  std::expected<integrations::services::speech::provider::ResolvedSpeech,
                integrations::services::speech::provider::SpeechError>
      resolved = std::unexpected(integrations::services::speech::provider::SpeechError{});
  {
    auto held = co_await core.configuration_lock().lock();
    domain::model::settings::Settings settings = *core.settings().lock_anyway();
    // Changes the local copy alone, so credentials resolve for this provider whichever one the
    // user has selected.
    settings.speech.provider = "minimax";
    resolved = integrations::services::speech::resolve_credentials(settings, core.speech_reader());
  }
  if (!resolved) co_return failed(resolved.error().message);
  const std::string base_url = resolved->settings.speech.base_url;
  const std::string language = resolved->settings.output_language;
  auto endpoint = voices::voice_endpoint(base_url);
  if (!endpoint) co_return failed(endpoint.error());
  auto listed = co_await voices::cached_voices(std::move(*endpoint), resolved->key, params.refresh.value_or(false));
  if (!listed) co_return failed(listed.error());
  // Asked again because the state that guard checks may have changed while the fetch was
  // suspended.
  if (auto refused = guard(core)) co_return *refused;
  {
    auto settings = core.settings().lock_anyway();
    if (settings->speech.base_url != base_url || settings->output_language != language) co_return failed(kAddressChanged);
  }
  json::Array answer;
  for (const voices::Voice& voice : *listed) {
    // Exact match on the language; when no voice matches, the answer is an empty array, not an
    // error.
    if (voice.language == language) answer.push_back(voice_json(voice));
  }
  co_return json::Value(std::move(answer));
}

}  // namespace tovu::control::actions
