#include "app/core/connection_tests.h"

#include "app/core/core.h"
#include "app/core/sources.h"
#include "storage/config_file.h"
#include "storage/secrets/signatures.h"

namespace tovu::app::core::connection_tests {

namespace {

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

constexpr std::string_view kDetailedRule =
    " Style preference: DETAILED. Provide a fuller spoken summary (2–4 clear sentences when warranted) retaining "
    "important figures, background context, sender nuances, and step-by-step action items while remaining natural "
    "for listening.";

constexpr std::string_view kConciseRule =
    " Style preference: CONCISE. Keep each spoken summary ultra-brief (ideally 1 short sentence): core fact plus "
    "required action or deadline only, zero filler.";

}  // namespace

Route route(std::string_view kind) {
  if (kind.starts_with("voice_preview_")) return {Kind::voice_preview, std::string(kind.substr(14))};
  if (kind == "summary") return {Kind::summary, {}};
  if (kind == "summary_fallback") return {Kind::summary_fallback, {}};
  if (kind == "tts_openai") return {Kind::tts_openai, {}};
  if (kind == "minimax") return {Kind::minimax, {}};
  if (kind == "minimax_cn" || kind == "minimax_global" || kind == "minimax_original") {
    return {Kind::minimax_site, std::string(kind.substr(8))};
  }
  if (kind == "mail") return {Kind::mail, {}};
  return {Kind::unknown, {}};
}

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

std::string_view language_rule(std::string_view output_language) {
  return output_language == "en" ? kEnglishRule : kChineseRule;
}

std::string_view style_rule(std::string_view style) {
  if (style == "detailed") return kDetailedRule;
  if (style == "concise") return kConciseRule;
  return {};
}

boost::asio::awaitable<Result<void>> record_voice_proof(Core& core, const domain::model::settings::Settings& tested,
                                                        std::string_view secret, bool passed, bool site_test) {
  if (!passed && site_test) co_return Result<void>{};
  auto key = sources::voice_proof_key(tested);
  if (!key) co_return fail(key.error());
  std::string value = passed ? storage::secrets::voice_test_signature(tested.speech, secret) : std::string();
  co_return co_await core.db().set_meta_value(*key, std::move(value));
}

boost::asio::awaitable<Result<void>> record_mail_proof(Core& core, const domain::model::jobs::Source& source,
                                                       std::string_view password, bool passed) {
  const auto& files = core.db().config_files();
  if (!files) co_return fail(std::string(sources::kManagedStorageUnavailable));
  std::string value =
      passed ? sources::mail_test_signature(files->revision_key(), source.config, password) : std::string();
  co_return co_await core.db().set_meta_value("mail_test:" + source.id, std::move(value));
}

void clear_billing_block(Core& core, std::string_view account_fingerprint) {
  {
    auto state = core.runtime().lock_anyway();
    if (!state->tts_billing_blocked || state->tts_billing_blocked->first != account_fingerprint) return;
    state->tts_billing_blocked.reset();
  }
  core.runtime_changed();
}

}  // namespace tovu::app::core::connection_tests
