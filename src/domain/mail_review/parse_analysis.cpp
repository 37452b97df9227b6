#include "domain/mail_review/parse_analysis.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/content/model_json_text.h"
#include "domain/content/source_quote.h"
#include "domain/mail_policy/code_words.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/framing.h"
#include "domain/mail_policy/keywords.h"
#include "domain/mail_policy/notice.h"
#include "domain/mail_policy/promotion.h"
#include "domain/mail_policy/reading.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_policy/withheld.h"
#include "domain/record/record.h"
#include "domain/spoken/clauses.h"
#include "domain/spoken/notices.h"
#include "domain/mail_review/verdict.h"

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

// What stands for a code mail's evidence: its code keyword, or else its
// subject with its codes masked.
std::string keyword_or_subject(const MailMessage& message, const std::vector<std::string>& codes) {
  const std::string source = joined_lines({message.subject, message.from, message.date, message.body});
  if (const std::optional<std::string_view> keyword = mail_policy::code_keyword(source)) return std::string(*keyword);
  return mail_policy::mask_codes(message.subject, codes);
}

// `summary` without each masked code that only its digits can leave, the
// clause whole without them: one the word for a code names, before it with
// more words of its clause after it ("use the security code •••••• to
// freeze your account", "请使用安全码••••••冻结账户") or after it ("••••••
// kodunu girin", "a ••••••-as kóddal").
std::string without_named_masks(std::string_view summary) {
  const std::string_view mask = mail_policy::kMaskedCode;
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = summary.find(mask); at != std::string_view::npos; at = summary.find(mask, at + mask.size())) {
    std::size_t end = at + mask.size();
    // A suffix joined to the code ("-as", "'dır") goes with it.
    if (end < summary.size() && (summary[end] == '-' || summary[end] == '\'')) {
      std::size_t suffix = end + 1;
      while (suffix < summary.size() && text::is_alphanumeric(text::decode_at(summary, suffix).value)) {
        suffix += text::decode_at(summary, suffix).length;
      }
      if (suffix > end + 1 && suffix - end <= 7) end = suffix;
    }
    const std::string_view after = text::trim_start(summary.substr(end));
    const bool word_follows = !after.empty() && text::is_alphanumeric(text::decode_at(after, 0).value) &&
                              !after.starts_with(mask);
    const std::string lowered_before = text::to_lower(summary.substr(from, at - from));
    const std::string lowered_after = text::to_lower(after.substr(0, std::min<std::size_t>(after.size(), 40)));
    const bool named_before = word_follows && mail_policy::ends_with_code_word(lowered_before);
    const bool named_after = word_follows && mail_policy::begins_with_code_word(lowered_after);
    if (!named_before && !named_after) continue;
    out.append(text::trim_end(summary.substr(from, at - from)));
    // One space between the words the code stood between, none in a
    // script without spaces.
    const bool spaced = at > 0 && text::is_white_space(text::decode_before(summary, at).value);
    if (spaced && !out.empty()) out.push_back(' ');
    from = end;
    while (from < summary.size() && text::is_white_space(text::decode_at(summary, from).value)) {
      from += text::decode_at(summary, from).length;
    }
  }
  out.append(summary.substr(from));
  return out;
}

}  // namespace

Result<Analysis> parse_analysis(std::string_view answer, const MailMessage& message,
                                std::string_view output_language) {
  auto read = record::from_text(content::model_json_text(answer), mail_policy::analysis_table());
  if (!read) return fail(std::string(kUnreadableAnswer));
  Analysis analysis = std::move(*read);
  // The texts written in place of a code are in the language asked for,
  // whatever the answer says of its own.
  analysis.output_language = std::string(output_language);

  // What the answer may quote: the whole message, or for a deadline the
  // subject and body.
  const std::string source = joined_lines({message.subject, message.from, message.date, message.body});
  const std::string deadline_source = mail_policy::mail_text(message);
  const bool source_has_notice = mail_policy::has_substantive_notice(deadline_source);
  const auto purpose_is = [&analysis](std::string_view kind) {
    return analysis.purpose && analysis.purpose->kind == kind;
  };

  if (analysis.category == "promotion" && !analysis.deadline && !source_has_notice && purpose_is("promotion") &&
      !analysis.purpose->substantive_notice) {
    analysis.category = "low";
  }
  // What the mail is, decided on the answer as the model wrote it
  // (verdict.h), before anything of the answer is replaced.
  const mail_policy::MailReading mail = mail_policy::read_mail(message);
  const Verdict verdict = judge(mail, analysis);
  // A plain verification mail needs no quoted evidence: its grounded code is.
  const bool plain_code_mail = verdict.kind == Verdict::Kind::code_mail && purpose_is("verification_code") &&
                               !analysis.purpose->substantive_notice && analysis.verification &&
                               verdict.panel == analysis.verification;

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
  }

  // The verdict written into the analysis (verdict_of reads it back), the
  // codes it withholds masked in every text of it, and the grounded code
  // kept (unwritten) for the panel.
  const std::vector<std::string>& codes = verdict.withheld;
  analysis.verification = verdict.panel;
  switch (verdict.kind) {
    case Verdict::Kind::code_mail:
      code_mail(analysis, message, codes);
      break;
    case Verdict::Kind::notice:
    case Verdict::Kind::undecided: {
      const bool notice = verdict.kind == Verdict::Kind::notice;
      if (!analysis.purpose) analysis.purpose = mail_policy::Purpose{"account", analysis.evidence, true};
      mail_policy::Purpose& purpose = *analysis.purpose;
      if (!notice) {
        purpose.kind = "uncertain";
      } else if (purpose.kind != "account" && purpose.kind != "business") {
        purpose.kind = "account";
      }
      purpose.substantive_notice = true;
      if (!codes.empty()) without_codes(analysis, message, codes);
      break;
    }
    case Verdict::Kind::promotion:
    case Verdict::Kind::ordinary:
      if (analysis.purpose && analysis.purpose->kind == "verification_code") analysis.purpose->kind = "other";
      if (analysis.purpose && analysis.purpose->kind == "uncertain") analysis.purpose->substantive_notice = false;
      if (!codes.empty()) without_codes(analysis, message, codes);
      break;
  }
  analysis.named_codes = codes;

  analysis.basis = "body";
  analysis.fallback_reason.reset();
  return analysis;
}

void code_mail(Analysis& analysis, const MailMessage& message, const std::vector<std::string>& codes) {
  const bool english = analysis.output_language == "en";
  analysis.category = "low";
  analysis.summary = std::string(english ? kCodeSummaryEnglish : kCodeSummary);
  analysis.reason = std::string(english ? kCodeReasonEnglish : kCodeReason);
  analysis.evidence = keyword_or_subject(message, codes);
  if (analysis.purpose) {
    analysis.purpose->kind = "verification_code";
    analysis.purpose->substantive_notice = false;
    analysis.purpose->evidence = analysis.evidence;
  } else {
    analysis.purpose = mail_policy::Purpose{"verification_code", analysis.evidence, false};
  }
  analysis.deadline.reset();
  if (analysis.presentation) mask_presentation(*analysis.presentation, codes);
}

void without_codes(Analysis& analysis, const MailMessage& message, const std::vector<std::string>& codes) {
  // The codes in every form the prose may write them ("５７１２０４", "571 204",
  // "five seven one two zero four"); what is said of the summary leaves out
  // the clauses that hold a masked one (summary_notice).
  analysis.summary = mail_policy::mask_codes(analysis.summary, codes);
  analysis.reason = mail_policy::mask_codes(analysis.reason, codes);
  const auto holds_one = [&codes](std::string_view text) { return !mail_policy::said_spans(text, codes).empty(); };
  if (holds_one(analysis.evidence)) analysis.evidence = keyword_or_subject(message, codes);
  if (analysis.purpose && holds_one(analysis.purpose->evidence)) analysis.purpose->evidence = analysis.evidence;
  if (analysis.deadline) analysis.deadline = mail_policy::mask_codes(*analysis.deadline, codes);
  if (analysis.presentation) mask_presentation(*analysis.presentation, codes);
}

void mask_presentation(model::jobs::MailPresentation& presentation, const std::vector<std::string>& codes) {
  presentation.title = mail_policy::mask_codes(presentation.title, codes);
  presentation.sender = mail_policy::mask_codes(presentation.sender, codes);
  presentation.body = mail_policy::mask_codes(presentation.body, codes);
}

std::vector<std::string> held_codes(const Analysis& analysis, const MailMessage& message) {
  // Whatever the mail turns out to be, a code of the whole mail is never
  // shown, spoken or indexed.
  std::vector<std::string> codes = analysis.named_codes;
  mail_policy::add_codes(codes, mail_policy::withheld_codes(message));
  return codes;
}

std::optional<std::string> said_without_codes(std::string_view text, const std::vector<std::string>& codes) {
  const std::string masked = codes.empty() ? std::string(text) : mail_policy::mask_codes(text, codes);
  std::string said = spoken::without_clauses_holding(without_named_masks(masked), mail_policy::kMaskedCode);
  if (!mail_policy::says_more_than_code(said)) return std::nullopt;
  return said;
}

std::string summary_notice(std::string_view language, std::string_view sender, std::string_view summary,
                           const MailMessage& message, const std::vector<std::string>& codes) {
  const std::optional<std::string> said = said_without_codes(summary, codes);
  if (!said) {
    return spoken::mail_fallback_notice(language, mail_policy::name_without_codes(message.from, codes),
                                        spoken::kAccountMailFallback);
  }
  return spoken::mail_notice_in(language, mail_policy::name_without_codes(sender, codes), *said);
}

void review_code_rule(Analysis& analysis, const MailMessage& message) {
  // An analysis of a code mail already is one, its texts as stored; only
  // what it named adds to it.
  const bool code_mail_already = analysis.purpose && analysis.purpose->kind == "verification_code";
  if (code_mail_already && analysis.named_codes.empty()) return;
  if (verdict_of(analysis, &message) != Verdict::Kind::code_mail) return;
  code_mail(analysis, message, held_codes(analysis, message));
}

Analysis code_mail_in(Analysis analysis, const MailMessage& message, std::string language,
                      const std::vector<std::string>& codes) {
  analysis.output_language = std::move(language);
  model::jobs::MailPresentation presentation;
  presentation.title = mail_policy::mask_codes(message.subject, codes);
  presentation.sender = mail_policy::mask_codes(message.from, codes);
  analysis.presentation = std::move(presentation);
  return analysis;
}

}  // namespace tovu::domain::mail_review
