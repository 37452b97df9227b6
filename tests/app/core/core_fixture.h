// One real core per test program, started on a temporary data directory
// with real SQLite and configuration files; the environment store is
// process-wide, so the launch variables are given once, here.
#ifndef TOVU_TESTS_APP_CORE_CORE_FIXTURE_H_
#define TOVU_TESTS_APP_CORE_CORE_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/context/context.h"
#include "app/core/core.h"
#include "app/core/sources.h"
#include "domain/model/jobs/incoming.h"
#include "domain/model/jobs/mail_config.h"
#include "storage/db/connection.h"
#include "storage/db/intake.h"
#include "app/host/core_options.h"
#include "base/runtime/runtime.h"
#include "storage/env_file/store.h"
#include "storage/paths.h"
#include "storage/private_files.h"
#include "support/core_data_dir.h"
#include "support/started_core.h"

namespace tovu::testing {

// Owns the runtime and the core that runs on it. Tests that call get() share one core, so
// settings, clients or state that a test changes stay changed until it puts them back.
class CoreHarness {
 public:
  // The launch environment of the test core.
  static storage::env_file::Variables launch() {
    // Tests compare against these values too, so a key or token is written in one place. The port
    // is given as +1143, and seed() uses 1143 for the same mailbox.
    return {
        {"TOVU_LOCAL_API_TOKEN", "0123456789abcdef0123456789abcdef-local"},
        {"TOVU_IMAP_HOST", "imap.example.test"},
        {"TOVU_IMAP_USERNAME", "owner@example.test"},
        {"TOVU_IMAP_PORT", "+1143"},
        {"TOVU_IMAP_ENABLED", "true"},
        {"TOVU_IMAP_SUMMARY", "yes"},
        {"TOVU_SUMMARY_MODEL", "locked-model"},
        {"TOVU_SUMMARY_API_KEY", "sk-test-0123456789abcdef"},
    };
  }

  static CoreHarness& get() {
    // Built on the first call and never deleted, so its destructor does not run among the static
    // objects at exit; the core itself is stopped through the call in the constructor.
    static CoreHarness* harness = new CoreHarness();  // lives to the end
    return *harness;
  }

  app::core::Core& core() { return **core_; }
  std::shared_ptr<app::core::Core> shared() { return *core_; }
  runtime::Runtime& runtime() { return *runtime_; }
  const std::filesystem::path& data_dir() const { return dir_; }

  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return runtime::block_on(*runtime_, std::move(task));
  }
  // Runs the task as part of a control request.
  template <class T>
  T run_in(context::Call call, boost::asio::awaitable<T> task) {
    // The hook shares ownership of the call, which therefore lives as long as the task needs it.
    auto shared = std::make_shared<const context::Call>(std::move(call));
    return runtime::block_on(*runtime_, std::move(task), context::resume_hook(shared));
  }

 private:
  CoreHarness() {
    dir_ = core_data_dir("tovu-core", launch());
    runtime_ = std::move(*runtime::Runtime::create());
    // Needs the runtime made above and has to come before the start, so that the core finds these
    // rows already in its database.
    seed();
    app::host::CoreOptions options{.data_dir = dir_, .resources_dir = dir_, .log_dir = dir_ / "logs"};
    core_ = runtime::block_on(*runtime_, app::core::Core::start(std::move(options)));
    // EXPECT, since ASSERT returns from its function and cannot be used in a constructor. That is
    // why the next line checks core_ again.
    EXPECT_TRUE(core_.has_value()) << (core_ ? "" : core_.error().message);
    if (core_) stop_core_at_program_end(*runtime_, **core_);
  }

  // What an earlier run left: a queued and a playing job of a source, and
  // the mail-test proof of the environment mailbox in the bare form.
  void seed() {
    // The database is closed when seed() returns, before the core opens the same directory.
    auto opened = storage::db::Database::open_profile(dir_);
    ASSERT_TRUE(opened) << opened.error().message;
    storage::db::Database db = std::move(*opened);
    domain::model::jobs::Source hook;
    hook.id = "seed-hook";
    hook.name = "Seed";
    hook.kind = "webhook";
    hook.enabled = true;
    hook.sensitivity = "normal";
    hook.config = json::Value::object();
    ASSERT_TRUE(runtime::block_on(*runtime_, db.save_source(hook, std::nullopt)));
    for (const char* text : {"第一条", "第二条"}) {
      domain::model::jobs::Incoming item;
      item.text = text;
      auto stored = runtime::block_on(*runtime_, db.ingest({item, hook, "speak", std::string(text), 0}));
      ASSERT_TRUE(stored) << stored.error().message;
      seeded_jobs.push_back(stored->job.id);
    }
    // Ingesting leaves a job queued, so the second one is set to playing directly in the table;
    // the first stays as it was.
    ASSERT_TRUE(db.call_blocking([id = seeded_jobs[1]](storage::db::Connection& c) {
      return storage::db::execute(c, "UPDATE jobs SET status = 'playing' WHERE id = ?1", {id});
    }));
    // Host, port and user repeat launch(), so that the proof is for the mailbox the environment
    // describes.
    domain::model::jobs::MailConfig mail;
    mail.id = "mail-env";
    mail.host = "imap.example.test";
    mail.port = 1143;
    mail.username = "owner@example.test";
    mail.credential_mode = "reference";
    legacy_mail_proof = app::core::sources::legacy_mail_test_signature(mail.to_value(), "");
    ASSERT_TRUE(runtime::block_on(*runtime_, db.set_meta_value("mail_test:mail-env", legacy_mail_proof)));
  }

 public:
  // In the order of ingest: index 0 is the queued job, index 1 the playing one.
  std::vector<std::string> seeded_jobs;
  std::string legacy_mail_proof;

 private:
  std::filesystem::path dir_;
  std::unique_ptr<runtime::Runtime> runtime_;
  Result<std::shared_ptr<app::core::Core>> core_ = fail("not started");
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_APP_CORE_CORE_FIXTURE_H_
