#include "app/mail_review/start.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/core.h"
#include "app/history.h"
#include "app/mail_review/headers.h"
#include "app/mail_review/original_mailbox.h"
#include "base/context/context.h"
#include "base/uuid.h"
#include "domain/mail_review/keys.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "integrations/mail/connection.h"
#include "integrations/mail/history.h"
#include "integrations/mail/password.h"
#include "integrations/mail/tasks.h"
#include "storage/db/database.h"
#include "storage/db/mail_review.h"
#include "storage/db/review_delivery.h"
#include "storage/db/review_reuse.h"

namespace tovu::app::mail_review {

using domain::mail_review::ReviewPlan;
using domain::mail_review::ReviewRun;
using domain::model::jobs::MailConfig;

std::optional<std::string_view> plan_failure_words(std::string_view failure) {
  namespace mail = integrations::mail;
  static constexpr std::string_view kWords[] = {
      history::kLockedText,
      kSourceMissing,
      kNotAMailSource,
      kInvalidMailConfig,
      mail::history::kFromInvalid,
      mail::history::kThroughInvalid,
      mail::history::kRangeInvalid,
      mail::history::kDateOutOfRange,
      mail::history::kHeaderRangeTooLarge,
      mail::kHistoryNoValidity,
      mail::kHistoryTooMany,
      mail::kHeadersValidity,
      mail::kHeaderMissing,
      mail::kDns,
      mail::kTcp,
      mail::kTlsHandshake,
      mail::kReferenceMissing,
      mail::kPasswordMissing,
  };
  for (const std::string_view words : kWords) {
    if (failure == words) return words;
  }
  return mail::protocol::category_of(failure);
}

boost::asio::awaitable<Result<ReviewPlan>> start_review(core::Core& core, std::string source_id, std::string from,
                                                        std::string through) {
  if (auto unlocked = history::require_unlocked(core); !unlocked) co_return fail(std::move(unlocked.error()));
  auto found = co_await core.db().source(source_id);
  if (!found) co_return fail(std::move(found.error()));
  if (!*found) co_return fail(std::string(kSourceMissing));
  const domain::model::jobs::Source source = std::move(**found);
  if (source.kind != "mail") co_return fail(std::string(kNotAMailSource));
  auto config = MailConfig::from_value(source.config);
  if (!config) co_return fail(std::string(kInvalidMailConfig));
  const std::string mailbox = config->primary_mailbox();
  MailConfig narrowed = config->for_mailbox(mailbox);
  auto search = integrations::mail::history::range_search(from, through);
  if (!search) co_return fail(std::move(search.error()));

  auto range = co_await integrations::mail::history::read_range(narrowed, *search);
  if (!range) co_return fail(std::move(range.error()));
  auto headers = co_await integrations::mail::history::read_headers(range->uids, narrowed, range->uid_validity);
  if (!headers) co_return fail(std::move(headers.error()));
  if (auto unlocked = history::require_unlocked(core); !unlocked) co_return fail(std::move(unlocked.error()));
  // The members: the mails found whose own date falls in the range.
  const std::vector<std::uint32_t> kept =
      integrations::mail::history::members_in_range(range->uids, headers->messages, range->arrived, *search);
  const auto outside = [&kept](std::uint32_t uid) { return !std::ranges::binary_search(kept, uid); };
  std::erase_if(headers->messages, [&](const auto& message) { return outside(message.uid); });
  std::erase_if(headers->set_aside, [&](const auto& aside) { return outside(aside.uid); });

  ReviewRun run;
  run.output_language = core.settings().lock_anyway()->output_language;
  auto id = uuid::generate_v4_hyphenated();
  if (!id) co_return fail(std::move(id.error()));
  run.id = std::move(*id);
  run.source_id = source_id;
  run.source_name = source.name;
  run.account_label = config->username + " · " + config->host + ":" + std::to_string(config->port);
  run.from = std::move(from);
  run.through = std::move(through);
  run.account = domain::mail_review::account(narrowed);
  run.mailbox = mailbox;
  run.uid_validity = range->uid_validity;
  run.state = std::string(domain::mail_review::run_state::ready);
  run.total = kept.size();
  run.created_at = domain::model::now_ms();
  run.updated_at = domain::model::now_ms();

  std::vector<std::uint32_t> members = kept;
  auto created = co_await core.db().reuse_or_create_run(std::move(run), std::move(members), context::operation_id());
  if (!created) co_return fail(std::move(created.error()));
  const ReviewRun chosen = std::move(created->run);
  const bool reused = created->complete;

  auto stored = co_await store_headers(core.db(), chosen, kept, std::move(*headers));
  if (!stored) co_return fail(std::move(stored.error()));
  core.changed();

  // Checking a range queues no speech: a range whose mails all have results
  // refreshes the summary that already serves its scope (whose spoken text
  // stays as it was), and one without a summary yet leaves it to the user,
  // who adds it to the queue (enqueue_mail_review_summary).
  auto can_summarize = co_await core.db().reuse_review_results(chosen.id);
  if (!can_summarize) co_return fail(std::move(can_summarize.error()));
  std::optional<storage::db::review_delivery::DeliveryJob> serving;
  if (*can_summarize) {
    auto job = co_await core.db().review_delivery_job(chosen.id);
    if (!job) co_return fail(std::move(job.error()));
    serving = std::move(*job);
  }
  if (serving) {
    if (auto pending = co_await core.db().mark_result_pending(chosen.id); !pending) {
      co_return fail(std::move(pending.error()));
    }
    if (auto unlocked = history::require_unlocked(core); !unlocked) co_return fail(std::move(unlocked.error()));
    auto delivered = co_await core.db().deliver_review_summary(chosen, source.sensitivity);
    if (!delivered) co_return fail(std::move(delivered.error()));
  }

  ReviewPlan plan;
  plan.reused = reused;
  plan.can_summarize = *can_summarize;
  auto loaded = co_await core.db().load_review(chosen.id);
  if (!loaded) co_return fail(std::move(loaded.error()));
  plan.run = std::move(*loaded);
  auto counts = co_await core.db().review_progress(chosen.id);
  if (!counts) co_return fail(std::move(counts.error()));
  plan.run.completed = static_cast<std::uint64_t>(counts->finished);
  plan.run.failed = static_cast<std::uint64_t>(counts->failed);
  auto job = co_await core.db().review_delivery_job(chosen.id);
  if (!job) co_return fail(std::move(job.error()));
  if (*job) {
    plan.summary_job = (*job)->job_id;
    plan.summary_status = (*job)->status;
  }
  core.changed();
  auto scope = co_await core.db().review_status(chosen.id);
  if (!scope) co_return fail(std::move(scope.error()));
  plan.scope_id = std::move(*scope);
  auto started = co_await core.db().run_started(chosen.id);
  if (!started) co_return fail(std::move(started.error()));
  plan.analysis_started = *started;
  co_return plan;
}

}  // namespace tovu::app::mail_review
