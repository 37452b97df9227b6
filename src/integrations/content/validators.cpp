/*
 * Checks AI replies and spoken texts against the events they come from, answering with success or
 * a fixed message. validate_extract also rewrites its argument, while the other checks only read.
 * validate_speech and named_codes both see an event through coded_message, so they judge codes on
 * the same subject, sender and body.
 */
#include "integrations/content/validators.h"

#include <set>
#include <utility>

#include "base/json/write.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/content/constraints.h"
#include "domain/content/source_quote.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/model/speech/language.h"
#include "integrations/content/body_parts.h"
#include "integrations/services/ai/link_tokens.h"

namespace tovu::integrations::content {

namespace {

// A missing member and one that is not a string both read as empty, which the callers refuse as
// blank. The view ends with the string it points to.
std::string_view text_member(const json::Value& value, std::string_view key) {
  const json::Value* member = value.find(key);
  const std::string* text = member ? member->as_string() : nullptr;
  return text ? std::string_view(*text) : std::string_view();
}

}  // namespace

// Counts characters, not bytes, after trimming. A missing summary gets the same message as one
// that is too long.
Result<std::string> summary_value(const json::Value& value) {
  const std::string_view summary = text::trim(text_member(value, "summary"));
  if (summary.empty() || text::scalar_count(summary) > kMaxContentSummaryCharacters) {
    return fail(std::string(kSummaryOverBudget));
  }
  return std::string(summary);
}

Result<void> validate_extract(json::Value& value, std::string_view source) {
  if (auto summary = summary_value(value); !summary) return fail(std::move(summary.error()));
  json::Value* facts = value.find("facts");
  json::Array* items = facts ? facts->as_array() : nullptr;
  if (!items) return fail(std::string(kExtractMalformed));
  // Measures the whole reply, summary included: 9,000 Chinese characters pass summary_value but
  // take at least 27,000 bytes here. The quotes are still the model's at this point.
  if (items->size() > kMaxExtractFacts || json::write_compact(value).size() > kMaxExtractBytes) {
    return fail(std::string(kExtractOverBudget));
  }
  // One bad fact refuses the whole reply, and quotes before it are already replaced by then. An
  // empty array passes.
  for (json::Value& fact : *items) {
    const std::string_view quote = text_member(fact, "quote");
    const std::string_view fact_text = text_member(fact, "text");
    const auto passage = domain::content::match_source_quote(source, quote);
    if (text::trim(quote).empty() || text::scalar_count(quote) > kMaxQuoteCharacters || !passage ||
        text::trim(fact_text).empty() || text::scalar_count(fact_text) > kMaxFactTextCharacters) {
      return fail(std::string(kFactUntraceable));
    }
    // Must stay last in the loop, since `quote` views the string that is replaced here.
    fact["quote"] = json::Value(*passage);
  }
  return {};
}

// The order matters to check_speech, which forgives the code rejection alone: a text refused for a
// code has already passed the language and link checks.
Result<void> validate_speech(std::string_view summary, std::string_view language,
                             std::span<const domain::model::jobs::EventRecord> events) {
  if (!domain::content::prose_language(summary, domain::model::speech::normalize_language(language))) {
    return fail(std::string(kWrongLanguage));
  }
  const auto spoken = services::link_tokens(summary);
  if (!spoken.empty()) {
    std::set<std::string, std::less<>> known;
    for (const auto& event : events) {
      // Title and body are joined by a line feed so that the end of one and the start of the other
      // cannot form a single token. The event's source is not searched.
      for (auto& token : services::link_tokens(event.title + "\n" + event.body)) {
        known.insert(std::string(token));
      }
    }
    for (const auto& token : spoken) {
      if (!known.contains(std::string_view(token))) return fail(std::string(kSpeechLinkMismatch));
    }
  }
  for (const auto& event : events) {
    const std::optional<domain::mail_policy::MailMessage> message = coded_message(event);
    if (!message) continue;
    // Handed on unchanged, because check_speech recognises this rejection by its message.
    if (auto codes = domain::mail_policy::reject_spoken_codes(*message, summary); !codes) return codes;
  }
  return {};
}

std::vector<std::string> named_codes(std::string_view text,
                                     std::span<const domain::model::jobs::EventRecord> events) {
  std::vector<std::string> codes;
  for (const auto& event : events) {
    const std::optional<domain::mail_policy::MailMessage> message = coded_message(event);
    // Calls the mail policy's function of the same name, not this one. Unlike validate_speech, the
    // loop goes on after a hit, so codes of several events are gathered.
    if (message) domain::mail_policy::add_codes(codes, domain::mail_policy::named_codes(*message, text));
  }
  return codes;
}

std::optional<domain::mail_policy::MailMessage> coded_message(const domain::model::jobs::EventRecord& event) {
  if (event.source_kind != "sms" && event.source_kind != "mail") return std::nullopt;
  domain::mail_policy::MailMessage message;
  if (event.source_kind == "mail") {
    // A mail's sender comes from the header part of its body, while an SMS carries its fields
    // directly.
    const BodyParts parts = body_parts(event);
    message.subject = std::string(parts.subject);
    message.from = std::string(parts.header);
    message.body = std::string(parts.body);
  } else {
    message.subject = event.title;
    message.from = event.source;
    message.body = event.body;
  }
  return message;
}

}  // namespace tovu::integrations::content
