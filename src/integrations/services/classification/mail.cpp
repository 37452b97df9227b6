/*
 * Classifies a mail through one chat request and turns the reply into a checked analysis or a
 * MailAnalysisError. review_live_mail picks the path: a usable body gets a full classification
 * with one repeat for an unusable answer, otherwise subject and sender alone are classified once
 * and the result is toned down. classify_mail runs the steps in a fixed order: reply state,
 * parsing, presentation, final texts, evidence. The `invalid` flag of its error is what controls
 * the repeat, so the choice of factory for each failure matters.
 */
#include "integrations/services/classification/mail.h"

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "base/url.h"
#include "domain/content/source_quote.h"
#include "domain/mail_policy/body.h"
#include "domain/mail_review/parse_analysis.h"
#include "domain/spoken/length.h"
#include "domain/spoken/summary.h"
#include "integrations/services/ai/link_tokens.h"
#include "integrations/services/ai/prompts.h"
#include "integrations/services/classification/prompts.h"
#include "integrations/services/classification/request.h"

namespace tovu::integrations::services::classification {

namespace {

bool is_verification(const Analysis& analysis) {
  return analysis.purpose && analysis.purpose->kind == "verification_code";
}

}  // namespace

std::string mail_system_prompt(std::string_view output_language, bool header_only) {
  // The first instruction depends on whether the body is sent; the remaining parts are the same
  // for both modes. The two notes are appended without a blank, so any separator has to be part of
  // their own text.
  std::string prompt(header_only ? prompts::kHeaderOnlyInstruction : prompts::kMailInstruction);
  prompt.append(" ").append(services::prompts::kSpokenSummaryRules);
  prompt.append(" ").append(prompts::kSummaryFieldRules);
  prompt.append(" ").append(prompts::kCategoryPurposeVerificationRules);
  prompt.append(prompts::kContentOnlySummaryNote);
  prompt.append(" ").append(services::prompts::output_language_instruction(output_language));
  prompt.append(" ").append(services::prompts::kPresentationTranslation);
  prompt.append(prompts::kPresentationNote);
  return prompt;
}

std::string mail_user_text(const MailMessage& mail, bool header_only) {
  // Labels the two fields here, whereas the full form is unlabelled lines in the order subject,
  // sender, date, body. localize_analysis uses the same function, so a changed format reaches both
  // requests.
  if (header_only) return "Subject: " + mail.subject + "\nSender: " + mail.from;
  return mail.subject + "\n" + mail.from + "\n" + mail.date + "\n" + mail.body;
}

std::expected<void, MailAnalysisError> finish_analysis(Analysis& analysis, std::string_view output_language) {
  // Replaces the model's prose for an English verification mail before cleaning and measuring, so
  // the fixed texts pass through the same steps as any other summary.
  if (output_language == "en" && is_verification(analysis)) {
    analysis.summary = std::string(domain::mail_review::kCodeSummaryEnglish);
    analysis.reason = std::string(domain::mail_review::kCodeReasonEnglish);
  }
  analysis.output_language = std::string(output_language);
  analysis.summary = domain::spoken::clean_summary(analysis.summary);
  // Measures the cleaned summary, the one that is kept; a text that is too long only before
  // cleaning is not refused.
  if (auto checked = domain::spoken::validate_length(analysis.summary); !checked) {
    return std::unexpected(MailAnalysisError::invalid_answer(checked.error().message));
  }
  return {};
}

bool presentation_valid(const std::optional<domain::model::jobs::MailPresentation>& presentation,
                        const MailMessage& mail) {
  // An absent presentation is invalid as well. The empty source body leaves only title and sender
  // to be required.
  return presentation && validate_mail_presentation(*presentation, mail.subject, mail.from, "").has_value();
}

boost::asio::awaitable<MailReview> classify_mail(SummaryTargets targets, std::string output_language,
                                                 MailMessage mail, bool header_only, RequestLabels labels,
                                                 ChatServices services) {
  const std::string system_prompt = mail_system_prompt(output_language, header_only);
  const std::string user_text = mail_user_text(mail, header_only);
  const auto input_chars = static_cast<std::int64_t>(text::scalar_count(system_prompt) + text::scalar_count(user_text));
  json::Value input = json::Value::object();
  input["body"] = user_text;
  auto answered = co_await send_classification(targets, system_prompt, input, true, labels, services);
  if (!answered) co_return std::unexpected(std::move(answered.error()));
  // Counted once a reply exists and before it is judged, so a refused or malformed answer is
  // counted too, under the model that really answered.
  report_answer(answered->reply, answered->model, answered->by_fallback ? "summary_fallback" : "summary", input_chars);

  const json::Value* choice = first_choice(answered->reply);
  if (!choice) co_return std::unexpected(MailAnalysisError::from_text(kNoResult));
  const std::string* finish = finish_reason(*choice);
  const std::string* refusal = message_text(*choice, "refusal");
  // Tested before the other finish reasons. A refusal is built with `provider`, which leaves
  // `invalid` false, so review_live_mail does not ask again; a cut-off answer or a tool call sets
  // it and is repeated once.
  if ((finish && *finish == "content_filter") || (refusal && !text::trim(*refusal).empty())) {
    co_return std::unexpected(MailAnalysisError::provider(
        SummaryFailure{std::nullopt, std::string(kRefusedClassification), SummaryFailureKind::rejected}));
  }
  if (finish && *finish == "length") co_return std::unexpected(MailAnalysisError::invalid_answer(std::string(kLengthCut)));
  if (finish && *finish == "tool_calls") {
    co_return std::unexpected(MailAnalysisError::invalid_answer(std::string(kToolCall)));
  }
  const std::string* content = message_text(*choice, "content");
  if (!content) co_return std::unexpected(MailAnalysisError::invalid_answer(std::string(kNoAnswerText)));
  auto parsed = domain::mail_review::parse_analysis(*content, mail, output_language);
  if (!parsed) co_return std::unexpected(MailAnalysisError::invalid_answer(parsed.error().message));
  Analysis analysis = std::move(*parsed);

  // The English verification texts come with finish_analysis below; the
  // presentation check does not read them.
  if (is_verification(analysis)) {
    // A verification mail is not failed over a poor translation: the original subject and sender
    // take its place. For any other mail the same defect makes the answer invalid.
    if (!presentation_valid(analysis.presentation, mail)) {
      analysis.presentation = domain::model::jobs::MailPresentation{"", mail.subject, mail.from, ""};
    }
  } else if (!analysis.presentation) {
    co_return std::unexpected(MailAnalysisError::invalid_answer(std::string(kNoPresentation)));
  } else if (auto checked = validate_mail_presentation(*analysis.presentation, mail.subject, mail.from, "");
             !checked) {
    co_return std::unexpected(MailAnalysisError::invalid_answer(checked.error().message));
  }
  if (auto finished = finish_analysis(analysis, output_language); !finished) {
    co_return std::unexpected(std::move(finished.error()));
  }

  if (header_only) {
    // Without a body the evidence must be found in the subject or the sender, and no deadline is
    // accepted. Evidence that matches neither means the model claimed more than it was shown.
    const bool grounded = domain::content::match_source_quote(mail.subject, analysis.evidence).has_value() ||
                          domain::content::match_source_quote(mail.from, analysis.evidence).has_value();
    if (analysis.deadline || !grounded) {
      co_return std::unexpected(MailAnalysisError::invalid_answer(std::string(kHeaderOnlyOverreach)));
    }
  }
  co_return analysis;
}

boost::asio::awaitable<MailReview> review_live_mail(SummaryTargets targets, std::string output_language,
                                                    MailMessage mail, RequestLabels labels, ChatServices services) {
  if (!domain::mail_policy::body::body_usable(mail.body)) {
    if (text::trim(mail.subject).empty() && text::trim(mail.from).empty()) {
      // With neither body, subject nor sender there is nothing to send, so no request is made. One
      // non-blank header is enough to go on.
      co_return std::unexpected(MailAnalysisError::invalid_answer(std::string(kNothingToAnalyse)));
    }
    auto review = co_await classify_mail(std::move(targets), std::move(output_language), std::move(mail), true,
                                         std::move(labels), std::move(services));
    // The header path returns its first failure, even an invalid one; the repeat below belongs to
    // the full path.
    if (!review) co_return review;
    review->basis = "headers";
    review->verification.reset();
    review->fallback_reason = std::string(kBodyUnavailable);
    review->deadline.reset();
    // Headers alone do not settle that a mail is a code or an advertisement. Such a purpose
    // becomes "uncertain" and is marked as a substantive notice; other kinds stay as classified.
    if (review->purpose && (review->purpose->kind == "verification_code" || review->purpose->kind == "promotion")) {
      review->purpose->kind = "uncertain";
      review->purpose->substantive_notice = true;
    }
    co_return review;
  }
  // Passes copies, because the second attempt needs the same inputs; that one may move them.
  auto first = co_await classify_mail(targets, output_language, mail, false, labels, services);
  // Only an answer that came back unusable is worth a repeat. Success, connection trouble and
  // refusals are returned at once, and the second result stands whatever it is.
  if (first || !first.error().invalid) co_return first;
  co_return co_await classify_mail(std::move(targets), std::move(output_language), std::move(mail), false,
                                   std::move(labels), std::move(services));
}

std::vector<std::string> review_missing(const SummarySettings& settings, bool key_present) {
  std::vector<std::string> missing;
  const auto parsed = url::parse(settings.base_url);
  // The address needs an http or https scheme and a non-empty host. All three checks run, so an
  // ftp address with a blank model and no key yields "service", "model", "key" in that order; an
  // empty list means none of these is missing.
  if (!parsed || (parsed->scheme != "https" && parsed->scheme != "http") || !parsed->host || parsed->host->empty()) {
    missing.emplace_back("service");
  }
  if (text::trim(settings.model).empty()) missing.emplace_back("model");
  if (!key_present) missing.emplace_back("key");
  return missing;
}

}  // namespace tovu::integrations::services::classification
