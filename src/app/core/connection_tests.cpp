/*
 * Runs the connection tests that the page asks for by kind. `route` turns the kind's text into a
 * `Route`, and `Core::test_connection` sends it to the summary, fallback, speech, mail or voice
 * preview path. The fallback and speech tests copy the settings and credentials under the
 * configuration lock and call the provider after letting it go. MiniMax and mail outcomes are also
 * stored as proofs, a signature for a pass and an empty text for a failure. Model and speech
 * failures are reworded for the user, and `fixed_failure` recognises the texts that are known in
 * full.
 */
#include "app/core/connection_tests.h"

#include <vector>

#include "app/core/core.h"
#include "app/core/sources.h"
#include "app/core/summary_guard.h"
#include "base/log.h"
#include "domain/spoken/length.h"
#include "domain/spoken/speech_prompt.h"
#include "integrations/mail/password.h"
#include "integrations/services/ai/chat.h"
#include "integrations/services/http/endpoint.h"
#include "integrations/services/http/request.h"
#include "integrations/services/parse_summary.h"
#include "integrations/services/speech/credentials.h"
#include "integrations/services/speech/registry.h"
#include "storage/config_file.h"
#include "storage/secrets/signatures.h"

namespace tovu::app::core::connection_tests {

namespace {

// Goes straight after the base prompt without a separator. It differs from the Chinese rule only
// in the language it names, so an edit to one belongs in the other.
constexpr std::string_view kEnglishRule =
    "The output language is English. Write summary, reason and all spoken prose in natural English regardless of "
    "source language. Keep evidence and deadline exact in the source language. Summarize meaning rather than "
    "translating paragraphs. Deduplicate equivalent multilingual versions. For one message normally use 1–3 short "
    "sentences: gist, required action, and any explicit deadline or consequence. Omit repeated headings, receiving "
    "mailbox, legal boilerplate and routine signatures. Preserve personal names exactly; translate organization, "
    "team, product and service names naturally into the target language, including any such names in titles and "
    "sender display names. Never invent a deadline or authenticate a sender from its signature.";

constexpr std::string_view kChineseRule =
    "The output language is Chinese (中文). Write summary, reason and all spoken prose in natural Chinese regardless "
    "of source language. Keep evidence and deadline exact in the source language. Summarize meaning rather than "
    "translating paragraphs. Deduplicate equivalent multilingual versions. For one message normally use 1–3 short "
    "sentences: gist, required action, and any explicit deadline or consequence. Omit repeated headings, receiving "
    "mailbox, legal boilerplate and routine signatures. Preserve personal names exactly; translate organization, "
    "team, product and service names naturally into the target language, including any such names in titles and "
    "sender display names. Never invent a deadline or authenticate a sender from its signature.";

// The leading space is the separator: `summary_prompt` appends this directly after the full stop
// that ends the language rule.
constexpr std::string_view kDetailedRule =
    " Style preference: DETAILED. Provide a fuller spoken summary (2–4 clear sentences when warranted) retaining "
    "important figures, background context, sender nuances, and step-by-step action items while remaining natural "
    "for listening.";

constexpr std::string_view kConciseRule =
    " Style preference: CONCISE. Keep each spoken summary ultra-brief (ideally 1 short sentence): core fact plus "
    "required action or deadline only, zero filler.";

}  // namespace

// Exact comparison keeps "summary" and "summary_fallback" apart. Text that matches nothing, such
// as "minimax_eu", becomes `Kind::unknown` and is refused later, not here.
Route route(std::string_view kind) {
  // 14 is the length of "voice_preview_", so "voice_preview_stop" gives the target "stop". The
  // bare prefix is accepted too, with an empty target.
  if (kind.starts_with("voice_preview_")) return {Kind::voice_preview, std::string(kind.substr(14))};
  if (kind == "summary") return {Kind::summary, {}};
  if (kind == "summary_fallback") return {Kind::summary_fallback, {}};
  if (kind == "tts_openai") return {Kind::tts_openai, {}};
  if (kind == "minimax") return {Kind::minimax, {}};
  if (kind == "minimax_cn" || kind == "minimax_global" || kind == "minimax_original") {
    // Drops the eight characters of "minimax_": "minimax_cn" gives "cn", which `speech_snapshot`
    // hands to `for_site`.
    return {Kind::minimax_site, std::string(kind.substr(8))};
  }
  if (kind == "mail") return {Kind::mail, {}};
  return {Kind::unknown, {}};
}

// The model is shown this one made-up event and no user data. Its id is the one `expected_ids`
// holds, so a valid reply has to refer back to it.
json::Value test_content() {
  json::Object event;
  event.emplace("id", std::string(kTestEventId));
  event.emplace("source", "TOVU local test");
  event.emplace("title", "Connection test");
  event.emplace("body", "This is a test record. No user data is included.");
  json::Object content;
  content.emplace("events", json::Array{json::Value(std::move(event))});
  return json::Value(std::move(content));
}

// Only "en" selects English. An empty or unfamiliar language falls to the Chinese rule.
std::string_view language_rule(std::string_view output_language) {
  return output_language == "en" ? kEnglishRule : kChineseRule;
}

// Other styles give an empty view, so the prompt simply gains nothing.
std::string_view style_rule(std::string_view style) {
  if (style == "detailed") return kDetailedRule;
  if (style == "concise") return kConciseRule;
  return {};
}

// Stores whether these speech settings passed with this secret. The signature is made from both,
// so it stands for this pair and not for the provider in general.
boost::asio::awaitable<Result<void>> record_voice_proof(Core& core, const domain::model::settings::Settings& tested,
                                                        std::string_view secret, bool passed, bool site_test) {
  // A failed test of one site leaves the stored proof as it was. A failed plain MiniMax test goes
  // on and overwrites it with an empty text.
  if (!passed && site_test) co_return Result<void>{};
  auto key = sources::voice_proof_key(tested);
  if (!key) co_return fail(key.error());
  std::string value = passed ? storage::secrets::voice_test_signature(tested.speech, secret) : std::string();
  co_return co_await core.db().set_meta_value(*key, std::move(value));
}

// The signature covers the source's configuration and the password, keyed with the revision key of
// the config files. Without those files nothing is written and the call fails, even for a test
// that did not pass.
boost::asio::awaitable<Result<void>> record_mail_proof(Core& core, const domain::model::jobs::Source& source,
                                                       std::string_view password, bool passed) {
  const auto& files = core.db().config_files();
  if (!files) co_return fail(std::string(sources::kManagedStorageUnavailable));
  std::string value =
      passed ? sources::mail_test_signature(files->revision_key(), source.config, password) : std::string();
  co_return co_await core.db().set_meta_value("mail_test:" + source.id, std::move(value));
}

// Lifts the billing block only if it was set for the account just tested. A pass with one key must
// not unblock another account.
void clear_billing_block(Core& core, std::string_view account_fingerprint) {
  {
    // The inner scope lets go of the runtime lock before `runtime_changed` is called, so the
    // notice does not run under it.
    auto state = core.runtime().lock_anyway();
    if (!state->tts_billing_blocked || state->tts_billing_blocked->first != account_fingerprint) return;
    state->tts_billing_blocked.reset();
  }
  core.runtime_changed();
}

namespace {

using domain::model::settings::Settings;
using integrations::services::speech::provider::ResolvedSpeech;

constexpr std::uint32_t kFallbackTokenLimit = 512;

// The order is base prompt, language, style. The summary test passes an empty source kind and the
// fallback test passes "webhook".
std::string summary_prompt(std::string_view source_kind, std::string_view output_language,
                           std::string_view style) {
  std::string prompt = domain::spoken::speech_prompt(domain::spoken::event_kinds({source_kind}), true);
  prompt += language_rule(output_language);
  prompt += style_rule(style);
  return prompt;
}

// Built once and shared by both model tests. The id has to stay the one `test_content` sends, or a
// correct reply would fail the source check.
const std::vector<std::string>& expected_ids() {
  static const std::vector<std::string> ids{std::string(kTestEventId)};
  return ids;
}

// A reply alone is not a pass: it must also parse as a summary that names the test event and keep
// within the spoken length.
boost::asio::awaitable<Result<std::string>> summary_test(Core& core) {
  auto targets = co_await checked_summary_target(core, std::nullopt);
  if (!targets) co_return fail(std::move(targets.error().message));
  // Reads the language and style before the next statement moves `targets` away.
  std::string prompt = summary_prompt("", targets->output_language, targets->settings.style);
  auto reply = co_await integrations::services::content_json_with_auth(std::move(prompt), test_content(),
                                                                       std::move(*targets));
  if (!reply) co_return fail(std::move(reply.error().message));
  auto parsed = integrations::services::parse_summary(*reply, expected_ids(), true);
  if (!parsed) co_return fail(std::move(parsed.error()));
  // This length check belongs to the main summary test; `fallback_test` stops after parsing.
  if (auto fits = domain::spoken::validate_length(parsed->summary); !fits) co_return fail(std::move(fits.error()));
  log::info("SUMMARY_TEST_OK valid_summary_with_source_id");
  co_return std::string(kSummaryPassed);
}

boost::asio::awaitable<Result<std::string>> fallback_test(Core& core) {
  Settings settings;
  // A placeholder that is always replaced inside the block. It is declared out here so that the
  // target outlives the lock.
  Result<integrations::services::ChatTarget> target = fail("");
  {
    // Settings and key are read under one hold of the configuration lock, so they belong together.
    // The block ends before the request, so a slow provider does not keep the lock.
    auto held = co_await core.configuration_lock().lock();
    settings = *core.settings().lock_anyway();
    target = integrations::services::fallback_target(
        settings.summary, [&core](std::string_view slot) { return core.read_managed_secret(slot); });
  }
  if (!target) co_return fail(std::move(target.error()));
  std::string prompt = summary_prompt("webhook", settings.output_language, settings.summary.style);
  auto reply = co_await integrations::services::chat_completion(
      std::move(target->settings), std::move(target->api_key), "summary_fallback", test_content(),
      std::move(prompt), kFallbackTokenLimit);
  if (!reply) co_return fail(std::move(reply.error().message));
  auto parsed = integrations::services::parse_summary(*reply, expected_ids(), true);
  if (!parsed) co_return fail(std::move(parsed.error()));
  co_return std::string(kFallbackPassed);
}

// The settings in force with the speech section the test is for, and the
// credentials the speech providers resolve for them.
boost::asio::awaitable<Result<ResolvedSpeech>> speech_snapshot(Core& core, const Route& route) {
  // Held until this coroutine returns, which covers the credentials as well. The callers contact
  // the provider only afterwards.
  auto held = co_await core.configuration_lock().lock();
  // A copy, so the provider and site chosen below affect this test and not the settings in force.
  Settings settings = *core.settings().lock_anyway();
  if (route.kind == Kind::tts_openai) {
    settings.speech.provider = "openai";
  } else {
    if (route.kind == Kind::minimax_site) {
      auto site = settings.speech.for_site(route.target);
      if (!site) co_return fail(std::move(site.error()));
      settings.speech = std::move(*site);
    }
    // Set after the site's section has replaced `speech`, because that assignment would overwrite
    // an earlier choice.
    settings.speech.provider = "minimax";
  }
  auto resolved = integrations::services::speech::resolve_credentials(settings, core.speech_reader());
  if (!resolved) co_return fail(std::move(resolved.error().message));
  co_return std::move(*resolved);
}

boost::asio::awaitable<Result<std::string>> openai_speech_test(Core& core, const Route& route) {
  auto resolved = co_await speech_snapshot(core, route);
  if (!resolved) co_return fail(std::move(resolved.error()));
  // Starts as the failure for a missing provider and is replaced only when the registry has one,
  // so no else branch is needed.
  Result<std::string> result = fail(std::string(kOpenAiNotRegistered));
  if (auto provider = integrations::services::speech::process_registry().resolve("openai")) {
    result = co_await provider->connection_test(resolved->settings, resolved->key, resolved->settings.output_language);
  }
  if (result) clear_billing_block(core, resolved->fingerprint);
  // Runs after a failed test too, but not when the settings or credentials could not be resolved
  // above.
  core.changed();
  co_return result;
}

// Serves both the plain MiniMax test and the test of one site. They differ in what a failure
// records and in whether the core is told of a change.
boost::asio::awaitable<Result<std::string>> minimax_test(Core& core, const Route& route) {
  const bool site_test = route.kind == Kind::minimax_site;
  auto resolved = co_await speech_snapshot(core, route);
  if (!resolved) co_return fail(std::move(resolved.error()));
  auto result = co_await integrations::services::speech::minimax_provider(*resolved, resolved->settings.output_language);
  // A failed site test ends here, with the proof, the billing block and the core's state
  // untouched.
  if (!result && site_test) co_return result;
  if (result) clear_billing_block(core, resolved->fingerprint);
  // Failing to store the proof replaces the test's own result: a connection that passed is still
  // reported as failed if the database write fails.
  if (auto recorded = co_await record_voice_proof(core, resolved->settings, resolved->key, result.has_value(),
                                                  site_test);
      !recorded) {
    co_return fail(std::move(recorded.error()));
  }
  if (!site_test) core.changed();
  co_return result;
}

// An absent source, an unreadable configuration or a missing mail client returns before any proof
// is written. From the password on, each outcome is recorded.
boost::asio::awaitable<Result<std::string>> mail_test(Core& core, const Clients& clients,
                                                      const std::optional<std::string>& source_id) {
  if (!source_id) co_return fail(std::string(kMissingMailSource));
  auto found = co_await core.db().source(*source_id);
  if (!found) co_return fail(std::move(found.error()));
  if (!*found) co_return fail(std::string(kSourceMissing));
  const domain::model::jobs::Source& source = **found;
  auto config = domain::model::jobs::MailConfig::from_value(source.config);
  if (!config) co_return fail(std::move(config.error()));
  if (!clients.mail_test) co_return fail(std::string(kMailClientUnavailable));
  // A password that cannot be read counts as a failed test rather than an early exit, so an
  // earlier proof is cleared.
  auto password = integrations::mail::password(*config);
  Result<std::string> result = fail("");
  if (password) {
    result = co_await clients.mail_test(*config, *password);
  } else {
    result = fail(std::move(password.error()));
  }
  if (auto recorded = co_await record_mail_proof(core, source, password.value_or(std::string()), result.has_value());
      !recorded) {
    co_return fail(std::move(recorded.error()));
  }
  core.changed();
  co_return result;
}

constexpr std::string_view kAiKeyRefused = "AI服务认证失败，请检查密钥或权限";
constexpr std::string_view kAiQuota = "AI服务额度不足或请求过频，请检查额度后重试";
constexpr std::string_view kAiDown = "AI服务暂时不可用，请稍后重试";
constexpr std::string_view kAiUnreachable = "无法连接AI服务，请检查地址和网络";
constexpr std::string_view kAiSlow = "AI服务没有按时回复，请检查网络后重试";
constexpr std::string_view kAiUnknownTarget = "AI服务找不到这个地址或模型（HTTP 404），请检查服务地址和模型";
constexpr std::string_view kAiUnreadable = "AI服务的回复无法读取，请确认服务地址是 OpenAI 兼容接口";
constexpr std::string_view kSpeechKeyRefused = "语音服务认证失败，请检查 API Key 或权限";
// "AI服务拒绝了这次请求（HTTP <status>），请检查服务地址和模型".
constexpr std::string_view kAiRefusedOpen = "AI服务拒绝了这次请求（HTTP ";
constexpr std::string_view kAiRefusedClose = "），请检查服务地址和模型";
// Ends in a space, so whatever follows must be the status itself.
constexpr std::string_view kProviderStatus = "Provider returned HTTP ";

// The status of "Provider returned HTTP <status>", or none.
std::optional<int> provider_status(std::string_view failure) {
  if (!failure.starts_with(kProviderStatus)) return std::nullopt;
  const std::string_view digits = failure.substr(kProviderStatus.size());
  // Exactly three digits and nothing after them: "Provider returned HTTP 429" gives 429, while
  // "Provider returned HTTP 4290" or trailing words give none.
  if (digits.size() != 3 || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
}

// Whether `text` is `open`, a decimal status and `close`.
bool with_status(std::string_view text, std::string_view open, std::string_view close) {
  // The strict size check leaves at least one byte between the two parts. It also keeps `open` and
  // `close` from overlapping, so the length computed next cannot wrap below zero.
  if (!text.starts_with(open) || !text.ends_with(close) || text.size() <= open.size() + close.size()) return false;
  const std::string_view digits = text.substr(open.size(), text.size() - open.size() - close.size());
  return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// The speech services' own texts that name no more than a status.
bool speech_words(std::string_view failure) {
  // Each text stops just before its status, and `with_status` checks the digits and the closing
  // full-width bracket. The comparison is by bytes, so spaces and bracket forms must match
  // exactly.
  static constexpr std::string_view kOpenAiStatus[] = {"OpenAI TTS 认证失败（HTTP ", "OpenAI TTS 请求参数或模型无效（HTTP ",
                                                       "OpenAI TTS 暂不可用或请求受限（HTTP ", "OpenAI TTS 返回错误（HTTP "};
  for (std::string_view open : kOpenAiStatus) {
    if (with_status(failure, open, "）")) return true;
  }
  return failure == "OpenAI TTS 余额或额度不足（HTTP 402）" || failure == "OpenAI TTS 额度不足或账户余额已耗尽" ||
         failure == "MiniMax 语音余额或额度不足（HTTP 402）" ||
         with_status(failure, "MiniMax 语音余额或额度不足（状态码 ", "）");
}

// Puts a status or a known transport failure into the user's words. For example, 503 becomes
// `kAiDown`, while 418 has no case of its own and ends in the text that quotes the status. Other
// failures pass through unchanged.
std::string ai_words(std::string failure) {
  namespace http = integrations::services::http;
  if (auto status = provider_status(failure)) {
    if (*status == 401 || *status == 403) return std::string(kAiKeyRefused);
    if (*status == 429) return std::string(kAiQuota);
    if (*status == 408 || *status == 425 || *status >= 500) return std::string(kAiDown);
    if (*status == 404) return std::string(kAiUnknownTarget);
    return std::string(kAiRefusedOpen) + std::to_string(*status) + std::string(kAiRefusedClose);
  }
  if (failure == http::kTimedOut) return std::string(kAiSlow);
  if (failure == http::kCouldNotConnect) return std::string(kAiUnreachable);
  if (failure == http::kInvalidJson || failure == http::kTooLarge) return std::string(kAiUnreadable);
  return failure;
}

}  // namespace

// The same status reads differently by kind: 429 becomes the quota text for the model tests but
// stays as it came for speech, where only 401 and 403 are reworded. Mail and preview failures are
// returned as they are.
std::string provider_failure_words(Kind kind, std::string failure) {
  switch (kind) {
    case Kind::summary:
    case Kind::summary_fallback:
      return ai_words(std::move(failure));
    case Kind::tts_openai:
    case Kind::minimax:
    case Kind::minimax_site: {
      const auto status = provider_status(failure);
      const bool refused = (status && (*status == 401 || *status == 403)) ||
                           with_status(failure, "OpenAI TTS 认证失败（HTTP ", "）");
      return refused ? std::string(kSpeechKeyRefused) : failure;
    }
    default:
      return failure;
  }
}

// Answers only texts whose whole wording is known; anything else gives none. A match with a status
// returns the caller's own view, so the text behind `failure` must outlive the result.
std::optional<std::string_view> fixed_failure(std::string_view failure) {
  if (with_status(failure, kAiRefusedOpen, kAiRefusedClose) || speech_words(failure)) return failure;
  // Compared as whole strings. If a text written out here changes where it is produced, it is no
  // longer recognised until this entry follows.
  static constexpr std::string_view kFixed[] = {
      kAiKeyRefused,
      kAiQuota,
      kAiDown,
      kAiUnreachable,
      kAiSlow,
      kAiUnknownTarget,
      kAiUnreadable,
      kSpeechKeyRefused,
      integrations::services::http::kUrlInvalid,
      integrations::services::http::kUrlNeedsHttps,
      integrations::services::http::kUrlCredentials,
      kUnknownKind,
      kInvalidPreviewId,
      kMissingMailSource,
      kSourceMissing,
      kOpenAiNotRegistered,
      kMailClientUnavailable,
      "MiniMax TTS provider is not registered",
      "Unknown MiniMax site",
      "Summary response did not contain the required summary and source IDs",
      "Summary was empty or exceeded 1,200 characters",
      "Summary referenced missing or unknown source event IDs",
      "Summary did not cover each required source event exactly once",
      "摘要需要精简或分段，原始消息已保留",
      integrations::services::kModelRequired,
      integrations::services::kKeyNotConfigured,
      integrations::services::kNoFallbackConfigured,
      integrations::services::kNoReusableMainKey,
      integrations::services::kNoFallbackKey,
      "OpenAI TTS API Key 尚未配置",
      "AI 摘要 API Key 尚未配置，无法复用给 OpenAI TTS",
      "服务地址已更换，请重新保存新地址对应的 API Key",
      "请先为当前 MiniMax 服务地址保存 API Key",
      integrations::mail::kReferenceMissing,
      integrations::mail::kPasswordMissing,
  };
  for (std::string_view text : kFixed) {
    if (failure == text) return text;
  }
  return std::nullopt;
}

}  // namespace tovu::app::core::connection_tests

namespace tovu::app::core {

// `source_id` has two meanings: the preview's UUID for voice previews and the mail source for the
// mail test. The model and speech tests ignore it.
boost::asio::awaitable<Result<std::string>> Core::test_connection(std::string kind,
                                                                  std::optional<std::string> source_id) {
  using connection_tests::Kind;
  const connection_tests::Route route = connection_tests::route(kind);
  switch (route.kind) {
    case Kind::voice_preview: {
      if (!source_id) co_return fail(std::string(connection_tests::kInvalidPreviewId));
      auto id = uuid::parse(*source_id);
      if (!id) co_return fail(std::string(connection_tests::kInvalidPreviewId));
      // "stop" takes the place of a language or voice target, so it is handled before any speech
      // is chosen.
      if (route.target == "stop") co_return voice_preview::stop(*this, *id);
      // A preview client given to the core takes precedence over the system speech. The copy stays
      // in this coroutine's frame while `play` runs.
      const voice_preview::PreviewSpeech speech =
          connection_clients_.preview ? *connection_clients_.preview : voice_preview::system_speech(*this);
      co_return co_await voice_preview::play(*this, speech, *id, route.target);
    }
    case Kind::summary:
    case Kind::summary_fallback:
    case Kind::tts_openai:
    case Kind::minimax:
    case Kind::minimax_site: {
      Result<std::string> result = fail("");
      if (route.kind == Kind::summary) {
        result = co_await connection_tests::summary_test(*this);
      } else if (route.kind == Kind::summary_fallback) {
        result = co_await connection_tests::fallback_test(*this);
      } else if (route.kind == Kind::tts_openai) {
        result = co_await connection_tests::openai_speech_test(*this, route);
      } else {
        result = co_await connection_tests::minimax_test(*this, route);
      }
      // Only a failure is reworded; the text of a pass goes back as the test gave it.
      if (!result) co_return fail(connection_tests::provider_failure_words(route.kind, std::move(result.error().message)));
      co_return result;
    }
    case Kind::mail:
      co_return co_await connection_tests::mail_test(*this, connection_clients_, source_id);
    case Kind::unknown:
      break;
  }
  co_return fail(std::string(connection_tests::kUnknownKind));
}

}  // namespace tovu::app::core
