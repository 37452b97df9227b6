// The handle to the database thread: the only way the service reaches
// tovu.sqlite.
//
//   auto db = db::Database::open_profile(data_dir);   // blocks until ready
//   auto value = co_await db->meta_value("settings");
//   auto rows = co_await db->call([](db::Connection& c) -> Result<int> { ... });
//
// One thread, "tovu-database", owns the one connection. It opens the file,
// applies the schema and its upgrades, then runs the requests sent to it one
// at a time in the order they were sent. A request is a closure run with the
// connection inside the storage call frame (frame.h) that answers through a
// one-shot reply. `call` awaits that reply without blocking a runtime thread;
// `call_blocking` blocks a plain thread (offline commands, tests). A call
// answers kDatabaseStopped when the thread is gone and kChannelClosed when
// its request was dropped unanswered. The handle moves but does not copy;
// dropping it lets the thread run what is queued, close the file and set
// the worker-exit state (await_worker_exit).
//
// Every storage call is a member of this handle. The calls of each store
// are declared below in the store's own section and defined in the store's
// file (`record_usage` in usage.cpp, `ingest` in jobs_store.cpp, ...); the
// helpers a store runs inside other calls' transactions are free functions
// of its module (`storage::db::usage::migrate(connection)`).
#ifndef TOVU_STORAGE_DB_DATABASE_H_
#define TOVU_STORAGE_DB_DATABASE_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/runtime/channel.h"
#include "base/runtime/oneshot.h"
#include "base/sync/guarded.h"
#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/db/frame.h"
#include "storage/db/schema.h"

namespace tovu::domain::mail_policy {
struct MailMessage;
}  // namespace tovu::domain::mail_policy
namespace tovu::domain::model::jobs {
struct EventRecord;
struct Job;
struct MailPresentation;
}  // namespace tovu::domain::model::jobs
namespace tovu::domain::model::settings {
struct Settings;
}  // namespace tovu::domain::model::settings
namespace tovu::domain::summary_retry {
struct SummaryFailure;
}  // namespace tovu::domain::summary_retry
namespace tovu::json {
class Value;
}  // namespace tovu::json

namespace tovu::storage::db {

namespace ai_recovery {
struct Classification;
}  // namespace ai_recovery
namespace queries {
struct CountsCache;
}  // namespace queries
namespace summary {
struct MailInputs;
struct MailReloadTicket;
struct SummaryClaim;
}  // namespace summary
namespace usage {
struct UsageEvent;
}  // namespace usage

inline constexpr std::string_view kDatabaseStopped = "数据库已停止";
inline constexpr std::string_view kChannelClosed = "channel closed";
inline constexpr std::string_view kClosedBeforeReady = "receiving on a closed channel";
inline constexpr std::string_view kDatabaseFileName = "tovu.sqlite";
inline constexpr std::string_view kDatabaseFileIsLink = "数据库文件不能是符号链接";

// A unit of work for the database thread.
using Request = std::move_only_function<void(Connection&)>;

// Set when the database thread has closed the file and ended.
struct WorkerExit {
  sync::Guarded<bool> exited;
  std::condition_variable changed;
};

// Waits until the thread of a dropped handle has ended: "Database shutdown
// state unavailable" when the exit lock is broken, "Database still has an
// owner; keep execution stopped" after `limit`.
Result<void> await_worker_exit(WorkerExit& exit, std::chrono::milliseconds limit);

class Database {
 public:
  // tovu.sqlite in the data directory, with the system's language probe.
  static Result<Database> open_profile(const std::filesystem::path& data_dir);
  // Creates the parent directory, refuses a database file that is a
  // symbolic link, starts the thread and waits for its start-up.
  static Result<Database> open(const std::filesystem::path& path, LanguageProbe probe = {});

  Database(Database&&) noexcept = default;
  Database& operator=(Database&&) noexcept = default;
  ~Database() = default;

  // Sends the work (a callable Result<T>(Connection&)) and awaits its reply.
  template <class F>
  auto call(F work) const -> boost::asio::awaitable<std::invoke_result_t<F&, Connection&>>;
  // The same, blocking the calling plain thread.
  template <class F>
  auto call_blocking(F work) const -> std::invoke_result_t<F&, Connection&>;

  // The configuration file set, attached once by the core start before the
  // handle is shared; false (nothing changed) when one is attached already.
  bool attach_config_files(config_file::SharedConfigFiles files);
  const config_file::SharedConfigFiles& config_files() const { return cells_.config; }

  const std::shared_ptr<FenceState>& fence_state() const { return cells_.fence; }
  const std::shared_ptr<queries::CountsCache>& counts_cache() const { return counts_cache_; }
  const std::shared_ptr<WorkerExit>& worker_exit() const { return exit_; }

  // The value of a `meta` row, or no value without a row. Autocommit.
  boost::asio::awaitable<Result<std::optional<std::string>>> meta_value(std::string key) const;
  // Upserts a `meta` row. Autocommit.
  boost::asio::awaitable<Result<void>> set_meta_value(std::string key, std::string value) const;

  // The settings document: the `settings` row (the default settings without
  // one) while no configuration file set is attached.
  boost::asio::awaitable<Result<domain::model::settings::Settings>> load_settings() const;

  // The start-up fence call of a data directory with an installation
  // receipt: validate, install, a new Fence stored in the state, and its
  // first checkpoint.
  boost::asio::awaitable<Result<void>> start_fence(std::filesystem::path data_dir) const;

  // Source id -> token hash of every source with a token, by id. No
  // transaction.
  boost::asio::awaitable<Result<std::map<std::string, std::string>>> source_token_hashes() const;

  // Settles the automation runs the last stop left running (one
  // transaction); the automation store calls it Database::recover_runs. A
  // run an earlier start already settled (outcome_unknown with a finish
  // time) is left as it is, with its operation and dispatch.
  boost::asio::awaitable<Result<void>> recover_automation_runs() const;

  // ---- ai_recovery.cpp: mails whose AI classification is outstanding ----
  // Whether the mail (its ledger key; none answers false) still waits for
  // its classification: a live decision "processing" or "uncertain" and a
  // ledger row without a finished analysis. Read.
  boost::asio::awaitable<Result<bool>> classification_pending(
      std::optional<std::string> mail_identity) const;
  // Stores one mail's classification for the job's running summary attempt
  // (one transaction): the analysis, the mail's visibility and its live
  // decision, and the job's cancellation when none of its events stays
  // visible. Answers whether the job was cancelled; refuses a superseded
  // attempt, a source that stopped summarising and a mail without identity.
  boost::asio::awaitable<Result<bool>> apply_classification(
      ai_recovery::Classification classification) const;

  // ---- content.cpp: content steps and the content state of a job ----
  // The stored step (job, input key, name), or no value. Read.
  boost::asio::awaitable<Result<std::optional<json::Value>>> step(std::string job_id,
                                                                  std::string input_key,
                                                                  std::string name) const;
  // Stores a step within the job's 4 MiB budget (bytes of every stored step
  // and of the new one) and recounts `content.completed_steps`. A summary
  // step names its attempt; a translation step names none. True when stored
  // now or before, false when the job no longer takes it. No transaction.
  boost::asio::awaitable<Result<bool>> save_step(std::string job_id, std::string input_key,
                                                 std::string name,
                                                 std::optional<std::string> attempt_id,
                                                 json::Value value) const;
  // Removes the step with every "merging:" step and "compressing:once" of
  // the input key, for the attempt that holds the job. No transaction.
  boost::asio::awaitable<Result<void>> clear_steps(std::string job_id, std::string attempt_id,
                                                   std::string input_key,
                                                   std::string name) const;
  // Enters a pipeline stage for the attempt that holds the job; a new input
  // key drops every stored step of the job and starts the content state
  // afresh. No transaction.
  boost::asio::awaitable<Result<void>> update_content(std::string job_id, std::string attempt_id,
                                                      std::string input_key,
                                                      std::string stage) const;

  // ---- jobs_store.cpp: reading jobs and events ----
  // The job's events that the user may see, by time (equal times in the
  // job's order). Read. Completed by the job store work.
  boost::asio::awaitable<Result<std::vector<domain::model::jobs::EventRecord>>> visible_event(
      domain::model::jobs::Job job) const;

  // ---- search.cpp: full-text search and the events of live jobs ----
  // Every event that a job not deleted names, newest first. Read.
  boost::asio::awaitable<Result<std::vector<domain::model::jobs::EventRecord>>> snapshot_events()
      const;

  // ---- summary.cpp: summary attempts, failures and mail re-reads ----
  // Starts a summary attempt of a due job whose event ids are still
  // `event_ids`; no claim when the job is not to be summarised now (an
  // attempt left running 90 s or more, or a fourth attempt, is recorded as
  // a timeout first). No transaction.
  boost::asio::awaitable<Result<std::optional<summary::SummaryClaim>>> begin_summary_attempt(
      std::string job_id, std::vector<std::string> event_ids, std::int64_t now) const;
  // Records the failure of the claimed attempt (summary::record_failure);
  // a stale claim changes nothing. No transaction.
  boost::asio::awaitable<Result<void>> record_failure(
      summary::SummaryClaim claim, domain::summary_retry::SummaryFailure failure,
      std::int64_t now) const;
  // The job's visible events in time order, with the mail re-read for the
  // job in place of the stored copy. Two reads.
  boost::asio::awaitable<Result<summary::MailInputs>> collect_mail_inputs(
      domain::model::jobs::Job job) const;
  // Starts re-reading one mail of the job from its server. No transaction.
  boost::asio::awaitable<Result<summary::MailReloadTicket>> begin_mail_reload(
      std::string job_id, std::string event_id, std::int64_t now) const;
  // Stores the re-read message and queues the job for a new summary (one
  // transaction); false when the job moved on since the ticket.
  boost::asio::awaitable<Result<bool>> finish_mail_reload(
      summary::MailReloadTicket ticket, domain::mail_policy::MailMessage message,
      std::int64_t now) const;
  // Closes the re-read as failed with its message; a stale reload id
  // changes nothing. No transaction.
  boost::asio::awaitable<Result<void>> fail_mail_reload(std::string job_id, std::string reload_id,
                                                        std::string message,
                                                        std::int64_t now) const;

  // ---- translation.cpp: the full translation of a job ----
  // The claim holder's report: the presentations, the counts and, on a
  // failed try, its error (retried while it is retryable and fewer than 3
  // tries were made). False when the claim or input key is stale or the
  // job was deleted, cancelled, skipped or expired. No transaction.
  boost::asio::awaitable<Result<bool>> write_content_state(
      std::string job_id, std::string input_key, std::string claim,
      std::vector<domain::model::jobs::MailPresentation> presentations,
      std::optional<std::string> error, bool retryable, std::uint64_t done,
      std::uint64_t total) const;
  // The claim holder records whether its translation covers the whole body;
  // false for a stale claim or input key. No transaction.
  boost::asio::awaitable<Result<bool>> mark_translation_scope(std::string job_id,
                                                              std::string input_key,
                                                              std::string claim,
                                                              bool complete) const;
  // Whether any job that is not handled or deleted has a summary attempt
  // running. Read.
  boost::asio::awaitable<Result<bool>> summary_attempt_active() const;
  // Every pending, running, retried or failed translation waits again, with
  // no claim and no tries used. No transaction.
  boost::asio::awaitable<Result<void>> reset_translations() const;
  // The user asks for the job's full translation again; refused with
  // "全文正在翻译，请稍候" while a claim is held. No transaction.
  boost::asio::awaitable<Result<void>> queue_full_translation(std::string job_id) const;

  // ---- usage.cpp: usage metrics ----
  // Adds the use to the row of its local day (at `now_ms`), provider and kind.
  boost::asio::awaitable<Result<void>> record_usage(usage::UsageEvent event,
                                                    std::int64_t now_ms) const;

 private:
  Database(runtime::ChannelSender<Request> sender, std::shared_ptr<WorkerExit> exit);

  bool send(Request request) const;

  template <class R, class F>
  Request make_request(F work, runtime::OneShotSender<R> reply) const;

  // A call whose work runs without the frame (the start-up fence call, which
  // has a frame of its own).
  template <class F>
  auto call_unframed(F work) const
      -> boost::asio::awaitable<std::invoke_result_t<F&, Connection&>>;

  // The sender is only used through send(), which copies nothing: the
  // channel is safe across threads.
  mutable runtime::ChannelSender<Request> sender_;
  std::shared_ptr<WorkerExit> exit_;
  std::shared_ptr<queries::CountsCache> counts_cache_;
  FrameCells cells_;
};

template <class R, class F>
Request Database::make_request(F work, runtime::OneShotSender<R> reply) const {
  return [cells = cells_, work = std::move(work), reply = std::move(reply)](
             Connection& connection) mutable {
    if (auto refused = enter_frame(cells)) {
      reply.send(std::unexpected(std::move(*refused)));
      return;
    }
    R outcome = work(connection);
    if (auto replaced = leave_frame(cells, connection)) {
      reply.send(std::unexpected(std::move(*replaced)));
      return;
    }
    reply.send(std::move(outcome));
  };
}

template <class F>
auto Database::call(F work) const -> boost::asio::awaitable<std::invoke_result_t<F&, Connection&>> {
  using R = std::invoke_result_t<F&, Connection&>;
  auto shot = runtime::make_oneshot<R>();
  if (!send(make_request<R>(std::move(work), std::move(shot.sender)))) {
    co_return R(std::unexpect, std::string(kDatabaseStopped));
  }
  auto answer = co_await shot.receiver.receive();
  if (!answer) co_return R(std::unexpect, std::string(kChannelClosed));
  co_return std::move(*answer);
}

template <class F>
auto Database::call_unframed(F work) const
    -> boost::asio::awaitable<std::invoke_result_t<F&, Connection&>> {
  using R = std::invoke_result_t<F&, Connection&>;
  auto shot = runtime::make_oneshot<R>();
  Request request = [work = std::move(work), reply = std::move(shot.sender)](
                        Connection& connection) mutable { reply.send(work(connection)); };
  if (!send(std::move(request))) co_return R(std::unexpect, std::string(kDatabaseStopped));
  auto answer = co_await shot.receiver.receive();
  if (!answer) co_return R(std::unexpect, std::string(kChannelClosed));
  co_return std::move(*answer);
}

template <class F>
auto Database::call_blocking(F work) const -> std::invoke_result_t<F&, Connection&> {
  using R = std::invoke_result_t<F&, Connection&>;
  auto shot = runtime::make_oneshot<R>();
  if (!send(make_request<R>(std::move(work), std::move(shot.sender)))) {
    return R(std::unexpect, std::string(kDatabaseStopped));
  }
  auto answer = shot.receiver.receive_blocking();
  if (!answer) return R(std::unexpect, std::string(kChannelClosed));
  return std::move(*answer);
}

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_DATABASE_H_
