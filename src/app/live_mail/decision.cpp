#include "app/live_mail/decision.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/core/connection_tests.h"
#include "app/core/core.h"
#include "app/core/summary_guard.h"
#include "app/diagnostics.h"
#include "app/live_mail/code_alert.h"
#include "base/log.h"
#include "base/runtime/timer.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/promotion.h"
#include "domain/mail_policy/reading.h"
#include "domain/mail_policy/withheld.h"
#include "domain/mail_review/parse_analysis.h"
#include "domain/mail_review/verdict.h"
#include "domain/spoken/notices.h"
#include "integrations/services/classification/mail.h"
#include "storage/db/intake_values.h"
#include "storage/db/live_mail.h"

namespace tovu::app::live_mail {

namespace {

using domain::model::jobs::MailConfig;
using domain::model::jobs::Source;
using Kind = Outcome::Kind;

constexpr std::size_t kAlertField = 160;  // characters of the alert's sender and subject

Outcome ordinary() { return {}; }
Outcome suppressed() { return {Kind::suppressed, {}, {}}; }
Outcome failed(std::string text) { return {Kind::failed, std::move(text), {}}; }
Outcome spoken(Notice notice) { return {Kind::notice, std::move(notice.text), std::move(notice.language)}; }

bool any_in(const std::vector<std::string>& entries, std::string_view text) {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const std::string& entry) { return text.find(entry) != text.npos; });
}

// The source's own rules pass the mail to the intake untouched (it applies
// them itself); true when one of them does.
bool held_by_source_rules(const Source& source, const MailMessage& mail) {
  const std::string content = text::to_lower(mail.subject + " " + mail.body);
  const std::string sender = text::to_lower(mail.subject + " " + mail.from);
  if (any_in(storage::db::string_list(source.config, "muted_senders"), sender)) return true;
  if (any_in(storage::db::string_list(source.config, "exclude_keywords"), content)) return true;
  const auto include = storage::db::string_list(source.config, "include_keywords");
  return !include.empty() && !any_in(include, content);
}

// What is said of a mail that holds `codes` and is no code mail: its
// analysis's summary without them where the analysis is a notice's, else
// the fixed notice of an account or business mail that needs checking.
std::string account_notice(const Analysis& analysis, const MailMessage& mail, std::string_view language,
                           const std::vector<std::string>& codes) {
  if (domain::mail_review::verdict_of(analysis, &mail) != domain::mail_review::Verdict::Kind::notice) {
    return domain::spoken::mail_fallback_notice(language, domain::mail_policy::name_without_codes(mail.from, codes),
                                                 kAccountMailFallback);
  }
  const std::string sender = analysis.presentation ? analysis.presentation->sender : mail.from;
  return domain::mail_review::summary_notice(language, sender, analysis.summary, mail, codes);
}

// The outcome of a decision already taken (or derived from the ledger);
// `decided` is the analysis stored with the mail, if any.
Outcome from_state(std::string_view state, std::string_view language, const MailMessage& mail,
                   const std::optional<Analysis>& decided = std::nullopt) {
  if (state == "promotion" || state == "discarded" || state == "verification") return suppressed();
  if (state == "uncertain") {
    if (!domain::mail_policy::potential_code(mail)) return ordinary();
    return spoken(notice_for_language(language, mail, kLikelyCodeFallback));
  }
  if (state == "processing") {
    if (!domain::mail_policy::potential_code(mail)) return ordinary();
    return spoken(notice_for_language(language, mail, kStillClassifyingFallback));
  }
  // An analysis taken before, here or by a review, is heard as it was then.
  if (state == "ordinary_code") {
    if (!decided) return spoken(notice_for_language(language, mail, kAccountMailFallback));
    const std::string spoken_in = language == "en" ? "en" : "zh";
    return spoken({account_notice(*decided, mail, spoken_in, domain::mail_review::held_codes(*decided, mail)), spoken_in});
  }
  return ordinary();
}

// The code alert of a mail's grounded code while it is fresh (`code`); the
// panel copies the code as the mail writes it, its prefix with it.
void alert_while_fresh(core::Core& core, const std::string& key, const MailMessage& mail,
                       std::optional<domain::mail_policy::FreshCode> code) {
  if (!code) return;
  // The panel copies the code as the mail writes it, its prefix with it.
  dispatch_code_alert(core, "LIVE_MAIL", key, std::string(text::truncate_scalars(mail.from, kAlertField)),
                      std::string(text::truncate_scalars(mail.subject, kAlertField)),
                      domain::mail_policy::written_code(mail, code->code), code->expires_at);
}

void log_classification_failure(std::string_view category, bool content) {
  log::warn("LIVE_MAIL_CLASSIFICATION_FAILED category=" + std::string(category) +
            " content=" + (content ? "true" : "false"));
}

// The AI classification of the mail under the time limit; none when it
// failed (logged).
boost::asio::awaitable<std::optional<Analysis>> classify(core::Core& core, const MailMessage& mail,
                                                         std::string language, const scheduler::Timing& timing) {
  MailMessage sent = mail;
  if (sent.body.size() > kClassifiedBodyBytes) sent.body = cut_body(sent.body, kClassifiedBodyBytes);
  auto targets = co_await core::checked_summary_target(core, std::nullopt);
  if (!targets) {
    log_classification_failure(diagnostics::category(targets.error().message), false);
    co_return std::nullopt;
  }
  auto review = integrations::services::classification::review_live_mail(std::move(*targets), std::move(language),
                                                                         std::move(sent));
  auto answer = co_await runtime::with_timeout(std::move(review), timing.live_classification);
  if (!answer) {
    log_classification_failure("timeout", false);
    co_return std::nullopt;
  }
  if (!*answer) {
    const auto& error = answer->error();
    log_classification_failure(diagnostics::category(error.failure.message), error.invalid);
    co_return std::nullopt;
  }
  co_return std::move(**answer);
}

}  // namespace

Notice notice(const MailMessage& mail, std::string_view fallback) { return notice_for_language("zh", mail, fallback); }

Notice notice_for_language(std::string_view language, const MailMessage& mail, std::string_view fallback) {
  const std::string spoken_in = language == "en" ? "en" : "zh";
  const std::string name =
      domain::mail_policy::name_without_codes(mail.from, domain::mail_policy::withheld_codes(mail));
  return {domain::spoken::mail_fallback_notice(spoken_in, name, fallback), spoken_in};
}

bool is_verification_purpose(const Analysis& analysis) {
  return analysis.purpose && analysis.purpose->kind == "verification_code";
}

std::optional<domain::mail_policy::FreshCode> fresh_code_now(const Analysis* analysis, const MailMessage& mail,
                                                             std::int64_t now) {
  if (analysis == nullptr || !analysis->verification) return std::nullopt;
  return domain::mail_policy::fresh_code(mail, *analysis->verification, now < 0 ? 0 : now);
}

std::string cut_body(std::string_view body, std::size_t bytes) {
  if (body.size() <= bytes) return std::string(body);
  std::size_t end = bytes;
  // Back over continuation bytes to the start of the character that does
  // not fit.
  while (end > 0 && (static_cast<unsigned char>(body[end]) & 0xC0) == 0x80) --end;
  return std::string(body.substr(0, end));
}

Settled settle(const Analysis& analysis, const MailMessage& mail) {
  using Verdict = domain::mail_review::Verdict;
  const Verdict::Kind verdict = domain::mail_review::verdict_of(analysis, &mail);
  if (verdict == Verdict::Kind::promotion) return {"promotion", {}};
  // A code mail is shown by its panel; one whose code no panel can show, and
  // a notice or an undecided mail that holds a code, is heard.
  const bool holds_code = !analysis.named_codes.empty() || analysis.verification;
  if (verdict == Verdict::Kind::code_mail && analysis.verification) return {"verification", {}};
  if (verdict == Verdict::Kind::ordinary || !holds_code) return {"ordinary", {}};
  return {"ordinary_code", account_notice(analysis, mail, analysis.output_language, analysis.named_codes)};
}

std::optional<domain::mail_policy::CodeCandidate> unanswered_panel(const MailMessage& mail) {
  return domain::mail_policy::read_mail(mail).own_candidate;
}

boost::asio::awaitable<Outcome> decide(core::Core& core, const Source& source, const MailConfig& folder,
                                       const std::string& key, const MailMessage& mail,
                                       const scheduler::Timing& timing) {
  const std::string language = core.settings().lock_anyway()->output_language;
  if (held_by_source_rules(source, mail)) co_return ordinary();

  auto claim = co_await core.db().begin_live_mail_decision(key);
  if (!claim) co_return failed(std::move(claim.error().message));
  if (!claim->claimed) {
    std::optional<Analysis> decided;
    if (claim->state == "ordinary_code") {
      auto stored = co_await core.db().stored_analysis(key);
      if (!stored) co_return failed(std::move(stored.error().message));
      decided = std::move(*stored);
    }
    co_return from_state(claim->state, language, mail, decided);
  }

  const std::string spoken_language = core.settings().lock_anyway()->output_language;
  std::optional<Analysis> analysis = co_await classify(core, mail, spoken_language, timing);

  auto current = co_await core.db().source(source.id);
  if (!current) co_return failed(std::move(current.error().message));
  if (!*current) co_return failed(std::string(core::connection_tests::kSourceMissing));
  auto config = MailConfig::from_value((*current)->config);
  if (!config) co_return failed(std::string(kMailConfigChanged));

  auto finish = [&](std::string_view state,
                    std::optional<Analysis> stored) -> boost::asio::awaitable<Result<void>> {
    return core.db().finish_live_mail_decision(key, std::string(state), std::move(stored));
  };
  if (!(*current)->enabled || !config->contains_folder_config(folder)) {
    auto done = co_await finish("discarded", std::nullopt);
    if (!done) co_return failed(std::move(done.error().message));
    co_return suppressed();
  }
  // Without an analysis the mail is heard by its fixed notice, its panel
  // beside it wherever it grounds its own code.
  if (!analysis) {
    const std::optional<domain::mail_policy::CodeCandidate> panel = unanswered_panel(mail);
    std::optional<domain::mail_policy::FreshCode> code;
    if (panel) code = domain::mail_policy::freshness(mail, *panel, std::max<std::int64_t>(timing.now(), 0));
    auto done = co_await finish("uncertain", std::nullopt);
    if (!done) co_return failed(std::move(done.error().message));
    alert_while_fresh(core, key, mail, std::move(code));
    co_return from_state("uncertain", language, mail);
  }
  // What the mail is was decided with its analysis (mail_review/verdict.h);
  // the codes it withholds (`named_codes`) are kept with the decision for
  // every view to mask.
  const Settled settled = settle(*analysis, mail);
  if (settled.state == "promotion" || settled.state == "ordinary") {
    auto done = co_await finish(settled.state, *analysis);
    if (!done) co_return failed(std::move(done.error().message));
    if (settled.state == "promotion") co_return suppressed();
    co_return ordinary();
  }
  const bool code_mail = settled.state == "verification";
  // The panel's code: the grounded one the verdict kept, while it is fresh.
  std::optional<domain::mail_policy::FreshCode> code;
  if (analysis->verification) {
    code = domain::mail_policy::freshness(mail, *analysis->verification, std::max<std::int64_t>(timing.now(), 0));
  }
  auto done = co_await finish(settled.state, *analysis);
  if (!done) co_return failed(std::move(done.error().message));
  alert_while_fresh(core, key, mail, std::move(code));
  if (code_mail) co_return suppressed();
  co_return Outcome{Kind::notice, settled.notice, spoken_language};
}

}  // namespace tovu::app::live_mail
