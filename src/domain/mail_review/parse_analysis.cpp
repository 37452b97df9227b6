#include "domain/mail_review/parse_analysis.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/content/model_json_text.h"
#include "domain/content/source_quote.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/keywords.h"
#include "domain/mail_policy/records.h"
#include "domain/record/record.h"

namespace tovu::domain::mail_review {
namespace {

using mail_policy::Analysis;
using mail_policy::MailMessage;

constexpr std::size_t kMaxProseCharacters = 800;
constexpr std::size_t kMaxEvidenceCharacters = 600;
constexpr std::size_t kMaxDeadlineCharacters = 120;

constexpr std::string_view kCodeSummary = "验证码通知，不作为普通待办事项。";
constexpr std::string_view kCodeReason = "一次性验证信息，仅新收到且有效的验证码会单独提醒。";

constexpr std::array<std::string_view, 3> kCategories = {"action", "important", "low"};
constexpr std::array<std::string_view, 6> kPurposeKinds = {"other",     "account",  "business",
                                                           "promotion", "uncertain", "verification_code"};

template <std::size_t N>
bool is_one_of(std::string_view value, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool is_bounded_prose(std::string_view text, std::size_t characters) {
  return !text::trim(text).empty() && text::scalar_count(text) <= characters;
}

std::string joined_lines(std::initializer_list<std::string_view> parts) {
  std::string out;
  bool first = true;
  for (const std::string_view part : parts) {
    if (!first) out.push_back('\n');
    out.append(part);
    first = false;
  }
  return out;
}

}  // namespace

Result<Analysis> parse_analysis(std::string_view answer, const MailMessage& message) {
  auto read = record::from_text(content::model_json_text(answer), mail_policy::analysis_table());
  if (!read) return fail(std::string(kUnreadableAnswer));
  Analysis analysis = std::move(*read);

  // What the answer may quote: the whole message, or for a deadline the
  // subject and body.
  const std::string source = joined_lines({message.subject, message.from, message.date, message.body});
  const std::string deadline_source = mail_policy::mail_text(message);
  const bool source_has_notice = mail_policy::has_substantive_notice(source);
  const bool grounded = analysis.verification && mail_policy::is_grounded(message, *analysis.verification);
  const auto purpose_is = [&analysis](std::string_view kind) {
    return analysis.purpose && analysis.purpose->kind == kind;
  };

  if (analysis.category == "promotion" && !analysis.deadline && !source_has_notice && purpose_is("promotion") &&
      !analysis.purpose->substantive_notice) {
    analysis.category = "low";
  }
  // A plain verification mail needs no quoted evidence: its code is.
  const bool plain_code_mail =
      purpose_is("verification_code") && !analysis.purpose->substantive_notice && !source_has_notice && grounded;

  if (!is_one_of(analysis.category, kCategories) || !is_bounded_prose(analysis.summary, kMaxProseCharacters) ||
      !is_bounded_prose(analysis.reason, kMaxProseCharacters)) {
    return fail(std::string(kUngroundedAnswer));
  }
  const std::optional<std::string_view> evidence =
      is_bounded_prose(analysis.evidence, kMaxEvidenceCharacters)
          ? content::match_source_quote(source, analysis.evidence)
          : std::nullopt;
  if (!evidence && !plain_code_mail) return fail(std::string(kUngroundedAnswer));
  if (evidence) analysis.evidence = std::string(*evidence);

  if (analysis.deadline) {
    const std::optional<std::string_view> deadline =
        is_bounded_prose(*analysis.deadline, kMaxDeadlineCharacters)
            ? content::match_source_quote(deadline_source, *analysis.deadline)
            : std::nullopt;
    if (!deadline) return fail(std::string(kUngroundedDeadline));
    analysis.deadline = std::string(*deadline);
  }

  if (analysis.purpose) {
    mail_policy::Purpose& purpose = *analysis.purpose;
    if (!is_one_of(purpose.kind, kPurposeKinds)) return fail(std::string(kUngroundedPurpose));
    const std::optional<std::string_view> purpose_evidence =
        text::trim(purpose.evidence).empty() ? std::nullopt : content::match_source_quote(source, purpose.evidence);
    if (!purpose_evidence && !plain_code_mail) return fail(std::string(kUngroundedPurpose));
    if (purpose_evidence) purpose.evidence = std::string(*purpose_evidence);
    if (purpose.kind == "verification_code" && (purpose.substantive_notice || source_has_notice)) {
      purpose.kind = "account";
      purpose.substantive_notice = true;
    }
  }

  // A code the answer proposed never reaches the prose that is spoken or
  // stored, also when the message does not bear it out as a verification
  // code.
  std::optional<std::string> proposed;  // in ASCII, as the mail's codes are compared
  if (analysis.verification && mail_policy::holds_code(message, analysis.verification->code)) {
    proposed = mail_policy::code_value(analysis.verification->code);
  }
  if (analysis.verification && !grounded) analysis.verification.reset();
  // What stands for a code mail's evidence: its code keyword, or else its
  // subject, which may hold the code itself.
  const auto keyword_or_subject = [&] {
    const std::optional<std::string_view> keyword = mail_policy::code_keyword(source);
    if (keyword) return std::string(*keyword);
    if (!proposed) return message.subject;
    return mail_policy::mask_codes(message.subject, {*proposed});
  };
  if (purpose_is("verification_code") && analysis.verification) {
    analysis.category = "low";
    analysis.summary = std::string(kCodeSummary);
    analysis.reason = std::string(kCodeReason);
    analysis.evidence = keyword_or_subject();
    analysis.purpose->evidence = analysis.evidence;
    analysis.deadline.reset();
  } else {
    if (purpose_is("verification_code")) {
      analysis.purpose->kind = "uncertain";
      analysis.purpose->substantive_notice = true;
    }
    if (proposed) {
      // The code in every form the prose may write it ("５７１２０４", "571 204").
      const std::vector<std::string> codes = {*proposed};
      const auto holds = [&codes](std::string_view text) { return !mail_policy::code_spans(text, codes).empty(); };
      analysis.summary = mail_policy::replace_codes(analysis.summary, codes, "验证码");
      analysis.reason = mail_policy::replace_codes(analysis.reason, codes, "验证码");
      if (holds(analysis.evidence)) analysis.evidence = keyword_or_subject();
      if (analysis.purpose && holds(analysis.purpose->evidence)) analysis.purpose->evidence = analysis.evidence;
    }
  }

  analysis.basis = "body";
  analysis.fallback_reason.reset();
  return analysis;
}

}  // namespace tovu::domain::mail_review
