/*
 * Reads one mail of a job again from its server and resolves the mailbox configuration of a review
 * run. read_original narrows a job and event to a ledger key and location, has
 * validate_original_location compare these with the source's present configuration, and passes
 * them to bounded_read. The same source and location checks run again after the read, because the
 * wait leaves time for both settings and lock to change. Review runs take the shorter path through
 * original_mailbox, which reads only the source and contacts no server.
 */
#include "app/mail_review/original_mailbox.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/connection_tests.h"
#include "app/core/core.h"
#include "app/diagnostics.h"
#include "app/history.h"
#include "app/mail_review/read_timings.h"
#include "base/log.h"
#include "base/runtime/timer.h"
#include "domain/mail_review/keys.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "integrations/mail/connection.h"
#include "integrations/mail/original_read.h"
#include "integrations/mail/tasks.h"
#include "storage/db/database.h"
#include "storage/db/original_location.h"
#include "storage/db/summary.h"

namespace tovu::app::mail_review {

namespace {

using domain::mail_policy::MailMessage;
using domain::mail_review::ReviewRun;
using domain::model::jobs::MailConfig;
using storage::db::mail_ledger::LedgerLocation;
using Clock = std::chrono::steady_clock;

// bounded_read compares a whole error text built from this label, so a label differing from the
// one in the worker's error would let a time-out pass as a worker failure.
constexpr std::string_view kReadLabel = "原文读取线程";

// Folder names are compared through same_mailbox, not as plain strings, so callers go on with the
// name held by the run or the ledger.
bool holds_folder(const MailConfig& config, std::string_view mailbox) {
  const std::vector<std::string> folders = config.mailboxes();
  return std::ranges::any_of(folders,
                             [mailbox](const std::string& folder) { return MailConfig::same_mailbox(folder, mailbox); });
}

// The mail configuration of the event's source, which must still be a
// mail source.
boost::asio::awaitable<Result<MailConfig>> mail_source_config(core::Core& core, std::string source_id) {
  auto found = co_await core.db().source(std::move(source_id));
  if (!found) co_return fail(std::move(found.error()));
  if (!*found) co_return fail(std::string(core::connection_tests::kSourceMissing));
  if ((*found)->kind != domain::model::jobs::source_kind::mail) co_return fail(std::string(kSourceNotMail));
  auto config = MailConfig::from_value((*found)->config);
  if (!config) co_return fail(std::string(kInvalidMailConfig));
  co_return std::move(*config);
}

// The server read, bounded by the original-read limit. The guard goes
// before the answer, so a read still blocked on the server fails at once.
boost::asio::awaitable<Result<MailMessage>> bounded_read(MailConfig config, const LedgerLocation& location) {
  // The end point is fixed once, so a later set_read_timings does not move it. With the default
  // limit, a read begun at second 10 ends at second 70.
  const Clock::time_point deadline = Clock::now() + read_timings().original_read;
  // Two layers: an empty optional means the deadline passed, while a filled one holds the read's
  // own message or error.
  std::optional<Result<MailMessage>> read;
  {
    integrations::mail::history::OriginalReadCancel cancel;
    auto pending = integrations::mail::history::read_original(std::move(config), cancel.state(),
                                                              location.uid_validity, location.uid);
    read = co_await runtime::with_deadline(std::move(pending), deadline);
  }
  if (!read) co_return fail(std::string(kReadTimedOut));
  // The deadline cancels the wait for the blocking task, which answers that
  // as a cancelled worker: it is the time-out all the same.
  if (!*read && Clock::now() >= deadline &&
      read->error().message ==
          integrations::mail::protocol::worker_error(kReadLabel, integrations::mail::protocol::TaskFailure::cancelled)) {
    // A worker cancelled before the deadline keeps its own error, and so does any other failure,
    // even one arriving late.
    co_return fail(std::string(kReadTimedOut));
  }
  co_return std::move(*read);
}

}  // namespace

Result<void> validate_original_location(const MailConfig& config, std::string_view key,
                                        const LedgerLocation& location) {
  // The key is built again from the location's own fields, so a location that fits the
  // configuration but belongs to another mail is refused too.
  const bool holds = domain::mail_review::account(config) == location.account &&
                     holds_folder(config, location.mailbox) &&
                     domain::mail_review::identity(location.account, location.mailbox, location.uid_validity,
                                                   location.uid) == key;
  if (!holds) return fail(std::string(storage::db::summary::kScopeChanged));
  return {};
}

Result<MailConfig> resolve_review_mailbox_config(const MailConfig& config, const ReviewRun& run) {
  if (domain::mail_review::account(config) != run.account || !holds_folder(config, run.mailbox)) {
    return fail(std::string(storage::db::summary::kScopeChanged));
  }
  return config.for_mailbox(run.mailbox);
}

// The run is taken by value, so the coroutine still has its own copy for the folder check after
// the database wait.
boost::asio::awaitable<Result<MailConfig>> original_mailbox(const storage::db::Database& db, ReviewRun run) {
  auto found = co_await db.source(run.source_id);
  if (!found || !*found) co_return fail(std::string(kRunSourceDeleted));
  auto config = MailConfig::from_value((*found)->config);
  if (!config) co_return fail(std::string(kInvalidMailConfig));
  co_return resolve_review_mailbox_config(*config, run);
}

boost::asio::awaitable<Result<MailMessage>> read_original(core::Core& core, std::string job_id,
                                                          std::string event_id) {
  if (auto locked = history::require_unlocked(core); !locked) co_return fail(std::move(locked.error()));
  auto job = co_await core.db().job(std::move(job_id));
  if (!job) co_return fail(std::move(job.error()));
  auto events = co_await core.db().visible_event(std::move(*job));
  if (!events) co_return fail(std::move(events.error()));
  const auto event = std::ranges::find(*events, event_id, &domain::model::jobs::EventRecord::id);
  if (event == events->end()) co_return fail(std::string(storage::db::summary::kNotInJob));
  // The kind is tested before the identity, so an event of another kind is told it is no mail
  // rather than that it lacks a server location.
  if (event->source_kind != domain::model::jobs::source_kind::mail) co_return fail(std::string(kNotMail));
  if (!event->mail_identity) co_return fail(std::string(storage::db::summary::kNoServerLocation));
  const std::string key = *event->mail_identity;
  const std::string source_id = event->source_id;

  auto config = co_await mail_source_config(core, source_id);
  if (!config) co_return fail(std::move(config.error()));
  auto location = co_await core.db().original_location(key);
  if (!location) co_return fail(std::move(location.error()));
  if (auto valid = validate_original_location(*config, key, *location); !valid) {
    co_return fail(std::move(valid.error()));
  }

  // Taken after the checks, so a refused request never occupies the limit, and held until this
  // coroutine ends, including the second round of checks.
  auto permit = core.mail_read_limit().try_acquire();
  if (!permit) co_return fail(std::string(kReadBusy));
  // The measured time leaves out the database checks above and covers the server read alone,
  // whether it succeeds or fails.
  const Clock::time_point started = Clock::now();
  auto read = co_await bounded_read(config->for_mailbox(location->mailbox), *location);
  const auto elapsed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
  if (!read) {
    log::warn("MAIL_ORIGINAL_FAILED category=" + std::string(diagnostics::category(read.error().message)) +
              " elapsed_ms=" + std::to_string(elapsed_ms));
    co_return fail(std::move(read.error()));
  }
  log::info("MAIL_ORIGINAL_COMPLETED elapsed_ms=" + std::to_string(elapsed_ms));

  // A message already read is discarded if history was locked meanwhile.
  if (auto locked = history::require_unlocked(core); !locked) co_return fail(std::move(locked.error()));
  auto again = co_await mail_source_config(core, source_id);
  if (!again) co_return fail(std::move(again.error()));
  // The fresh configuration is tested against the location found before the read; the ledger is
  // not asked again. If the folder was taken out of the source during the read, the answer is
  // kScopeChanged although the server delivered the mail.
  if (auto valid = validate_original_location(*again, key, *location); !valid) {
    co_return fail(std::move(valid.error()));
  }
  co_return std::move(*read);
}

}  // namespace tovu::app::mail_review
