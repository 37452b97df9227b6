// The mail review store of the review benchmarks: a run and its members,
// every one analysed from an ordinary mail, written straight into the
// tables (one transaction is the caller's); and the benchmarks of the
// calls one list entry makes.
#ifndef TOVU_BENCH_REVIEW_STORE_H_
#define TOVU_BENCH_REVIEW_STORE_H_

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/keys.h"
#include "domain/mail_review/review_item.h"
#include "domain/mail_review/review_run.h"
#include "domain/record/record.h"
#include "control_server.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/mail_review.h"
#include "storage/db/review_delivery.h"
#include "storage/db/review_reuse.h"

namespace tovu::bench::reviews {

namespace db = storage::db;
namespace record = domain::record;
using domain::mail_review::ReviewRun;

// Fills the review tables with runs of generated invoice mails and registers benchmarks for the
// storage calls behind a list entry. A run made by run_of goes to store, which writes the run's
// row and then, for each mail, a ledger row and a member row that share one key.
// register_entry_calls later times reads through a server that holds such a store. uid_validity
// also serves as the creation and update time, so runs made with rising values have rising times,
// and it is one of the parts of each mail's key.
inline ReviewRun run_of(const std::string& id, std::uint32_t uid_validity) {
  ReviewRun r;
  r.id = id;
  r.attempt = "attempt";
  r.source_id = "local-ui";
  r.source_name = "Mail";
  r.from = "2024-01-01";
  r.through = "2024-01-31";
  r.account = "account";
  r.mailbox = "INBOX";
  r.uid_validity = uid_validity;
  r.state = "completed";
  r.total = 0;
  r.created_at = uid_validity;
  r.updated_at = uid_validity;
  return r;
}

// The parameters may be views: temporaries in the braced list live until the full call expression
// ends, which is after the statement has run.
inline tovu::Result<void> run(db::Connection& c, std::string_view sql, std::initializer_list<db::Param> params) {
  return db::execute_bound(c, sql, params);
}

// The run and its members, every one analysed from an ordinary mail.
inline tovu::Result<void> store(db::Connection& c, const ReviewRun& r, std::uint32_t members) {
  using tovu::domain::mail_policy::analysis_table;
  using tovu::domain::mail_policy::mail_message_table;
  // The creation time is written twice, as a column and inside the run's text, both from the same
  // record, so the two agree.
  if (auto done = run(c, "INSERT INTO mail_reviews VALUES(?1,?2,?3,?4)",
                      {std::string_view(r.id), std::string_view(r.source_id), r.created_at,
                       record::to_text(r, tovu::domain::mail_review::review_run_table())});
      !done) {
    return done;
  }
  // Uids start at 1, and with no members only the run's row is written. The first failure returns
  // at once and leaves earlier rows to the caller's transaction.
  for (std::uint32_t uid = 1; uid <= members; ++uid) {
    // The ledger row and the member row must carry this same key, since it is what ties the run to
    // its mails.
    const std::string key = tovu::domain::mail_review::identity(r.account, r.mailbox, r.uid_validity, uid);
    const tovu::domain::mail_policy::MailMessage mail{uid, "Invoice " + std::to_string(uid), "billing@example.com",
                                                      "Mon, 1 Jan 2024 10:00:00 +0000", "Please pay the invoice."};
    tovu::domain::mail_policy::Analysis analysis;
    analysis.presentation = tovu::domain::model::jobs::MailPresentation{"", "Invoice", "Billing", ""};
    // The values follow the uid, so each fill gives the same mix. Among 30 members, uids 10, 20
    // and 30 are judged on headers, the ten multiples of 3 are actions, and uid 30 is both.
    analysis.basis = uid % 10 == 0 ? "headers" : "body";
    analysis.category = uid % 3 == 0 ? "action" : "important";
    analysis.summary = "Invoice " + std::to_string(uid) + " is due.";
    analysis.reason = "A bill";
    analysis.evidence = "Please pay";
    // Each mail is stored as loaded and done, the ones judged on headers too: that difference
    // shows only in the analysis text.
    if (auto done = run(c,
                        "INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,message_json,header_json,"
                        "body_state,analysis_state,analysis_json) VALUES(?1,?2,?3,?4,?5,?6,?7,'loaded','done',?8)",
                        {std::string_view(key), std::string_view(r.account), std::string_view(r.mailbox),
                         std::int64_t{r.uid_validity}, std::int64_t{uid}, record::to_text(mail, mail_message_table()),
                         record::to_text(tovu::domain::mail_review::header_copy(mail), mail_message_table()),
                         record::to_text(analysis, analysis_table())});
        !done) {
      return done;
    }
    if (auto done = run(c, "INSERT INTO mail_review_members VALUES(?1,?2)",
                        {std::string_view(r.id), std::string_view(key)});
        !done) {
      return done;
    }
  }
  return {};
}

// The calls one list entry makes, for where the list's time goes: the
// history walk once, the other five for each listed run; run "run-7" of the
// store the server `server()` answers holds.
inline void register_entry_calls(Server& (*server)()) {
  // The benchmark body runs after this function has returned, so it holds the function pointer and
  // the call by value. server() is called in the body but ahead of the loop, so its work is not
  // timed, nor done for a benchmark that is filtered out.
  const auto add = [server](const char* name, auto call) {
    benchmark::RegisterBenchmark(name, [server, call](benchmark::State& state) {
      Server& s = server();
      for (auto _ : state) {
        auto answer = runtime::block_on(*s.runtime, call(s.state->core->db()));
        // A call that fails early could look fast, so each answer is checked within the loop.
        check(answer.has_value(), "call");
        benchmark::DoNotOptimize(answer);
      }
    })->Unit(benchmark::kMillisecond);
  };
  // To estimate a whole list, add the first time to the sum of the other five multiplied by the
  // runs listed: were the walk 2 ms and the five together 0.5 ms, 20 runs would take about 12 ms.
  add("BM_RecentReviews", [](const db::Database& db) { return db.recent_reviews(); });
  add("BM_EntryProgress", [](const db::Database& db) { return db.review_progress("run-7"); });
  add("BM_EntryDeliveryJob", [](const db::Database& db) { return db.review_delivery_job("run-7"); });
  add("BM_EntryScope", [](const db::Database& db) { return db.review_status("run-7"); });
  add("BM_EntryHeaderOnly", [](const db::Database& db) { return db.header_only_count("run-7"); });
  add("BM_EntryReusable", [](const db::Database& db) { return db.reuse_review_results("run-7"); });
}

}  // namespace tovu::bench::reviews

#endif  // TOVU_BENCH_REVIEW_STORE_H_
