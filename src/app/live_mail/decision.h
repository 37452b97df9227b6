// What a newly arrived mail is, decided once and kept in
// live_mail_decisions under its ledger key: an ordinary item, a promotion
// (dropped), a sign-in code (shown as a code alert, not spoken), an account
// mail with a code (spoken with a notice, and an alert while the code is
// fresh), a mail whose classification did not finish, or one whose source
// changed meanwhile (dropped). What the mail is comes of its analysis and of
// the mail itself (mail_review/verdict.h, decided as the analysis is
// parsed): a code mail with a grounded code is shown by its alert and never
// an item; a notice that holds a code is heard by its summary without the
// codes; a code mail no alert can show and an undecided mail that holds a
// code are heard by the fixed notice of an account or business mail that
// needs checking; the codes withheld are kept for every view to mask. A
// mail polled again finds its decision, heard by the analysis stored with
// it, and is never classified or announced twice.
//
//   auto outcome = co_await live_mail::decide(core, source, folder, key, mail, timing);
//   if (outcome.kind == live_mail::Outcome::Kind::notice) item.notice_text = outcome.text;
#ifndef TOVU_APP_LIVE_MAIL_DECISION_H_
#define TOVU_APP_LIVE_MAIL_DECISION_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/scheduler/timing.h"
#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/fresh_code.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "domain/spoken/notices.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::live_mail {

using domain::mail_policy::Analysis;
using domain::mail_policy::MailMessage;

inline constexpr std::string_view kMailConfigChanged = "邮箱配置已改变";
inline constexpr std::string_view kLikelyCodeFallback = "收到一封可能包含验证码的新邮件，自动识别未完成，请查看原文或邮箱。";
inline constexpr std::string_view kStillClassifyingFallback = "新邮件分类尚未完成，请查看原文。";
inline constexpr std::string_view kAccountMailFallback = domain::spoken::kAccountMailFallback;
inline constexpr std::size_t kClassifiedBodyBytes = 12'000;

struct Outcome {
  enum class Kind { suppressed, ordinary, notice, failed };
  Kind kind = Kind::ordinary;
  std::string text;      // the notice, or the failure
  std::string language;  // of the notice

  bool operator==(const Outcome&) const = default;
};

struct Notice {
  std::string text;
  std::string language;
};

// "收到{sender}发来的邮件。{fallback}" in Chinese.
Notice notice(const MailMessage& mail, std::string_view fallback);
// English for "en" exactly (the fixed English fallback), else `notice`.
Notice notice_for_language(std::string_view language, const MailMessage& mail, std::string_view fallback);

bool is_verification_purpose(const Analysis& analysis);
// The alert's code while it is fresh at `now` (ms); none without an
// analysis or its candidate.
std::optional<domain::mail_policy::FreshCode> fresh_code_now(const Analysis* analysis, const MailMessage& mail,
                                                             std::int64_t now);

// What becomes of a mail once its analysis is accepted: the decision's
// final state ("promotion", "verification", "ordinary_code" or
// "ordinary") and, for "ordinary_code", the notice heard in the analysis's
// language. A code mail's alert shows the analysis's grounded code.
struct Settled {
  std::string state;
  std::string notice;
};
Settled settle(const Analysis& analysis, const MailMessage& mail);

// The panel of a mail whose analysis did not come (the AI service failed,
// or its answer could not be read): the one code the mail grounds itself
// (mail_policy/reading.h own_candidate). The mail stays "uncertain", heard
// by its fixed notice: without an answer nothing silences it.
std::optional<domain::mail_policy::CodeCandidate> unanswered_panel(const MailMessage& mail);

// The mail's body cut to at most `bytes` on a character boundary.
std::string cut_body(std::string_view body, std::size_t bytes);

// The decision for `mail`, whose ledger key is `key`, polled from the
// folder `folder` of `source` (as this cycle loaded it).
boost::asio::awaitable<Outcome> decide(core::Core& core, const domain::model::jobs::Source& source,
                                       const domain::model::jobs::MailConfig& folder, const std::string& key,
                                       const MailMessage& mail, const scheduler::Timing& timing);

}  // namespace tovu::app::live_mail

#endif  // TOVU_APP_LIVE_MAIL_DECISION_H_
