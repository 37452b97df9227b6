// Mail drafts, mail review and mail content. A draft discard removes the
// draft and then runs the credential clean-up, whose failure is only
// logged. The mail review rows answer from the mail store; a page whose
// mails lack their headers has them read from the server first.
#include <utility>
#include <vector>

#include "app/core/core.h"
#include "app/core/playback/manual_play.h"
#include "app/mail_review/headers.h"
#include "app/mail_review/original_mailbox.h"
#include "base/context/context.h"
#include "base/log.h"
#include "control/actions/actions.h"
#include "domain/mail_review/keys.h"
#include "domain/mail_review/review_item.h"
#include "domain/mail_review/review_run.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/source.h"
#include "domain/record/record.h"
#include "integrations/mail/tasks.h"
#include "storage/db/connection.h"
#include "storage/db/mail_review.h"
#include "storage/db/review_delivery.h"
#include "storage/db/review_history.h"
#include "storage/db/review_reuse.h"
#include "storage/db/summary.h"
#include "storage/db/withheld_codes.h"

namespace tovu::control::actions {

namespace {

namespace run_state = domain::mail_review::run_state;
using domain::mail_review::ReviewRun;

constexpr std::size_t kReviewPage = 50;
// Handlers below fail with these texts and review_failure_words recognises them by equality, so a
// new text meant for the user has to join its list too.
constexpr std::string_view kCannotSummarize = "仍有未完成项或没有可用结果，暂不能生成汇总";
constexpr std::string_view kSourceDeleted = "原邮箱来源已删除，不能补入队列";
constexpr std::string_view kNoSummary = "汇总未生成，请检查回顾状态";
constexpr std::string_view kOtherLanguage = "这次回顾使用其他语言，请按当前语言重新检查日期范围";
constexpr std::string_view kUnlockComputer = "请先解锁电脑";
constexpr std::string_view kNoSuchReview = "这次回顾不存在";

json::Value run_value(const ReviewRun& run) {
  return domain::record::to_value(run, domain::mail_review::review_run_table());
}

// The list entry of one started run: its counts refreshed, a "completed"
// run with unfinished members shown (not stored) as "interrupted" or
// "partial", with its summary job, scope, header-only count and whether a
// summary can be made now.
json::Value review_entry(storage::db::review_history::ListedReview listed) {
  ReviewRun& run = listed.run;
  const auto& counts = listed.counts;
  run.total = static_cast<std::uint64_t>(counts.total);
  run.completed = static_cast<std::uint64_t>(counts.finished);
  run.failed = static_cast<std::uint64_t>(counts.failed);
  // Of 10 mails, 6 finished and 1 failed make 7, so some are unsettled and the run shows as
  // interrupted; 6 finished and 4 failed make 10, and it shows as partial.
  if (run.state == run_state::completed && run.completed < run.total) {
    run.state = std::string(run.completed + run.failed < run.total ? run_state::interrupted : run_state::partial);
  }
  // Built after the counts and state are adjusted, so that the entry shows the adjusted ones.
  json::Value entry = run_value(run);
  const auto& job = listed.job;
  entry["summary_job"] = job ? json::Value(job->job_id) : json::Value(nullptr);
  entry["summary_status"] = job ? json::Value(job->status) : json::Value(nullptr);
  entry["analysis_started"] = true;
  entry["scope_id"] = std::move(listed.scope);
  entry["header_only"] = listed.header_only;
  entry["can_summarize"] = listed.can_summarize;
  return entry;
}

// The headers the page lacks, read from the mail server and stored; a
// mailbox that cannot be resolved or a failed read is stored on each of
// those mails as a body error.
Task<Result<void>> missing_headers(Core& core, const std::string& run_id, std::vector<std::uint32_t> uids) {
  auto run = co_await core.db().load_review(run_id);
  if (!run) co_return fail(std::move(run.error()));
  // Takes the reason from either branch below. A successful read returns inside its branch, so the
  // loop at the end runs for failures alone.
  std::string failure;
  auto config = co_await app::mail_review::original_mailbox(core.db(), *run);
  if (config) {
    auto headers = co_await integrations::mail::history::read_headers(uids, std::move(*config), run->uid_validity);
    if (headers) {
      co_return co_await app::mail_review::store_headers(core.db(), *run, std::move(uids), std::move(*headers));
    }
    failure = headers.error().message;
  } else {
    failure = config.error().message;
  }
  for (std::uint32_t uid : uids) {
    const std::string key = domain::mail_review::identity(run->account, run->mailbox, run->uid_validity, uid);
    storage::db::mail_review::BodyLoad load{
        storage::db::mail_review::BodyLoad::Failed{std::string(app::mail_review::kHeaderReadFailed) + failure}};
    // The first write that fails ends the loop with its error, and the mails after it are not
    // marked.
    if (auto stored = co_await core.db().store_mail_body(run->id, key, std::move(load)); !stored) co_return stored;
  }
  co_return Result<void>{};
}

}  // namespace

// Compares the whole text, so a failure with anything added before or after it yields none. The
// views returned point to constants and not into the argument, so they stay valid after the
// failure is gone.
std::optional<std::string_view> review_failure_words(std::string_view failure) {
  static constexpr std::string_view kWords[] = {
      kAiNotReady,      kCannotSummarize, kSourceDeleted, kNoSummary, kOtherLanguage, kUnlockComputer,
      storage::db::mail_review::kReviewRunning, storage::db::mail_review::kNothingNew,
  };
  // The one text that is replaced rather than returned as it came: a missing row becomes the words
  // for an unknown review.
  if (failure == storage::db::kNoRows) return kNoSuchReview;
  for (const std::string_view words : kWords) {
    if (failure == words) return words;
  }
  return std::nullopt;
}

Task<Answer> discard_mail_draft(Core& core, params::IdParams params) {
  if (auto refused = guard(core)) co_return *refused;
  // A failed discard returns here, so the credential clean-up follows a successful one alone.
  if (auto discarded = co_await core.db().discard_mail_draft(std::move(params.id)); !discarded) {
    co_return failed(discarded.error());
  }
  // The draft's credential may be unused now; a later run catches up.
  if (auto collected = co_await core.db().collect_mail_credentials(); !collected) {
    log::warn("MAIL_CREDENTIAL_CLEANUP_PENDING; detail=redacted");
  }
  core.changed();
  co_return json::Value(nullptr);
}

Task<Answer> get_mail_reviews(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
  auto runs = co_await core.db().review_list();
  if (!runs) co_return failed(runs.error());
  json::Array list;
  for (auto& listed : *runs) list.push_back(review_entry(std::move(listed)));
  // The list was awaited, and the history may have been locked meanwhile.
  if (auto refused = guard(core)) co_return *refused;
  co_return json::Value(std::move(list));
}

// Reads a page, fetches the headers it lacks and then reads the same page again, so that the
// answer shows what was just stored, be it headers or read errors. The second read needs the same
// parameters, which is why the first does not move them.
Task<Answer> get_mail_review_items(Core& core, params::MailReviewItemsParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto items = co_await core.db().review_member_items(params.id, params.category, params.before);
  if (!items) co_return failed(items.error());
  std::vector<std::uint32_t> headless;
  // Looks at the first 50 rows alone; a 51st marks a further page and is not answered, so no
  // header is fetched for it.
  for (std::size_t i = 0; i < items->size() && i < kReviewPage; ++i) {
    const auto& item = (*items)[i];
    // A mail settled as unreadable has no header any read could give.
    if (!item.header && item.body_state != domain::mail_review::body_state::missing &&
        item.state != domain::mail_review::item_state::unreadable) {
      headless.push_back(item.uid);
    }
  }
  if (!headless.empty()) {
    auto read = co_await missing_headers(core, params.id, std::move(headless));
    if (!read) co_return failed(read.error());
    items = co_await core.db().review_member_items(params.id, params.category, params.before);
    if (!items) co_return failed(items.error());
  }
  json::Value next(nullptr);
  // With 51 rows the list is cut to 50 and next is the uid of the 50th; with 50 or fewer it stays
  // null.
  if (items->size() > kReviewPage) {
    items->resize(kReviewPage);
    next = json::Value(std::uint64_t{items->back().uid});
  }
  // Dropped so that the page does not carry the messages themselves.
  for (auto& item : *items) item.message.reset();
  if (auto refused = guard(core)) co_return *refused;
  json::Object page;
  page["items"] = domain::record::to_value(*items, domain::record::list_of(domain::mail_review::review_item_table()));
  page["next"] = std::move(next);
  co_return json::Value(std::move(page));
}

Task<Answer> cancel_mail_review(Core& core, params::IdParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto run = co_await core.db().load_review(params.id);
  if (!run) co_return failed(run.error());
  // The loaded record is changed and written back, so a failed load ends the action before any
  // write.
  run->state = std::string(run_state::cancelled);
  run->updated_at = domain::model::now_ms();
  if (auto saved = co_await core.db().update_review(std::move(*run)); !saved) co_return failed(saved.error());
  core.changed();
  co_return json::Value(nullptr);
}

Task<Answer> reuse_mail_review_results(Core& core, params::IdParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto run = co_await core.db().complete_reused_run(params.id);
  if (!run) co_return failed(run.error());
  json::Value answer = run_value(*run);
  // Adds the analysis_started and scope_id fields that the review list gives too, and reused,
  // which the list does not have.
  answer["analysis_started"] = true;
  answer["reused"] = true;
  auto scope = co_await core.db().review_status(params.id);
  if (!scope) co_return failed(scope.error());
  answer["scope_id"] = std::move(*scope);
  core.changed();
  co_return answer;
}

// A summary job that exists already is answered as it is and no second one is delivered. Otherwise
// the review has to have usable results, and its source still has to exist, before a summary is
// delivered.
Task<Answer> enqueue_mail_review_summary(Core& core, params::IdParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto existing = co_await core.db().review_delivery_jobs(params.id);
  if (!existing) co_return failed(existing.error());
  if (*existing) {
    // This request did not create the job, so its operation is linked to the existing one as the
    // result; without an operation id there is nothing to link.
    if (auto operation = context::operation_id()) {
      auto linked = co_await core.db().link_operation(std::move(operation), "job", **existing, "result");
      if (!linked) co_return failed(linked.error());
    }
    co_return json::Value(std::move(**existing));
  }
  auto reusable = co_await core.db().reuse_review_results(params.id);
  if (!reusable) co_return failed(reusable.error());
  if (!*reusable) co_return failed(kCannotSummarize);
  auto run = co_await core.db().load_review(params.id);
  if (!run) co_return failed(run.error());
  auto source = co_await core.db().source(run->source_id);
  if (!source) co_return failed(source.error());
  if (!*source) co_return failed(kSourceDeleted);
  // Asked again after the waits above, before the summary is delivered.
  if (auto refused = guard(core)) co_return *refused;
  std::string sensitivity = (*source)->sensitivity;
  auto delivered = co_await core.db().deliver_review_summary(std::move(*run), std::move(sensitivity));
  if (!delivered) co_return failed(delivered.error());
  // The job's id comes from the same lookup that opened the method; finding none after a delivery
  // is a failure of its own.
  auto made = co_await core.db().review_delivery_jobs(params.id);
  if (!made) co_return failed(made.error());
  if (!*made) co_return failed(kNoSummary);
  core.changed();
  co_return json::Value(std::move(**made));
}

Task<Answer> replay_mail_review_summary(Core& core, params::ReplayMailReviewSummaryParams params) {
  if (auto refused = guard(core)) co_return *refused;
  // Settings writers wait until the replay is recorded.
  auto configuration = co_await core.configuration_lock().lock();
  // Read under the configuration lock, so a settings writer that takes this lock cannot change the
  // language between the comparison below and the recorded replay.
  const std::string language = core.settings().lock_anyway()->output_language;
  auto run = co_await core.db().load_review(params.id);
  if (!run) co_return failed(run.error());
  if (run->output_language != language) co_return failed(kOtherLanguage);
  if (core.runtime().lock_anyway()->presence.locked) co_return failed(kUnlockComputer);
  auto replay = co_await core.db().replay_review_summary(std::move(params.id), std::move(params.request_id));
  if (!replay) co_return failed(replay.error());
  // Runs under the runtime lock, held to the end of this statement, and before the last line moves
  // the replay's value out.
  app::core::playback::grant(*core.runtime().lock_anyway(), *replay);
  core.changed();
  co_return json::Value(std::move(*replay));
}

// Queues the translation and returns, so a null answer means that it was queued, not that it has
// finished.
Task<Answer> retry_full_translation(Core& core, params::IdParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto queued = co_await core.db().queue_full_translation(std::move(params.id));
  if (!queued) co_return failed(queued.error());
  core.changed();
  co_return json::Value(nullptr);
}

// Answers one event, provided it is among the inputs of the given job; an id from elsewhere finds
// no match in the loop and gets the failure at the end.
Task<Answer> get_summary_evidence(Core& core, params::SummaryEvidenceParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto job = co_await core.db().job(std::move(params.id));
  if (!job) co_return failed(job.error());
  // Needs the job, which the next call consumes, so the codes are read first.
  auto codes = co_await core.db().shown_codes_of(*job);
  if (!codes) co_return failed(codes.error());
  auto inputs = co_await core.db().collect_mail_inputs(std::move(*job));
  if (!inputs) co_return failed(inputs.error());
  for (auto& event : inputs->events) {
    if (event.id != params.event_id) continue;
    if (auto refused = guard(core)) co_return *refused;
    // Changes the event in place, so it has to come before to_value.
    if (!codes->empty()) storage::db::withheld_codes::mask_event(event, *codes);
    co_return event.to_value();
  }
  co_return failed("消息不属于此播报记录");
}

}  // namespace tovu::control::actions
