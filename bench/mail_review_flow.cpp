// Mail reviews end to end on a started core, the mail on the test suite's
// loopback Dovecot and a ChatFake answering at once: plan_mail_review of a
// range of 5,000 mails (target 10 s), one run of 500 members worked and
// delivered, its bodies read again and every mail analysed (target 30 s),
// and with 50 started runs of 5,000 members each the first page of
// get_mail_review_items and get_mail_reviews (target 100 ms each).
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "app/mail_review/delivery.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/dispatch.h"
#include "control_server.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/keys.h"
#include "domain/mail_review/review_item.h"
#include "domain/mail_review/review_run.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "domain/record/record.h"
#include "integrations/mail/transport.h"
#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/mail_review.h"
#include "storage/db/review_delivery.h"
#include "storage/db/review_reuse.h"
#include "storage/env_file/store.h"
#include "support/fakes/chat_fake.h"
#include "support/fakes/dovecot.h"
#include "support/fakes/test_ca.h"
#include "support/review_mail.h"

namespace {

using namespace tovu;
namespace db = storage::db;
namespace record = domain::record;
using testing::fakes::ChatFake;
using testing::fakes::Dovecot;

constexpr int kPlanned = 5000;
// Both the number of mails delivered for 2024-05-01 and the completed count that
// BM_RunFiveHundredMembers expects; the two must stay equal.
constexpr int kWorked = 500;
constexpr int kListedRuns = 50;
// Per run: 50 runs of 5,000 members make 250,000 ledger rows.
constexpr std::uint32_t kListedMembers = 5000;
constexpr const char* kSender = testing::kReviewSender;

// The started core with its mail server and chat fake, shared by the benchmarks below. The order
// of the members matters: ca is made before the constructor body uses it, and dovecot is optional
// so that it can be made there, once the transport has the certificate of the CA.
struct Flow {
  bench::Server server;
  testing::fakes::TestCa ca = testing::fakes::TestCa::create();
  std::optional<Dovecot> dovecot;
  ChatFake chat;

  Flow() {
    integrations::mail::TransportSettings transport;
    transport.ca_pem = ca.ca_pem;
    integrations::mail::set_transport_settings(transport);
    dovecot.emplace(ca);
    // The five days in March add up to the 5,000 mails of the planning benchmark, the day in May
    // holds the 500 that are worked. The ranges do not overlap, so neither plan takes in the mails
    // of the other.
    testing::deliver_review_mail(*dovecot, {{1000, "2024-03-01"}, {1000, "2024-03-02"}, {1000, "2024-03-03"},
                                            {1000, "2024-03-04"}, {1000, "2024-03-05"}, {kWorked, "2024-05-01"}});
    chat.answer_when(testing::kClassifyPrompt, "", ChatFake::completion(testing::review_answer()), true);

    app::core::Core& core = *server.state->core;
    storage::env_file::EnvStore& env = *core.db().config_files()->env();
    bench::check(env.set_value("TOVU_SUMMARY_API_KEY", "sk-bench-0123456789", false).has_value(), "key");
    // The source below is given the name of this variable, not the password, so the two strings
    // must match.
    bench::check(env.set_value("TOVU_BENCH_REVIEW_PASSWORD", Dovecot::kPassword, false).has_value(), "password");
    testing::review_settings(*core.settings().lock_anyway(), chat.base_url());
    // Built only now because the port is known once dovecot has been made.
    const domain::model::jobs::Source source =
        testing::review_source("bench-mail", dovecot->port(), "TOVU_BENCH_REVIEW_PASSWORD");
    bench::check(run(core.db().save_source(source, std::nullopt)).has_value(), "source");
  }

  // Runs one coroutine on the server's runtime and blocks the calling thread until it ends, so the
  // benchmarks issue their calls one after another. The task is moved in and cannot be run a
  // second time.
  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return runtime::block_on(*server.runtime, std::move(task));
  }
  // Goes through the dispatcher, so its cost is part of what is timed. params has to be valid
  // JSON, since the parsed value is used directly.
  control::dispatch::Answer call(const std::string& method, const std::string& params) {
    return run(control::dispatch::dispatch(*server.state->core, method, *json::parse(params)));
  }
  // Returns the id of the planned run. The dates are pasted into the JSON unescaped, so they must
  // be plain, as in 2024-05-01. The range includes both ends: the same day given twice plans the
  // mails of that day.
  std::string plan(const std::string& from, const std::string& through) {
    auto planned = call("plan_mail_review", R"({"source_id":"bench-mail","from":")" + from + R"(","through":")" +
                                                through + "\"}");
    bench::check(planned.has_value(), "plan");
    return *planned->find("id")->as_string();
  }
  void sql(const std::string& text) {
    auto done = server.state->core->db().call_blocking([text](db::Connection& c) { return c.execute_batch(text); });
    bench::check(done.has_value(), "sql");
  }
};

Flow& flow() {
  static Flow* made = new Flow();  // lives to the end
  return *made;
}

void BM_PlanFiveThousandMails(benchmark::State& state) {
  Flow& f = flow();
  // The first use of flow() lies before the loop, so starting the servers and delivering the mail
  // is not timed.
  for (auto _ : state) benchmark::DoNotOptimize(f.plan("2024-03-01", "2024-03-05"));
}
BENCHMARK(BM_PlanFiveThousandMails)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RunFiveHundredMembers(benchmark::State& state) {
  Flow& f = flow();
  // Planned once, outside the loop; the iterations work the same run again.
  const std::string id = f.plan("2024-05-01", "2024-05-01");
  app::core::Core& core = *f.server.state->core;
  for (auto _ : state) {
    state.PauseTiming();
    // Takes the members of this run back to unread and unanalysed. Without it the second iteration
    // would find the analyses of the first and measure far less work. It has to come before the
    // run is queued and worked.
    f.sql("UPDATE mail_ledger SET analysis_state='pending',analysis_json=NULL,message_json=NULL,summary_owner=NULL "
          "WHERE key IN (SELECT key FROM mail_review_members WHERE run_id='" + id + "')");
    bench::check(f.run(core.db().queue_review_run(id)).has_value(), "queue");
    state.ResumeTiming();
    f.run(app::mail_review::run_and_deliver(core, id));
    state.PauseTiming();
    auto done = f.run(core.db().load_review(id));
    // A run that stopped early or lost members would give a time that means nothing, so all 500
    // must be completed.
    bench::check(done && done->state == "completed" && done->completed == kWorked, "completed");
    // The timer has to run again here: the next PauseTiming, or the end of the loop, expects it
    // running.
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RunFiveHundredMembers)->Unit(benchmark::kMillisecond)->Iterations(2);

// 50 started runs of 5,000 analysed members each, of 50 scopes.
struct Listed {
  // Writes the rows directly, without planning or analysing, in one transaction that stops at the
  // first failed insert. Each run takes 2 rows of its own and 2 for each member, so 10,002, and
  // the 50 runs 500,100.
  Listed() {
    Flow& f = flow();
    auto seeded = f.server.state->core->db().call_blocking([](db::Connection& c) {
      return db::transaction(c, [&]() -> Result<void> {
        for (int i = 0; i < kListedRuns; ++i) {
          domain::mail_review::ReviewRun r;
          r.id = "listed-" + std::to_string(i);
          r.attempt = "a";
          r.source_id = "bench-mail";
          r.source_name = "Bench mail";
          r.from = "2024-01-01";
          r.through = "2024-01-31";
          r.account = "listed-account";
          r.mailbox = "INBOX";
          // Gives each run a scope of its own: listed-7 has 107. The uids 1 to 5,000 repeat in
          // every run, so without this the keys made by identity would repeat too.
          r.uid_validity = static_cast<std::uint32_t>(100 + i);
          r.state = "completed";
          r.total = kListedMembers;
          r.created_at = 100 + i;
          r.updated_at = 100 + i;
          if (auto done = db::execute_bound(c, "INSERT INTO mail_reviews VALUES(?1,'bench-mail',?2,?3)",
                                            {std::string_view(r.id), r.created_at,
                                             record::to_text(r, domain::mail_review::review_run_table())});
              !done) {
            return done;
          }
          if (auto done = db::execute_bound(c, "INSERT INTO mail_review_started VALUES(?1,1)", {std::string_view(r.id)});
              !done) {
            return done;
          }
          for (std::uint32_t uid = 1; uid <= kListedMembers; ++uid) {
            // The ledger row and the member row carry this same key, which is how a run finds its
            // mails.
            const std::string key = domain::mail_review::identity(r.account, r.mailbox, r.uid_validity, uid);
            const domain::mail_policy::MailMessage mail{uid, "Contract " + std::to_string(uid), kSender, "",
                                                        "Please confirm the contract by Friday."};
            domain::mail_policy::Analysis analysis;
            analysis.presentation = domain::model::jobs::MailPresentation{"", "合同", kSender, ""};
            analysis.basis = "body";
            analysis.category = "important";
            analysis.summary = "希望周五前确认合同";
            analysis.reason = "需要回复";
            // Quotes the body word for word, as the evidence of an analysis on the basis "body".
            analysis.evidence = "Please confirm the contract";
            // The mailbox stands in the SQL as the literal 'INBOX' and must agree with r.mailbox,
            // which went into the key. The states 'loaded' and 'done' mark the mail as read and
            // analysed.
            if (auto done = db::execute_bound(
                    c,
                    "INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,message_json,header_json,body_state,"
                    "analysis_state,analysis_json) VALUES(?1,?2,'INBOX',?3,?4,?5,?6,'loaded','done',?7)",
                    {std::string_view(key), std::string_view(r.account), std::int64_t{r.uid_validity},
                     std::int64_t{uid}, record::to_text(mail, domain::mail_policy::mail_message_table()),
                     record::to_text(domain::mail_review::header_copy(mail), domain::mail_policy::mail_message_table()),
                     record::to_text(analysis, domain::mail_policy::analysis_table())});
                !done) {
              return done;
            }
            if (auto done = db::execute_bound(c, "INSERT INTO mail_review_members VALUES(?1,?2)",
                                              {std::string_view(r.id), std::string_view(key)});
                !done) {
              return done;
            }
          }
        }
        return Result<void>{};
      });
    });
    bench::check(seeded.has_value(), "seed");
  }
};

// Seeds on the first call, whichever benchmark makes it, and only once. Callers drop the result;
// they need the rows, not the object.
Listed& listed() {
  static Listed* made = new Listed();  // lives to the end
  return *made;
}

void BM_FirstItemsPage(benchmark::State& state) {
  (void)listed();
  Flow& f = flow();
  for (auto _ : state) {
    // Names no position, so the first page comes back: 50 of the 5,000 members.
    auto page = f.call("get_mail_review_items", R"({"id":"listed-7"})");
    bench::check(page.has_value() && page->find("items")->as_array()->size() == 50, "page");
  }
}
BENCHMARK(BM_FirstItemsPage)->Unit(benchmark::kMillisecond);

void BM_GetMailReviewsOfFiftyLargeRuns(benchmark::State& state) {
  (void)listed();
  Flow& f = flow();
  for (auto _ : state) {
    auto list = f.call("get_mail_reviews", "{}");
    // At least 50, not exactly: the same store may also hold runs planned by the benchmarks above.
    bench::check(list.has_value() && list->as_array()->size() >= 50, "list");
  }
}
BENCHMARK(BM_GetMailReviewsOfFiftyLargeRuns)->Unit(benchmark::kMillisecond);

// Where the list's time goes: the history read, and each call of one entry.
template <class Call>
void listed_call(benchmark::State& state, Call call) {
  (void)listed();
  Flow& f = flow();
  const auto& database = f.server.state->core->db();
  // call makes a new awaitable on each iteration, since one can be run only once. The database is
  // asked directly, so no dispatch or JSON answer is in these times.
  for (auto _ : state) bench::check(f.run(call(database)).has_value(), "call");
}
void BM_ListedRecentReviews(benchmark::State& state) {
  listed_call(state, [](const db::Database& d) { return d.recent_reviews(); });
}
// A call for one run is made per entry: at 1 ms, 50 entries in turn would take 50 ms of the list's
// 100 ms target.
void BM_ListedProgress(benchmark::State& state) {
  listed_call(state, [](const db::Database& d) { return d.review_progress("listed-7"); });
}
// The seed writes no delivery row for listed-7, so this times the lookup for a run seeded without
// a job.
void BM_ListedDeliveryJob(benchmark::State& state) {
  listed_call(state, [](const db::Database& d) { return d.review_delivery_job("listed-7"); });
}
void BM_ListedScope(benchmark::State& state) {
  listed_call(state, [](const db::Database& d) { return d.review_status("listed-7"); });
}
// All 5,000 members are seeded with a loaded body.
void BM_ListedHeaderOnly(benchmark::State& state) {
  listed_call(state, [](const db::Database& d) { return d.header_only_count("listed-7"); });
}
// Every member of listed-7 is seeded as 'done', so the call meets a run with no analysis pending.
void BM_ListedReusable(benchmark::State& state) {
  listed_call(state, [](const db::Database& d) { return d.reuse_review_results("listed-7"); });
}
BENCHMARK(BM_ListedRecentReviews)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListedProgress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListedDeliveryJob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListedScope)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListedHeaderOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListedReusable)->Unit(benchmark::kMillisecond);

}  // namespace
