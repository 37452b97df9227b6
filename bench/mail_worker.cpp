// The mail worker on a started core, the mail on the test suite's loopback
// Dovecot and a ChatFake answering every classification at once: from a
// mail saved while the worker waits in IDLE to its stored job (target 1 s),
// and 500 new mails of one folder drained in cycles of 50 (in mails per
// second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/core/core.h"
#include "app/scheduler/mail/worker.h"
#include "base/json/write.h"
#include "control_server.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "integrations/mail/transport.h"
#include "integrations/services/classification/mail.h"
#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/env_file/store.h"
#include "support/fakes/chat_fake.h"
#include "support/fakes/dovecot.h"
#include "support/fakes/test_ca.h"

namespace {

using namespace tovu;
using testing::fakes::ChatFake;
using testing::fakes::Dovecot;
namespace worker = app::scheduler::mail_worker;

// The name of an env entry, not a password: the constructor stores the Dovecot user's password
// under it, and sources refer to it through secret_env.
constexpr const char* kPassword = "TOVU_BENCH_MAIL_PASSWORD";

std::string mail(const std::string& subject) {
  return "From: Sender <sender@example.com>\r\nTo: alice@example.com\r\nSubject: " + subject +
         "\r\nDate: Tue, 05 Mar 2024 10:00:00 +0000\r\nMessage-ID: <" + subject +
         "@example.com>\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n请确认合同。\r\n";
}

std::string answer() {
  json::Value value = json::Value::object();
  value["category"] = "important";
  value["summary"] = "一封普通邮件";
  value["reason"] = "普通";
  value["evidence"] = "";
  value["presentation"] = json::Value(
      json::Object{{"event_id", ""}, {"title", "T"}, {"sender", "Sender <sender@example.com>"}, {"body", ""}});
  value["purpose"] = json::Value(json::Object{{"kind", "other"}, {"evidence", ""}, {"substantive_notice", true}});
  return json::write_compact(value);
}

struct Bench {
  bench::Server server;
  testing::fakes::TestCa ca = testing::fakes::TestCa::create();
  // Optional because it is made in the constructor body, after the transport settings are in
  // place; it needs `ca`.
  std::optional<Dovecot> dovecot;
  ChatFake chat;
  int sources = 0;

  Bench() {
    integrations::mail::TransportSettings transport;
    transport.ca_pem = ca.ca_pem;
    integrations::mail::set_transport_settings(transport);
    dovecot.emplace(ca);
    const std::string prompt = integrations::services::classification::mail_system_prompt("zh", false);
    // Matched by the first 40 bytes of the prompt as the classification code builds it, so no copy
    // of its wording has to be kept here.
    chat.answer_when(prompt.substr(0, 40), "", ChatFake::completion(answer()), true);
    auto& env = *core().db().config_files()->env();
    bench::check(env.set_value("TOVU_SUMMARY_API_KEY", "sk-bench-0123456789", false).has_value(), "key");
    bench::check(env.set_value(kPassword, Dovecot::kPassword, false).has_value(), "password");
    // The lock is held to the end of the constructor, so the fields change together.
    auto settings = core().settings().lock_anyway();
    settings->summary.base_url = chat.base_url();
    settings->summary.model = "m";
    settings->summary.fallback_enabled = false;
  }
  app::core::Core& core() { return *server.state->core; }
  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return runtime::block_on(*server.runtime, std::move(task));
  }
  // A new source watching `mailbox` (made on the server unless INBOX).
  domain::model::jobs::Source source(const std::string& mailbox) {
    const std::string id = "bench-" + std::to_string(++sources);
    if (mailbox != "INBOX") dovecot->create_mailbox(Dovecot::kUser, mailbox);
    domain::model::jobs::MailConfig config;
    config.id = id;
    config.host = "127.0.0.1";
    config.port = dovecot->port();
    config.username = Dovecot::kUser;
    config.mailbox = mailbox;
    config.secret_env = kPassword;
    config.credential_mode = "reference";
    domain::model::jobs::Source made;
    made.id = id;
    made.name = id;
    made.kind = "mail";
    made.enabled = true;
    made.sensitivity = "normal";
    made.summary_enabled = true;
    made.config = config.to_value();
    // Callers get the source as save_source returned it, not `made`.
    auto saved = run(core().db().save_source(made, std::nullopt));
    bench::check(saved.has_value(), "source");
    return *saved;
  }
  // Gives -1 when the read fails or yields null, distinct from 0 for a source without jobs yet.
  std::int64_t jobs_of(const std::string& id) {
    auto read = core().db().call_blocking([&](storage::db::Connection& c) {
      return storage::db::query_nullable_integer(c, "SELECT COUNT(*) FROM jobs WHERE source_id=?1", {id});
    });
    return read && *read ? **read : -1;
  }
  // Empty while the map has no entry for the source, so a caller can poll before the worker has
  // reported anything.
  std::string status(const std::string& id) {
    auto state = core().runtime().lock_anyway();
    auto found = state->mail.find(id);
    return found == state->mail.end() ? std::string() : found->second;
  }
};

Bench& shared() {
  static Bench* made = new Bench();  // lives to the end
  return *made;
}

void BM_MailDuringIdleToStoredJob(benchmark::State& state) {
  Bench& b = shared();
  const auto source = b.source("Idle");
  app::scheduler::Timing timing;
  app::tasks::BackgroundTasks tasks = b.core().tasks();
  // The worker runs in the background while this thread polls its status; no mail is saved until
  // it reports the baseline.
  auto handle = tasks.spawn(worker::run(b.server.state->core, source.id, {}, timing), "bench-mail-worker");
  while (b.status(source.id) != worker::kBaseline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Jobs already accounted for. Each iteration saves one mail and waits for the count to leave
  // this value: the third starts at 2 and ends when 3 is read.
  std::int64_t seen = 0;
  int n = 0;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // back in IDLE
    const auto start = std::chrono::steady_clock::now();
    b.dovecot->save(Dovecot::kUser, "Idle", mail("idle-" + std::to_string(++n)));
    while (b.jobs_of(source.id) == seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Only this span counts, not the sleep above. It includes the save itself and the polling,
    // whose step is a 1 ms sleep plus a query.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    ++seen;
  }
  // Otherwise the worker would go on using the shared server during later benchmarks.
  handle.abort();
}
// A fixed count makes the library call the function once instead of repeating it with growing
// counts, each call creating "Idle" again.
BENCHMARK(BM_MailDuringIdleToStoredJob)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_Drain500InCyclesOf50(benchmark::State& state) {
  Bench& b = shared();
  worker::Ops ops;
  // Returns at once as if IDLE had timed out, so that a cycle spends no time waiting for new mail.
  ops.idle_wait = [](const auto&, auto&, const auto&, std::uint64_t, std::uint32_t, const auto&) {
    return Result<integrations::mail::IdleOutcome>(integrations::mail::IdleOutcome::timed_out);
  };
  app::scheduler::Timing timing;
  for (auto _ : state) {
    state.PauseTiming();
    // A new source id starts with no jobs, though INBOX still holds the 500 mails of the iteration
    // before.
    const auto source = b.source("INBOX");
    worker::WorkerState carried;
    carried.source_id = source.id;
    // Has to run before the delivery, so that the 500 mails arrive as new ones.
    b.run(worker::cycle(b.server.state->core, carried, ops, timing));  // the baseline
    std::vector<std::string> mails;
    for (int i = 0; i < 500; ++i) mails.push_back(mail(source.id + "-" + std::to_string(i)));
    b.dovecot->deliver(Dovecot::kUser, mails);
    state.ResumeTiming();
    int cycles = 0;
    while (b.jobs_of(source.id) < 500) {
      b.run(worker::cycle(b.server.state->core, carried, ops, timing));
      // Ten full cycles of 50 make 500; the bound leaves room for smaller ones and ends a drain
      // that stalls, failing after the 21st cycle.
      bench::check(++cycles <= 20, "drain");
    }
    state.counters["cycles"] = cycles;
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
// Wall time, because much of a cycle is spent waiting on the server, which this thread's CPU time
// would leave out of the rate.
BENCHMARK(BM_Drain500InCyclesOf50)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
