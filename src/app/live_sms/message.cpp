#include "app/live_sms/message.h"

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "app/core/core.h"
#include "app/core/summary_guard.h"
#include "app/diagnostics.h"
#include "app/live_sms/blocking.h"
#include "app/live_mail/code_alert.h"
#include "base/digest.h"
#include "base/log.h"
#include "base/runtime/timer.h"
#include "domain/model/clock.h"
#include "domain/sms_policy/decide.h"
#include "domain/sms_policy/sender.h"
#include "integrations/services/classification/sms.h"
#include "platform/native/session_state.h"
#include "platform/sms/access.h"
#include "storage/db/sms.h"

namespace tovu::app::live_sms {

namespace {

using domain::model::jobs::Source;
using domain::sms_policy::SmsMessage;
using integrations::services::classification::MailAnalysisError;
using integrations::services::classification::SmsReview;

constexpr std::string_view kCodePurpose = "登录或身份验证";

// The source by id; a missing one fails.
boost::asio::awaitable<Result<Source>> reread(core::Core& core, const std::string& id) {
  auto stored = co_await core.db().source(id);
  if (!stored) co_return fail(std::move(stored.error()));
  if (!*stored) co_return fail(std::string(kSourceMissing));
  co_return std::move(**stored);
}

// The string elements of the configuration's "exclude_keywords".
std::vector<std::string> ignored_topics(const Source& source) {
  std::vector<std::string> topics;
  const json::Value* list = source.config.find("exclude_keywords");
  if (list == nullptr || !list->is_array()) return topics;
  for (const auto& item : *list->as_array()) {
    if (const std::string* text = item.as_string()) topics.push_back(*text);
  }
  return topics;
}

std::string failure_text(const MailAnalysisError& error) {
  using integrations::services::classification::SummaryFailureKind;
  if (error.invalid) return std::string(kClassificationInvalid);
  switch (error.failure.kind) {
    case SummaryFailureKind::rate_limited:
      return std::string(kClassificationQuota);
    case SummaryFailureKind::authentication:
      return std::string(kClassificationAuthentication);
    default:
      return std::string(kClassificationUnavailable);
  }
}

boost::asio::awaitable<Result<Step>> finish(core::Core& core, const Source& source, const std::string& key,
                                            std::string_view state, std::optional<std::string> failure = {}) {
  auto done = co_await core.db().finish_claim(source.id, key, std::string(state), std::move(failure));
  if (!done) co_return fail(std::move(done.error()));
  co_return Step::next;
}

// Steps 10 to 12, under the source-change lock the caller holds.
boost::asio::awaitable<Result<Step>> act(core::Core& core, const Source& pass, const SmsMessage& message,
                                         const std::string& key, const domain::mail_policy::Analysis& analysis) {
  auto probe = [] { return platform::sms::access_status(); };
  auto status = co_await blocking(core, std::move(probe), kRecheckFailed);
  if (!status) co_return fail(std::move(status.error()));
  if (!platform::sms::is_available(*status)) {
    platform::native::set_sms_code_alerts_allowed(false);
    auto finished = co_await finish(core, pass, key, "permission_changed");
    if (!finished) co_return finished;
    co_await publish_status(core, std::move(*status), pass);
    co_return Step::stop;
  }
  auto current = co_await reread(core, pass.id);
  if (!current) co_return fail(std::move(current.error()));
  if (!policy_still_allows(*current, pass, message)) co_return co_await finish(core, pass, key, "policy_changed");

  const auto outcome = domain::sms_policy::decide(message, analysis, domain::model::now_ms());
  if (std::holds_alternative<std::monostate>(outcome)) co_return co_await finish(core, pass, key, "ignored");
  if (const auto* notice = std::get_if<domain::sms_policy::Notice>(&outcome)) {
    auto item = notice_input(message, key, notice->text, analysis.output_language);
    auto taken = co_await core.ingest(*current, std::move(item), "event", std::nullopt);
    if (!taken) co_return fail(std::move(taken.error()));
    co_return co_await finish(core, pass, key, "notice");
  }
  const auto& code = std::get<domain::mail_policy::FreshCode>(outcome);
  auto finished = co_await finish(core, pass, key, "code");
  if (!finished) co_return finished;
  const bool locked = core.runtime().lock_anyway()->presence.locked;
  platform::native::set_sms_code_alerts_allowed(!locked);
  if (!locked) {
    std::string alert_key = "sms:" + pass.id + ":" + key;
    live_mail::dispatch_code_alert(core, "LIVE_SMS", std::move(alert_key), domain::sms_policy::source_label(message),
                                   std::string(kCodePurpose), code.code, code.expires_at);
  }
  co_return Step::next;
}

}  // namespace

std::string claim_key(const SmsMessage& message) { return digest::sha256_hex(message.guid); }

domain::model::jobs::Incoming notice_input(const SmsMessage& message, std::string_view key, std::string notice_text,
                                           std::string output_language) {
  domain::model::jobs::Incoming item;
  item.title = domain::sms_policy::source_label(message) + " · 服务短信";
  item.body = message.text;
  item.event_id = std::string("sms:").append(key);
  item.ttl_seconds = 86'400;
  item.output_language = std::move(output_language);
  item.notice_text = std::move(notice_text);
  return item;
}

bool policy_still_allows(const Source& current, const Source& pass, const SmsMessage& message) {
  return current.enabled && current.config == pass.config && epoch(current) == epoch(pass) &&
         !domain::sms_policy::excluded(current.config, message);
}

boost::asio::awaitable<Result<Step>> handle_message(core::Core& core, const Source& source, SmsMessage message,
                                                    std::string fingerprint, Timing timing) {
  auto current = co_await reread(core, source.id);
  if (!current) co_return fail(std::move(current.error()));
  if (!current->enabled || current->config != source.config) {
    platform::native::set_sms_code_alerts_allowed(false);
    co_return Step::stop;
  }
  auto allowed = co_await core::checked_summary_target(core, fingerprint);
  if (!allowed) co_return Step::stop;
  std::vector<std::string> topics = ignored_topics(*current);

  const std::string key = claim_key(message);
  auto mine = co_await storage::db::sms::claim(core.db(), source.id, key);
  if (!mine) co_return fail(std::move(mine.error()));
  if (!*mine) co_return Step::next;
  if (domain::sms_policy::excluded(current->config, message)) co_return co_await finish(core, source, key, "excluded");
  if (!domain::sms_policy::service_candidate(message)) {
    co_return co_await finish(core, source, key, "private_or_other");
  }

  auto targets = co_await core::checked_summary_target(core, fingerprint);
  if (!targets) co_return Step::stop;
  const std::string language = core.settings().lock_anyway()->output_language;
  auto review = integrations::services::classification::review_sms(std::move(*targets), language, message,
                                                                    std::move(topics));
  std::optional<SmsReview> answer = co_await runtime::with_timeout(std::move(review), timing.classification);
  const std::string after = co_await core::summary_fingerprint(core);
  if (after != fingerprint) co_return Step::stop;
  std::optional<std::string> failure;
  if (!answer) {
    failure = std::string(kClassificationTimeout);
  } else if (!*answer) {
    failure = failure_text(answer->error());
  }
  if (failure) {
    auto finished = co_await finish(core, source, key, "classification_failed", failure);
    log::warn("SMS_CLASSIFICATION_FAILED category=" + std::string(diagnostics::category(*failure)));
    co_return finished;
  }
  if ((*answer)->excluded) co_return co_await finish(core, source, key, "excluded");

  auto held = co_await core.source_change_lock().lock();
  co_return co_await act(core, source, message, key, (*answer)->analysis);
}

}  // namespace tovu::app::live_sms
