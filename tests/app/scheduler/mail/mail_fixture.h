// One started core per program for the mail worker tests: the summary key
// and the Dovecot password in its launch environment, the null audio
// output, a Dovecot server of the program's own, and the classification
// served by each test's chat fake (every mail an ordinary business mail).
#ifndef TOVU_TESTS_APP_SCHEDULER_MAIL_MAIL_FIXTURE_H_
#define TOVU_TESTS_APP_SCHEDULER_MAIL_MAIL_FIXTURE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/core/core.h"
#include "app/core/player_output.h"
#include "app/scheduler/mail/worker.h"
#include "base/json/write.h"
#include "domain/mail_review/keys.h"
#include "domain/mail_review/mail_cursor.h"
#include "integrations/mail/transport.h"
#include "integrations/services/classification/mail.h"
#include "platform/speech/null_backend.h"
#include "storage/config/mail_fingerprint.h"
#include "storage/db/connection.h"
#include "support/core_data_dir.h"
#include "support/fakes/chat_fake.h"
#include "support/fakes/dovecot.h"
#include "support/fakes/native_ui.h"
#include "support/fakes/test_ca.h"
#include "support/mail_core.h"
#include "support/mail_jobs.h"
#include "support/started_core.h"

namespace tovu::testing {

inline constexpr const char* kMailSummaryKey = "sk-mail-worker-0123456789";
// The name of the environment variable, not the password itself: mail sources refer to the
// password by this name, and the harness puts the value into the launch environment.
inline constexpr const char* kMailPassword = "TOVU_IMAP_PASSWORD";

class MailWorkerHarness : public StartedCore {
 public:
  // The first test that asks starts the core and later tests get the same one. What a test leaves
  // in its database, settings or runtime state is therefore met by the next.
  static MailWorkerHarness& get() {
    static MailWorkerHarness* harness = new MailWorkerHarness();  // lives to the end
    return *harness;
  }
  fakes::Dovecot& dovecot() { return *dovecot_; }

 private:
  // The order matters: the environment, the server and the test transport are in place before
  // start(), so the core never runs without them. Server and transport get the same CA, which lets
  // the client accept the server's certificate.
  MailWorkerHarness() : ca_(fakes::TestCa::create()) {
    const auto dir = core_data_dir("tovu-mail-worker", {{"TOVU_SUMMARY_API_KEY", kMailSummaryKey},
                                                        {kMailPassword, fakes::Dovecot::kPassword}});
    dovecot_ = std::make_unique<fakes::Dovecot>(ca_);
    use_test_transport(ca_);
    auto player = platform::speech::AudioPlayer::create(std::make_shared<platform::speech::NullBackend>());
    EXPECT_TRUE(player.has_value());
    start(dir, std::make_shared<app::core::PlayerOutput>(std::move(*player)), std::make_shared<fakes::FakeNativeUi>());
  }

  fakes::TestCa ca_;
  std::unique_ptr<fakes::Dovecot> dovecot_;
};

// An ordinary answer of the model about a mail from plain_mail().
inline std::string ordinary_answer() {
  // The category is important and the notice substantive, which makes one job of a mail; the tests
  // that count jobs rely on this.
  json::Value value = json::Value::object();
  value["category"] = "important";
  value["summary"] = "一封普通邮件";
  value["reason"] = "普通";
  value["evidence"] = "";
  value["presentation"] = json::Value(json::Object{{"event_id", ""}, {"title", "T"},
                                                   {"sender", "Sender <sender@example.com>"}, {"body", ""}});
  value["purpose"] = json::Value(json::Object{{"kind", "other"}, {"evidence", ""}, {"substantive_notice", true}});
  return json::write_compact(value);
}

// IMAP operations whose wait for new mail ends at once.
inline app::scheduler::mail_worker::Ops no_idle() {
  // Only the wait is replaced, and the other operations keep their defaults. Reporting a timeout
  // counts as a good wait, so a cycle returns without blocking and without a back-off.
  app::scheduler::mail_worker::Ops ops;
  ops.idle_wait = [](const auto&, auto&, const auto&, std::uint64_t, std::uint32_t, const auto&) {
    return Result<integrations::mail::IdleOutcome>(integrations::mail::IdleOutcome::timed_out);
  };
  return ops;
}

class MailWorkerTest : public ::testing::Test {
 protected:
  using Ops = app::scheduler::mail_worker::Ops;

  // Runs before each test and puts the shared core back to known values. Only jobs and events are
  // emptied: the mail ledger stays, so scripted tests must not reuse a UID that an earlier test
  // has recorded.
  MailWorkerTest() : harness(MailWorkerHarness::get()), core(harness.core()) {
    fakes::clear_proxy_environment();
    // Static, so each test of the program gets the next number. Source names, mailboxes and
    // subjects take it as a suffix to stay apart.
    static int count = 0;
    tag = std::to_string(++count);
    sql("DELETE FROM jobs; DELETE FROM events;");
    auto settings = core.settings().lock_anyway();
    settings->output_language = "zh";
    // Set anew for each test because the chat fake, and its address with it, ends with the test
    // while the settings live on.
    settings->summary.base_url = chat.base_url();
    settings->summary.model = "m";
    settings->summary.fallback_enabled = false;
    settings->summary.credential_origin.reset();
    const std::string prompt = integrations::services::classification::mail_system_prompt("zh", false);
    chat.answer_when(prompt.substr(0, 40), "", fakes::ChatFake::completion(ordinary_answer()), true);
    // One back-off second lasts a millisecond here, so the longest connection back-off of 300
    // seconds takes 0.3 seconds.
    timing.mail_second = std::chrono::milliseconds(1);
    timing.mail_pass = std::chrono::milliseconds(20);
    timing.live_classification = std::chrono::seconds(5);
  }
  ~MailWorkerTest() override {
    // Sources would otherwise stay in the shared core for the next test. The result is dropped
    // because a test may already have deleted its source itself.
    for (const auto& id : saved) (void)harness.run(core.db().delete_source(id));
  }

  void sql(const std::string& text) {
    auto done = core.db().call_blocking([&](storage::db::Connection& c) { return c.execute_batch(text); });
    // A failed assertion leaves this helper only; the calling test goes on.
    ASSERT_TRUE(done) << done.error().message << " in: " << text;
  }
  std::int64_t count(const std::string& query) {
    auto read = core.db().call_blocking([&](storage::db::Connection& c) {
      return storage::db::query_nullable_integer(c, query, {});
    });
    // Both a failed read and a null give -1, which cannot be mistaken for a count of zero.
    return read && *read ? **read : -1;
  }
  // A mail source of this test on the program's Dovecot, watching `mailbox`.
  domain::model::jobs::Source mail_source(const std::string& name, const std::string& mailbox,
                                          bool enabled = true) {
    // The member keeps the configuration of the source made last, and cursor() works from it. A
    // test with several sources has to ask for a cursor before it makes the next source.
    config = loopback_mail(name + "-" + tag, mailbox, harness.dovecot().port(), kMailPassword);
    auto made = testing::mail_source(config, enabled);
    auto stored = harness.run(core.db().save_source(made, std::nullopt));
    EXPECT_TRUE(stored) << stored.error().message;
    saved.push_back(made.id);
    // If saving failed, the caller gets the unsaved source, so that the test can go on after the
    // reported failure.
    return stored ? *stored : made;
  }
  // The status text the worker last published for this source. It takes the runtime lock itself,
  // so it must not be called while the test holds a guard on the runtime.
  std::string status(const std::string& id) {
    auto state = core.runtime().lock_anyway();
    auto found = state->mail.find(id);
    return found == state->mail.end() ? std::string("(none)") : found->second;
  }
  std::optional<domain::mail_review::MailCursor> cursor(const std::string& id, const std::string& folder) {
    // The key contains a fingerprint of the configuration for this folder, so a cursor is found
    // only under the configuration it was stored with. A failed read and a missing value both give
    // nullopt.
    const auto key = domain::mail_review::cursor_key(id, storage::config::mail_fingerprint(config.for_mailbox(folder)));
    auto value = harness.run(core.db().meta_value(key));
    if (!value || !*value) return std::nullopt;
    return domain::mail_review::stored_cursor(**value);
  }
  std::int64_t jobs_of(const std::string& id) { return count("SELECT COUNT(*) FROM jobs WHERE source_id='" + id + "'"); }
  // One cycle of the worker with the given operations.
  bool cycle(app::scheduler::mail_worker::WorkerState& state, const Ops& ops = {}) {
    // Runs one cycle to its end on the harness. True means that the worker goes on, also after a
    // failed connection; false means that it ends. The state carries the back-offs from one call
    // to the next.
    return harness.run(app::scheduler::mail_worker::cycle(harness.shared(), state, ops, timing));
  }
  static app::scheduler::mail_worker::WorkerState worker(const std::string& id) {
    app::scheduler::mail_worker::WorkerState state;
    state.source_id = id;
    return state;
  }
  // Polls every 20 ms and looks once more after the limit, so a condition that comes true during
  // the last sleep still counts. The condition may run many times and has to bear that.
  static bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
  }

  MailWorkerHarness& harness;
  app::core::Core& core;
  fakes::ChatFake chat;
  app::scheduler::Timing timing;
  domain::model::jobs::MailConfig config;
  std::string tag;
  std::vector<std::string> saved;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_APP_SCHEDULER_MAIL_MAIL_FIXTURE_H_
