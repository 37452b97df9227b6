/*
 * Sends one chat request that carries the existing classification and the mail's evidence, then
 * checks the answer step by step and copies the new prose into the analysis. The analysis is held
 * by value and changed only after the last check, so a failure at any step returns an error and no
 * half-rewritten result. The prompt and the evidence are built from the same pieces as the
 * classification's, while the request goes to the primary settings and key alone.
 */
#include "integrations/services/classification/localize.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/content/model_json_text.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/parse_analysis.h"
#include "domain/record/record.h"
#include "domain/spoken/length.h"
#include "domain/spoken/summary.h"
#include "integrations/services/ai/link_tokens.h"
#include "integrations/services/ai/prompts.h"
#include "integrations/services/classification/prompts.h"
#include "integrations/services/http/endpoint.h"
#include "integrations/services/http/request.h"

namespace tovu::integrations::services::classification {

namespace {

// Begins with a blank because localize_system_prompt appends it without a separator; the other
// parts get theirs there.
constexpr std::string_view kLocalizeTail =
    " Return ONLY JSON with summary, reason and presentation (title, sender, body). Translate the supplied "
    "subject and sender in presentation and set body to an empty string. Body translation is a separate task. "
    "Produce a new short content summary from the supplied original evidence. Preserve the supplied "
    "classification's supported request, explicit deadline and conditional consequence. Do not change "
    "classification or authenticate the sender. If headers_only is true, use only subject/sender and explicitly "
    "state that the body is unavailable. Never read a verification code. Do not open links or use tools.";

std::unexpected<MailAnalysisError> invalid(std::string_view text) {
  return std::unexpected(MailAnalysisError::invalid_answer(std::string(text)));
}

}  // namespace

std::string localize_system_prompt(std::string_view language) {
  std::string prompt(services::prompts::kSpokenSummaryRules);
  prompt.append(" ").append(prompts::kSummaryFieldRules);
  prompt.append(" ").append(services::prompts::output_language_instruction(language));
  prompt.append(" ").append(services::prompts::kPresentationTranslation);
  prompt.append(kLocalizeTail);
  return prompt;
}

boost::asio::awaitable<MailReview> localize_analysis(Analysis analysis, MailMessage mail, std::string language,
                                                     SummaryTargets target, ChatServices services) {
  // An analysis made from the headers must be reworded from the headers too; the flag limits the
  // evidence to subject and sender and tells the model so.
  const bool headers_only = analysis.basis == "headers";
  json::Value user = json::Value::object();
  user["classification"] = domain::record::to_value(analysis, domain::mail_policy::analysis_table());
  user["headers_only"] = headers_only;
  user["original_evidence"] = mail_user_text(mail, headers_only);

  auto address = http::endpoint(target.settings.base_url, "chat/completions");
  // The address is settled before anything is sent, so a bad one costs no request and is not
  // counted.
  if (!address) co_return std::unexpected(provider_user_message(address.error().message));
  const std::string system_prompt = localize_system_prompt(language);
  const std::string user_text = json::write_compact(user);
  // Counts Unicode characters, not bytes: "邮件" adds 2, not 6.
  const auto input_chars = static_cast<std::int64_t>(text::scalar_count(system_prompt) + text::scalar_count(user_text));
  json::Value system_message = json::Value::object();
  system_message["content"] = system_prompt;
  system_message["role"] = "system";
  json::Value user_message = json::Value::object();
  user_message["content"] = user_text;
  user_message["role"] = "user";
  json::Value body = json::Value::object();
  body["messages"] = json::Value(json::Array{std::move(system_message), std::move(user_message)});
  body["model"] = target.settings.model;
  body["stream"] = false;

  http::ClientHandle client = services.client;
  // A client passed in `services` is preferred; the shared one is fetched only when there is none.
  if (!client) {
    auto shared = http::client();
    if (!shared) co_return std::unexpected(provider_user_message(shared.error().message));
    client = *shared;
  }
  auto reply = co_await http::request_json_detailed(client, std::move(*address), std::move(body), target.api_key,
                                                    http::kChatResponseLimit);
  if (!reply) co_return std::unexpected(MailAnalysisError::provider(reply.error()));
  report_answer(*reply, target.settings.model, "summary", input_chars);

  const json::Value* choice = first_choice(*reply);
  if (!choice) co_return std::unexpected(MailAnalysisError::from_text(kLocalizeNoResult));
  // A missing finish reason passes, as does any value other than these three; the checks on the
  // content below then decide.
  if (const std::string* finish = finish_reason(*choice);
      finish && (*finish == "tool_calls" || *finish == "length" || *finish == "content_filter")) {
    co_return invalid(kLocalizeIncomplete);
  }
  const std::string* content = message_text(*choice, "content");
  if (!content) co_return invalid(kLocalizeNoText);
  auto prose = domain::record::from_text(domain::content::model_json_text(*content), domain::mail_policy::prose_table());
  if (!prose) co_return invalid(kLocalizeMalformed);
  // The reason may have exactly 800 characters; 801 are refused. The summary's length is left to
  // validate_length.
  if (text::trim(prose->summary).empty() || text::trim(prose->reason).empty() ||
      text::scalar_count(prose->reason) > kLocalizedReasonLimit) {
    co_return invalid(kLocalizeInvalid);
  }
  if (auto length = domain::spoken::validate_length(prose->summary); !length) co_return invalid(length.error().message);
  // A code of the mail that the new prose names is taken out of it and
  // kept with the analysis, as a first analysis's would be.
  const std::vector<std::string> codes =
      domain::mail_policy::named_codes(mail, prose->summary + " " + prose->reason);
  // The empty source body means no body translation is demanded, matching the prompt's request for
  // an empty one. Links and addresses in subject and sender must still survive.
  if (auto shown = validate_mail_presentation(prose->presentation, mail.subject, mail.from, ""); !shown) {
    co_return invalid(shown.error().message);
  }
  // From here on nothing fails, so the old prose can be overwritten.
  analysis.output_language = std::move(language);
  analysis.summary = domain::spoken::clean_summary(prose->summary);
  analysis.reason = std::move(prose->reason);
  analysis.presentation = std::move(prose->presentation);
  if (!codes.empty()) {
    // Merge first, then strip: without_codes receives the whole merged list, so a code already
    // known from the earlier analysis is taken out of the new prose as well. With "1" known and
    // "2" found now, it is given both.
    domain::mail_policy::add_codes(analysis.named_codes, codes);
    domain::mail_review::without_codes(analysis, mail, analysis.named_codes);
  }
  co_return analysis;
}

}  // namespace tovu::integrations::services::classification
