/*
 * Tells which live mails still lack an analysis, and stores an analysis when it arrives. The
 * outstanding checks share one test: the decision is "processing" or "uncertain" while the ledger
 * row is not "done" or holds no analysis. apply_classification runs in one transaction: it checks
 * the job's attempt and the source, stores the analysis, and cancels the job when none of its
 * events is visible any more. A change to the shared test has to be made in each query that spells
 * it out.
 */
#include "storage/db/ai_recovery.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/mail_policy/promotion.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/event_message.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "domain/record/record.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/mail_visibility.h"
#include "storage/db/summary.h"

namespace tovu::storage::db::ai_recovery {

namespace {

using domain::model::jobs::Job;

// A query without a value fails with kNoRows, so an unknown source or mail is not mistaken for a
// plain "no".
Result<bool> required_bool(Connection& connection, std::string_view sql, std::string_view param) {
  auto value = query_bool(connection, sql, {param});
  if (!value) return fail(std::move(value.error()));
  if (!*value) return fail(std::string(kNoRows));
  return **value;
}

// "promotion", "verification" or "ordinary", as the mail policy reads the
// analysis of the message.
std::string_view decision_state(const domain::mail_policy::Analysis& analysis,
                                const domain::mail_policy::MailMessage& message) {
  // The order decides: a mail that passes both tests counts as a promotion.
  if (domain::mail_policy::is_promotion(analysis, &message)) return "promotion";
  if (domain::mail_policy::is_verification_mail(analysis, &message)) return "verification";
  return "ordinary";
}

// The storing of a classification: the analysis goes into the ledger row
// while that row still waits for one, and then the visibility and the live
// decision follow it. A row another path analysed already keeps its
// analysis and decision.
Result<void> store_analysis(Connection& connection, const Classification& input,
                            const std::string& identity) {
  const std::string analysis_json =
      domain::record::to_text(input.analysis, domain::mail_policy::analysis_table());
  // The state condition lets only a waiting or failed row take the analysis, and the number of
  // changes tells whether it did. COALESCE keeps an owner that is already set and fills in 'live'
  // otherwise.
  auto changed = execute_changes(
      connection,
      "UPDATE mail_ledger SET analysis_state='done',analysis_json=?2,error=NULL,summary_owner="
      "COALESCE(summary_owner,'live') WHERE key=?1 AND analysis_state IN ('pending','failed')",
      {identity, analysis_json});
  if (!changed) return fail(std::move(changed.error()));
  // No change has three outcomes. A row that is done and has its analysis counts as success and
  // stays untouched, a row in any other condition answers kMailBusy, and a missing row fails
  // inside analysis_done with kNoRows.
  if (*changed == 0) {
    auto done = analysis_done(connection, identity);
    if (!done) return fail(std::move(done.error()));
    if (!*done) return fail(std::string(kMailBusy));
    return {};
  }
  const auto& event = input.event;
  const auto message = domain::mail_review::event_message(
      event.title, event.source, event.body,
      event.mail_date ? std::optional<std::string_view>(*event.mail_date) : std::nullopt);
  // This has to come before apply_classification asks for the visible events, so that the answer
  // can reflect the new analysis.
  if (auto remembered = mail_visibility::remember(connection, identity, input.analysis, &message);
      !remembered) {
    return remembered;
  }
  // Each of the three possible states replaces "processing" or "uncertain", so the outstanding
  // checks stop counting this mail.
  return execute_bound(connection,
                       "UPDATE live_mail_decisions SET state=?2,updated_at=?3 WHERE key=?1",
                       {identity, decision_state(input.analysis, message), domain::model::now_ms()});
}

}  // namespace

Result<bool> unclassified(Connection& connection, const Job& job) {
  // Jobs of other kinds never wait for a classification.
  if (job.kind != "briefing" && job.kind != "event") return false;
  json::Value ids = json::Value::array();
  for (const std::string& id : job.event_ids) ids.as_array()->emplace_back(id);
  // The ids travel as one JSON array that json_each unfolds, so a single parameter serves any
  // number of events. An event without a mail identity joins no decision and is not counted; with
  // events e1 and e2, it is enough that e2 is outstanding. A job without events answers false.
  auto outstanding = query_bool(
      connection,
      "SELECT EXISTS(SELECT 1 FROM json_each(?1) ids JOIN events e ON e.id=ids.value JOIN "
      "live_mail_decisions d ON d.key=json_extract(e.data,'$.mail_identity') JOIN mail_ledger l ON "
      "l.key=d.key WHERE d.state IN ('processing','uncertain') AND (l.analysis_state<>'done' OR "
      "l.analysis_json IS NULL))",
      {json::write_compact(ids)});
  if (!outstanding) return fail(std::move(outstanding.error()));
  return outstanding->value_or(false);
}

// Looks at all live decisions, whether or not a job refers to them.
Result<bool> any_unclassified(Connection& connection) {
  auto outstanding = query_bool(
      connection,
      "SELECT EXISTS(SELECT 1 FROM live_mail_decisions d JOIN mail_ledger l ON l.key=d.key WHERE d.state IN "
      "('processing','uncertain') AND (l.analysis_state<>'done' OR l.analysis_json IS NULL))");
  if (!outstanding) return fail(std::move(outstanding.error()));
  return outstanding->value_or(false);
}

Result<bool> source_summarizes(Connection& connection, std::string_view source_id) {
  // Both switches must be on, and a key absent from the source's data counts as off.
  return required_bool(connection,
                       "SELECT COALESCE(json_extract(data,'$.enabled'),0) AND "
                       "COALESCE(json_extract(data,'$.summary_enabled'),0) FROM sources WHERE id=?1",
                       source_id);
}

Result<bool> analysis_done(Connection& connection, std::string_view mail_identity) {
  return required_bool(
      connection,
      "SELECT analysis_state='done' AND analysis_json IS NOT NULL FROM mail_ledger WHERE key=?1",
      mail_identity);
}

}  // namespace tovu::storage::db::ai_recovery

namespace tovu::storage::db {

boost::asio::awaitable<Result<bool>> Database::classification_pending(
    std::optional<std::string> mail_identity) const {
  auto work = [mail_identity = std::move(mail_identity)](Connection& connection) -> Result<bool> {
    auto statement = Statement::prepare(
        connection,
        "SELECT EXISTS(SELECT 1 FROM live_mail_decisions d JOIN mail_ledger l ON l.key=d.key WHERE "
        "d.key=?1 AND d.state IN ('processing','uncertain') AND (l.analysis_state<>'done' OR "
        "l.analysis_json IS NULL))");
    if (!statement) return fail(std::move(statement.error()));
    // Without an identity the parameter is NULL. Comparing a key with NULL is never true in SQL,
    // so the answer is then false.
    if (auto bound = statement->bind_optional_text(1, mail_identity); !bound) {
      return fail(std::move(bound.error()));
    }
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    return statement->boolean(0);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::apply_classification(
    ai_recovery::Classification classification) const {
  auto work = [input = std::move(classification)](Connection& connection) -> Result<bool> {
    return transaction(connection, [&]() -> Result<bool> {
      auto job = job_from(connection, input.job_id);
      if (!job) return fail(std::move(job.error()));
      const auto& ids = job->event_ids;
      // The answer is accepted only while the attempt that asked for it still holds the job and
      // the event still belongs to that job. A late answer ends here, before anything is written.
      if (!summary::attempt_holds(*job, input.attempt_id) ||
          std::find(ids.begin(), ids.end(), input.event.id) == ids.end()) {
        return fail(std::string(ai_recovery::kClassificationStale));
      }
      // The source is looked up at the time of storing, since it may have been switched off while
      // the analysis was running.
      auto summarizes = ai_recovery::source_summarizes(connection, input.event.source_id);
      if (!summarizes) return fail(std::move(summarizes.error()));
      if (!*summarizes) return fail(std::string(ai_recovery::kSourceStopped));
      if (!input.event.mail_identity) return fail(std::string(ai_recovery::kNoMailIdentity));
      if (auto stored = ai_recovery::store_analysis(connection, input, *input.event.mail_identity);
          !stored) {
        return fail(std::move(stored.error()));
      }
      auto visible = mail_visibility::visible_event_ids(connection, *job);
      if (!visible) return fail(std::move(visible.error()));
      // False means that the analysis is stored and the job goes on unchanged: if one of two
      // events is still visible, the job still has something to announce. True means that the job
      // was cancelled.
      if (!visible->empty()) return false;
      // Nothing is left to announce. The job ends with the filter as its reason and without an
      // error, and the attempt is cleared because it is over.
      job->status = domain::model::jobs::job_status::cancelled;
      job->error.reset();
      job->wait_reason = std::string(ai_recovery::kFilteredReason);
      job->summary_retry.attempt_id.reset();
      job->summary_retry.started_at.reset();
      if (auto written = write_job(connection, *job); !written) return fail(std::move(written.error()));
      // The briefings follow the job as just written, within the same transaction.
      if (auto followed = briefings::after_job_edit(connection, *job); !followed) {
        return fail(std::move(followed.error()));
      }
      return true;
    });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
