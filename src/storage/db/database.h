// The handle to the database thread: the only way the service reaches
// tovu.sqlite.
//
//   auto db = db::Database::open_profile(data_dir);   // blocks until ready
//   auto value = co_await db->meta_value("settings");
//   auto rows = co_await db->call([](db::Connection& c) -> Result<int> { ... });
//
// One thread, "tovu-database", owns the one connection that reads and
// writes (the log copier's second one, log_copier.h, only copies the
// write-ahead log back into the file when the thread wakes it). It opens
// the file, applies the schema and its upgrades, then runs the requests
// sent to it one at a time: a client's calls (those sent while a control
// request is being answered) before the service's own background calls
// that came earlier, each kind in the order it was sent. A request is a closure run with the
// connection inside the storage call frame (frame.h) that answers through a
// one-shot reply. `call` awaits that reply without blocking a runtime thread;
// `call_blocking` blocks a plain thread (offline commands, tests). A call
// answers kDatabaseStopped when the thread is gone and kChannelClosed when
// its request was dropped unanswered. The handle moves but does not copy;
// dropping it lets the thread run what is queued, end the copier, close
// the file (its log copied back whole) and set the worker-exit state
// (await_worker_exit).
//
// Every storage call is a member of this handle. The calls of each store
// are declared below in the store's own section and defined in the store's
// file (`record_usage` in usage.cpp, `ingest` in jobs_store.cpp, ...); the
// helpers a store runs inside other calls' transactions are free functions
// of its module (`storage::db::usage::migrate(connection)`).
#ifndef TOVU_STORAGE_DB_DATABASE_H_
#define TOVU_STORAGE_DB_DATABASE_H_

#include <boost/asio/awaitable.hpp>

#include <atomic>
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
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/context/context.h"
#include "base/error.h"
#include "base/runtime/channel.h"
#include "base/runtime/oneshot.h"
#include "base/sync/guarded.h"
#include "domain/query/cursor.h"
#include "storage/config_file/handle.h"
#include "storage/db/connection.h"
#include "storage/db/frame.h"
#include "storage/db/mail_review_steps.h"
#include "storage/db/schema.h"
#include "storage/db/store_health.h"

namespace tovu::domain::mail_policy {
struct Analysis;
struct MailMessage;
}  // namespace tovu::domain::mail_policy
namespace tovu::domain::mail_review {
struct ReviewItem;
struct ReviewRun;
}  // namespace tovu::domain::mail_review
namespace tovu::domain::model::jobs {
struct AutomationRule;
struct AutomationRun;
struct EventRecord;
struct Job;
struct MailPresentation;
struct SpeechPart;
struct SpeechProgress;
struct Source;
}  // namespace tovu::domain::model::jobs
namespace tovu::domain::model::jobs {
struct ReadingPoint;
}  // namespace tovu::domain::model::jobs
namespace tovu::domain::model::settings {
struct Settings;
}  // namespace tovu::domain::model::settings
namespace tovu::domain::model::speech {
struct SpeechSettings;
}  // namespace tovu::domain::model::speech
namespace tovu::domain::reminders {
struct Batch;
struct Plan;
struct PlanInput;
}  // namespace tovu::domain::reminders
namespace tovu::domain::summary_retry {
struct SummaryFailure;
}  // namespace tovu::domain::summary_retry
namespace tovu::json {
class Value;
}  // namespace tovu::json
namespace tovu::timefmt {
struct CivilDate;
}  // namespace tovu::timefmt
namespace tovu::domain::query {
struct MessageQuery;
struct Query;
}  // namespace tovu::domain::query

namespace tovu::storage::env_file {
class EnvStore;
}  // namespace tovu::storage::env_file

namespace tovu::storage::db {

namespace agents {
struct ActivityLists;
}  // namespace agents
namespace ai_recovery {
struct Classification;
}  // namespace ai_recovery
namespace credentials {
struct CredentialSave;
struct SecretState;
}  // namespace credentials
namespace external_batches {
struct Claimed;
struct Settle;
}  // namespace external_batches
namespace automation {
struct PagedRun;
struct ClaimedDispatch;
}  // namespace automation
namespace jobs_store {
struct Ingest;
struct IngestResult;
struct ReminderPage;
using JobEdit = std::function<Result<void>(domain::model::jobs::Job&)>;
}  // namespace jobs_store
namespace queries {
struct EventPage;
struct MessageCounts;
struct MessagePage;
struct MessageSummary;
struct TextWindow;
}  // namespace queries
namespace mail_review {
struct BodyLoad;
struct ReviewCounts;
}  // namespace mail_review
namespace review_delivery {
struct DeliveryJob;
}  // namespace review_delivery
namespace review_history {
struct ListedReview;
}  // namespace review_history
namespace review_reuse {
struct ReusedRun;
}  // namespace review_reuse
namespace operations {
struct BeginOutcome;
struct ClaimedBegin;
struct OperationPage;
struct OperationRecord;
}  // namespace operations
namespace queries {
struct CountsCache;
}  // namespace queries
namespace return_timeline {
struct Preparation;
}  // namespace return_timeline
namespace summary_pass {
struct CandidatePage;
struct SummarySave;
}  // namespace summary_pass
namespace summary {
struct MailInputs;
struct MailReloadTicket;
struct SummaryClaim;
}  // namespace summary
namespace usage {
struct UsageEvent;
struct UsageStats;
}  // namespace usage
namespace mail_drafts {
struct Activation;
struct Staging;
}  // namespace mail_drafts
namespace live_mail {
struct Claim;
}  // namespace live_mail
namespace mail_ledger {
struct LedgerLocation;
}  // namespace mail_ledger

inline constexpr std::string_view kDatabaseStopped = "数据库已停止";
inline constexpr std::string_view kChannelClosed = "channel closed";
inline constexpr std::string_view kClosedBeforeReady = "receiving on a closed channel";
inline constexpr std::string_view kDatabaseFileName = "tovu.sqlite";
inline constexpr std::string_view kDatabaseFileIsLink = "数据库文件不能是符号链接";
// The meta key that moves to security.json once the configuration files
// are attached.
inline constexpr std::string_view kHistoryPasswordHashKey = "history_password_hash";

// A unit of work for the database thread.
using Request = std::move_only_function<void(Connection&)>;

// A request as it waits for the thread: whether a client waits for it.
struct QueuedRequest {
  Request work;
  bool client = false;
};

// The type name of the work the database thread runs now (set by the
// request around it), which the slow-call note names.
inline thread_local const char* running_work = nullptr;

// Set when the database thread has closed the file and ended.
struct WorkerExit {
  sync::Guarded<bool> exited;
  std::condition_variable changed;
};

// Waits until the thread of a dropped handle has ended: "Database shutdown
// state unavailable" when the exit lock is broken, "Database still has an
// owner; keep execution stopped" after `limit`.
Result<void> await_worker_exit(WorkerExit& exit, std::chrono::milliseconds limit);

// Stops the process, naming `wait`, when a blocking storage wait would run
// on a runtime worker or on the database thread itself (which would wait
// for its own reply). `open`, `call_blocking` and `await_worker_exit` are
// plain threads' calls.
void refuse_blocking_storage_wait(std::string_view wait) noexcept;

class Database {
 public:
  // tovu.sqlite in the data directory, with the system's language probe.
  static Result<Database> open_profile(const std::filesystem::path& data_dir);
  // The same with the service's probe (the native bridge's reading).
  static Result<Database> open_profile(const std::filesystem::path& data_dir, LanguageProbe probe);
  // Creates the parent directory, refuses a database file that is a
  // symbolic link, starts the thread and waits for its start-up.
  static Result<Database> open(const std::filesystem::path& path, LanguageProbe probe = {});

  Database(Database&&) noexcept = default;
  Database& operator=(Database&&) noexcept = default;
  ~Database() = default;

  // Sends the work (a callable Result<T>(Connection&)) and awaits its reply.
  template <class F>
  auto call(F work) const -> boost::asio::awaitable<std::invoke_result_t<F&, Connection&>>;
  // A call whose work only reads: skipped, unanswered, when its caller has
  // stopped waiting (cancelled, or its bounded wait timed out) before the
  // work starts. A write always runs; its caller, once it stopped waiting,
  // cannot know whether it did.
  template <class F>
  auto read(F work) const -> boost::asio::awaitable<std::invoke_result_t<F&, Connection&>>;
  // The same as `call`, blocking the calling plain thread (never a runtime
  // worker, nor the database thread).
  template <class F>
  auto call_blocking(F work) const -> std::invoke_result_t<F&, Connection&>;

  // The configuration file set, attached once by the core start before the
  // handle is shared; false (nothing changed) when one is attached already.
  bool attach_config_files(config_file::SharedConfigFiles files);
  const config_file::SharedConfigFiles& config_files() const { return cells_.config; }

  const std::shared_ptr<FenceState>& fence_state() const { return cells_.fence; }
  // Whether the database takes writes (store_health.h).
  const StoreHealth& store_health() const { return *cells_.health; }
  // Whether the store takes writes: the database's mark, else that of the
  // attached configuration files and their environment file (a write of
  // theirs refused for want of space while the database's log still had
  // room); none when both take writes.
  StoreFault store_fault() const;
  const std::shared_ptr<queries::CountsCache>& counts_cache() const { return counts_cache_; }
  const std::shared_ptr<WorkerExit>& worker_exit() const { return exit_; }

  // The database file the thread opened.
  const std::filesystem::path& file() const { return file_; }
  // Whether the search index is being rebuilt for a new layout (search.h):
  // the thread goes on with it between requests until it ends.
  bool search_index_rebuilding() const { return rebuilding_->load(std::memory_order_acquire); }
  // Makes every commit so far durable, those that did not wait for the
  // disk too: syncs the write-ahead log, beside the database thread, which
  // goes on serving meanwhile. A plain thread's call (the service runs it
  // on the runtime's blocking threads). A failure is a fault of the store,
  // marked in its health.
  Result<void> sync_log() const;

  // The value of a `meta` row, or no value without a row. Autocommit. With
  // the configuration files attached, "history_password_hash" is read from
  // security.json instead.
  boost::asio::awaitable<Result<std::optional<std::string>>> meta_value(std::string key) const;
  // Upserts a `meta` row. Autocommit. With the configuration files
  // attached, "history_password_hash" is saved in security.json instead.
  boost::asio::awaitable<Result<void>> set_meta_value(std::string key, std::string value) const;

  // The settings document: config.toml's once the configuration files are
  // attached, before that the `settings` row (the default settings without
  // one).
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

  // ---- agents.cpp: coding-agent activity ----
  // The status snapshot's recent list and check list of agent activities.
  // Read. (The agent store's overview.)
  boost::asio::awaitable<Result<agents::ActivityLists>> agent_activity_lists() const;
  // Retires the activity as dismissed (one transaction); the id of the job
  // it cancelled, none for an unknown id or a row no longer pending. (The
  // agent store's dismiss.)
  boost::asio::awaitable<Result<std::optional<std::string>>> agent_dismiss(std::string activity_id) const;
  // The terminal of the activity's signal (the agent store's
  // focus_terminal): kNoRows for an unknown or dismissed activity,
  // agents::kSessionUnavailable when the signal names no terminal. A row
  // need not be pending. Read.
  boost::asio::awaitable<Result<std::string>> agent_focus_terminal(std::string activity_id) const;
  // The activities that happened from `from` to `to` (both included) and
  // were not dismissed, "test" signals left out: {"pending": how many still
  // pend, "returned_at": to, "total": how many}. (The agent store's
  // return_counts.) Read.
  boost::asio::awaitable<Result<json::Value>> agent_return_counts(std::int64_t from, std::int64_t to) const;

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

  // ---- automation.cpp: automation rules ----
  // Saves the rule under its configuration revision, in one transaction: a
  // stale expected revision is refused with "CONFIGURATION_CONFLICT:
  // Configuration changed; reload before saving"; a rule that differs from
  // the stored one gets the next revision and its accepted dispatches that
  // have not started are cancelled; the operation, when given, is linked
  // ("automation_rule", id, "result"). Answers the rule with the revision
  // it was stored under.
  boost::asio::awaitable<Result<domain::model::jobs::AutomationRule>> save_rule(
      domain::model::jobs::AutomationRule rule, std::optional<std::uint64_t> expected_revision,
      std::optional<std::string> operation_id) const;
  // The runner stopped the script on request (one transaction): when the
  // run's operation is still running it becomes "outcome_unknown", the run
  // is closed as failed with automation::kStoppedOnRequest and its dispatch
  // loses its rule and payload; an operation that already ended leaves
  // everything as it is.
  boost::asio::awaitable<Result<void>> record_stopped(domain::model::jobs::AutomationRun run) const;
  // The newest automation run (created_at, then id, descending) with its
  // output emptied, or none: a list of at most one. Read.
  boost::asio::awaitable<Result<std::vector<domain::model::jobs::AutomationRun>>>
  recent_automation_runs() const;
  // Removes the rule under its configuration revision, in one transaction:
  // a stale expected revision is refused with the conflict message; the
  // revision of the id advances, its accepted dispatches that have not
  // started are cancelled and the operation, when given, is linked. An id
  // without a rule is no error.
  boost::asio::awaitable<Result<void>> delete_rule(std::string id,
                                                   std::optional<std::uint64_t> expected_revision,
                                                   std::optional<std::string> operation_id) const;
  // Publishes the event to the automation rules (automation::publish) in a
  // transaction of its own; presence handling's "presence.returned".
  boost::asio::awaitable<Result<void>> publish_event(std::string event_key, std::string trigger,
                                                     std::optional<std::string> source_id,
                                                     json::Value payload) const;
  // Every rule, by id; one row that does not read fails the whole list.
  // Read.
  boost::asio::awaitable<Result<std::vector<domain::model::jobs::AutomationRule>>> rules() const;
  // Every rule that reads, by id; a row that does not read is passed over
  // and logged ("AUTOMATION_RULE_UNREADABLE rule=" and its id), as the
  // publication does. Read.
  boost::asio::awaitable<Result<std::vector<domain::model::jobs::AutomationRule>>> readable_rules()
      const;
  // The run of the id; kNoRows when there is none. Read.
  boost::asio::awaitable<Result<domain::model::jobs::AutomationRun>> run(std::string id) const;
  // The 100 newest runs (created_at, then id, descending). Read.
  boost::asio::awaitable<Result<std::vector<domain::model::jobs::AutomationRun>>> recent_runs() const;
  // At most `limit` runs before the cursor [created_at, id] (all runs
  // without one), created_at then id descending, each with its row's
  // created_at. Read.
  boost::asio::awaitable<Result<std::vector<automation::PagedRun>>> runs_page(
      std::optional<std::pair<std::int64_t, std::string>> cursor, std::uint32_t limit) const;
  // The oldest accepted dispatch that may still run, moved to "running"
  // with its run started, or none (one transaction). Of the 32 oldest
  // accepted dispatches the ones before it are settled on the way: one
  // whose source is disabled or gone, or whose rule was deleted, disabled
  // or changed, is cancelled with kRuleChangedBeforeExecution; one without
  // a run is cancelled alone; one whose stored rule, payload or run does
  // not read is cancelled with automation::kDispatchUnreadable (logged
  // AUTOMATION_DISPATCH_UNREADABLE) so the queue behind it moves on. A
  // failing statement changes nothing.
  boost::asio::awaitable<Result<std::optional<automation::ClaimedDispatch>>> claim_dispatch() const;
  // Records the end of a claimed run whose success, output and error are
  // set (one transaction): while its operation is still running, both
  // become "succeeded" or "failed" and the dispatch loses its rule and
  // payload; an operation that left "running" meanwhile keeps everything
  // as it is, and the call still succeeds.
  boost::asio::awaitable<Result<void>> record_outcome(domain::model::jobs::AutomationRun run) const;

  // ---- briefings.cpp: briefings ----
  // Marks a return briefing as due (backlog_pending, and a backlog_episode
  // when there is none), in one transaction.
  boost::asio::awaitable<Result<void>> set_backlog_pending() const;
  // Whether the job may be played now: true for a job that is no briefing
  // and for a briefing whose members are unchanged; false for an ended
  // briefing and for a stale one, which is sent back for rework first (the
  // rework is committed).
  boost::asio::awaitable<Result<bool>> validate_briefing(std::string job_id) const;

  // ---- configuration.cpp: the source configuration store ----
  // Creates or updates the source (sensitivity "normal"), with a new token
  // when one is given, and answers it as saved (revision, token_env,
  // token_hint). With the configuration files attached the rows, `.env`,
  // config.toml and security.json change as one unit; the expected
  // revision and the operation come from the control request.
  boost::asio::awaitable<Result<domain::model::jobs::Source>> save_source(
      domain::model::jobs::Source source, std::optional<std::string> token) const;
  // Removes the source (an id without a row too: its revision advances).
  boost::asio::awaitable<Result<void>> delete_source(std::string id) const;
  // At start: the sources of config.toml into the table; nothing without
  // the configuration files.
  boost::asio::awaitable<Result<void>> sync_sources() const;

  // ---- notification_sources.cpp: notification application sources ----
  // Writes the notification sources in order in one transaction (with
  // config.toml when the files are attached) and answers those written,
  // each with its revision: a new source for an application another
  // notification source has is skipped, an existing one moved onto it
  // fails the call. Expected revisions and the operation come from the
  // control request.
  boost::asio::awaitable<Result<std::vector<domain::model::jobs::Source>>> save_notification_sources(
      std::vector<domain::model::jobs::Source> sources) const;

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

  // ---- credentials.cpp: provider credential states and source bindings ----
  // Each needs the attached configuration file set ("Managed provider
  // storage unavailable" without one; the rebinding answers "Managed
  // credential storage unavailable").

  // The states of the eight provider credentials (minimax, minimax_cn,
  // minimax_global, minimax_custom, tts_openai, summary, summary_fallback,
  // calendar_ics) with "_mail_changed", after the mail bindings were
  // refreshed; one transaction. The core's own states read sends the same
  // body (credentials::provider_states). A client's read (`answer`) whose
  // stamps cannot be stored while the store takes no writes (no space
  // left, read-only) marks the store and answers them unstored
  // (credentials/state.h); the core start's (`refuse`) fails.
  enum class UnstoredStamps { refuse, answer };
  boost::asio::awaitable<Result<json::Value>> refresh(UnstoredStamps unstored = UnstoredStamps::refuse) const;
  // Rebinds the webhook sources to their token variables, links them to the
  // operation (by default the current control request's, read when the
  // call is made) as "affected" when the operation store holds it, and
  // refreshes the mail bindings; whether a mail binding changed. Any
  // failure sets the configuration-index latch. The core start passes a
  // new identifier.
  boost::asio::awaitable<Result<bool>> refresh_source_bindings(
      std::optional<std::string> operation_id = context::operation_id()) const;
  // The core start's move of MiniMax keys of older slots into per-origin
  // slots, for the slots of the carried speech settings and of the file's
  // settings with the .env overrides, then minimax, minimax_custom,
  // minimax_cn and minimax_global. No transaction of its own. Also named
  // migrate_minimax_keys and migrate_minimax_credentials.
  boost::asio::awaitable<Result<void>> migrate_minimax_candidates(
      domain::model::speech::SpeechSettings speech) const;
  // The state of the MiniMax key that applies to `url`'s origin, stamped
  // under the origin's own slot, with "destination_origin"; a client's read,
  // answered unstored as `refresh` answers it. Also named
  // minimax_credential_state.
  boost::asio::awaitable<Result<json::Value>> minimax_state(std::string url) const;
  // The MiniMax key for `url`'s origin (blank: none), read directly from
  // the environment store without a storage call.
  Result<std::optional<std::string>> minimax_secret(std::string_view url) const;
  // Saves or removes one provider credential against the revision its
  // client read, with its bound origin and, when given, the settings (whose
  // revision then advances): .env is staged, the database and config.toml
  // written, and the change published after the commit or taken back with
  // them. Answers the new state with the settings revision. A blank value
  // changes nothing.
  boost::asio::awaitable<Result<credentials::SecretState>> save_credential(
      credentials::CredentialSave save) const;

  // ---- external_batches.cpp: debounce batches of webhook sources ----
  // The summary worker's claim step at `now` (one transaction): the first
  // open batch that is due (or whose source's policy changed), claimed with
  // a new token, with its source, contents and whether to summarise it;
  // batches whose source is gone are cancelled and expired or empty ones
  // dropped on the way. None when no batch is claimable. (The scheduler's
  // pass calls it claim_due_batch.)
  boost::asio::awaitable<Result<std::optional<external_batches::Claimed>>> claim_batches(
      std::int64_t now) const;
  // Settles a claimed batch into its merged job (one transaction); none for
  // a stale claim or a batch that was cancelled or expired.
  boost::asio::awaitable<Result<std::optional<domain::model::jobs::Job>>> settle_batch(
      external_batches::Settle request) const;
  // Cancels the job of that id, or the pending batch of that id while it has
  // no job (one transaction); false when there was nothing to cancel.
  boost::asio::awaitable<Result<bool>> cancel_job(std::string id) const;

  // ---- intake.cpp: the event intake ----
  // Takes the item in (one transaction) under the control operation of the
  // calling request. (The body, jobs_store::ingest_in, is also called
  // Database::ingest_in.) `wait`: whether the commit waits for the disk; a
  // caller that does not let it wait makes it durable with sync_log.
  boost::asio::awaitable<Result<jobs_store::IngestResult>> ingest(
      jobs_store::Ingest request, CommitWait wait = CommitWait::disk) const;

  // ---- interrupted_work.cpp: start-up recovery of interrupted work ----
  // Puts every job a stop left in the middle of work into a state the user
  // or the workers can go on from: running summary attempts and mail
  // re-reads fail (summary::recover_summary_jobs), pending reading points
  // fail, and playing, paused or synthesizing jobs become "interrupted".
  // No transaction: each write commits by itself and the first failure
  // ends the call; the jobs are read a window of rows per database call.
  // (Also named recover_interrupted_jobs, and
  // recover_summary_jobs for the whole call.)
  boost::asio::awaitable<Result<void>> recover_interrupted_work() const;
  // The external batches a stop left claimed: "processing" becomes
  // "recovering", without claim, due now. One statement. (Also named
  // recover_external_batches.)
  boost::asio::awaitable<Result<void>> recover_batches() const;

  // ---- job_actions.cpp: job actions of playback control ----
  // Marks the job and its events handled or not (one transaction). A job
  // handled while open stops as "interrupted"; handling dismisses its
  // pending agent activity. (The job store's set_handled.)
  boost::asio::awaitable<Result<void>> set_handled(std::string job_id, bool handled) const;
  // Puts a failed or interrupted job, or a pending summary that failed or
  // started, back in line at `now` (the caller's time), or answers why not
  // (one transaction). A webhook batch job first takes its batch's earlier
  // expiry, which is stored with it. (The summary store's request_retry,
  // also named retry_job: the retry call of the job action "retry".)
  boost::asio::awaitable<Result<void>> request_retry(std::string job_id, std::int64_t now) const;

  // ---- jobs_store.cpp: jobs as the user may see them ----
  // The job, or the placeholder of the batch of that id, as the user may see
  // it.
  boost::asio::awaitable<Result<domain::model::jobs::Job>> job(std::string id) const;
  // The same as a client is sent it (messages.get): its texts with the codes
  // they mask masked (withheld_codes.h shown_masked, mask_job). Read.
  boost::asio::awaitable<Result<domain::model::jobs::Job>> shown_job(std::string id) const;
  // Applies the edit to the stored job, stamps `updated_at` and writes it
  // with the briefing follow-up (one transaction); a refused edit writes
  // nothing. `wait`: whether the commit waits for the disk.
  boost::asio::awaitable<Result<void>> update_job(std::string id, jobs_store::JobEdit edit,
                                                  CommitWait wait = CommitWait::disk) const;
  // The jobs waiting for a summary or for delivery, oldest first, without
  // briefing members, queued jobs still being classified and hidden jobs.
  boost::asio::awaitable<Result<std::vector<domain::model::jobs::Job>>> pending_summary_jobs()
      const;
  // Of those, the ones the delivery pass examines: the queued jobs and the
  // replays waiting for a summary. Read.
  boost::asio::awaitable<Result<std::vector<domain::model::jobs::Job>>> delivery_candidates() const;
  // The events behind the job that the user may see, in time order.
  boost::asio::awaitable<Result<std::vector<domain::model::jobs::EventRecord>>> visible_event(
      domain::model::jobs::Job job) const;
  // One page of reminder jobs and, when asked, active plans.
  boost::asio::awaitable<Result<jobs_store::ReminderPage>> reminder_page(std::uint32_t limit,
                                                                         std::uint32_t offset,
                                                                         bool include_plans) const;

  // ---- reminders.cpp: reminder plans (storage/db/reminders.h) ----
  // The plans of the source, or of every source, at most 1,000. Read.
  boost::asio::awaitable<Result<std::vector<domain::reminders::Plan>>> reminder_plans(
      std::optional<std::string> source_id) const;
  // Creates the batch's plans once per (source, batch_id), in one
  // transaction, linked to the operation.
  boost::asio::awaitable<Result<std::vector<domain::reminders::Plan>>> create_batch(
      std::string source_id, domain::reminders::Batch batch, std::string fingerprint,
      std::optional<std::string> operation_id, std::int64_t now) const;
  // Pauses, resumes or cancels one plan (one transaction).
  boost::asio::awaitable<Result<domain::reminders::Plan>> plan_action(std::string plan_id, std::string action,
                                                                      std::optional<std::string> source_id,
                                                                      std::int64_t now) const;
  // Edits one plan against the revision its editor read (one transaction).
  boost::asio::awaitable<Result<domain::reminders::Plan>> update_plan(
      std::string plan_id, domain::reminders::PlanInput input, std::uint64_t revision,
      std::optional<std::string> source_id, std::int64_t now, std::optional<std::string> operation_id) const;
  // The delivery pass's reminder step at `now` (reminders::emit_due_reminders,
  // one transaction): how many jobs it made. Over the store of a step that
  // found no plan due, none is due until the store changes or the earliest
  // next time of a plan comes.
  boost::asio::awaitable<Result<std::size_t>> emit_due_reminders(std::int64_t now) const;

  // ---- local_api.cpp: the local HTTP API ----
  // Stores `now_ms` in decimal under "source_last_received:" + the source
  // id, through set_meta_value.
  boost::asio::awaitable<Result<void>> record_source_received(std::string source_id,
                                                              std::int64_t now_ms) const;

  // ---- mail_drafts.cpp: mail setup attempts and drafts ----
  // Ends a staging or testing attempt with `state` (one transaction);
  // answers whether the draft of the attempt's source is this attempt's.
  boost::asio::awaitable<Result<bool>> finish_mail_setup(std::string attempt_id,
                                                         std::string state) const;
  // Whether the source's draft names this credential id and secret variable
  // (the mail setup flow's check_mail_draft_credential).
  boost::asio::awaitable<Result<bool>> draft_uses_credential(std::string source_id,
                                                             std::string credential_id,
                                                             std::string variable) const;
  // Discards the draft of the setup attempt (one transaction, linked to the
  // request's operation as its target): the attempt is marked discarded
  // and every draft that carries its id goes. "Invalid mail setup
  // identity" for an id that is no hyphenated UUID, before any storage
  // work.
  boost::asio::awaitable<Result<void>> discard_mail_draft(std::string setup_id) const;
  // The draft records in key order, as stored. No transaction.
  boost::asio::awaitable<Result<std::vector<std::string>>> drafts() const;
  // One run of the owned mail credential clean-up (its own transactions);
  // how many values left .env. 0 without configuration files.
  boost::asio::awaitable<Result<std::uint64_t>> collect_mail_credentials() const;
  // Ends the attempt "interrupted" when it is still open and runs the
  // clean-up, without waiting: sent outside the storage call frame, skipped
  // while the configuration-index latch or the replay fence refuses work,
  // failures only logged. Any thread; never blocks.
  void spawn_mail_setup_recovery(std::string setup_id) const;

  // ---- mail_setup.cpp: the mail setup flow's saves ----
  // Registers one save as a "staging" attempt (one transaction): checks the
  // expected revision and the credential reference, owns the live source's
  // managed credential and the new one, links the request's operation.
  boost::asio::awaitable<Result<void>> stage_mail_setup(mail_drafts::Staging staging) const;
  // Moves a staging attempt that was not discarded to "testing" and, when it
  // is its source's newest, writes the source's draft (one transaction);
  // true only then.
  boost::asio::awaitable<Result<bool>> publish_mail_draft(std::string setup_id,
                                                          domain::model::jobs::Source source) const;
  // Makes the tested candidate the live source (one transaction, the
  // configuration files written inside it): refused unless the attempt is
  // still current, the stored source still equals the base and the
  // revision matches; then the source, its test fingerprint and the
  // attempt "activated", the draft removed.
  boost::asio::awaitable<Result<void>> publish_mail_setup(mail_drafts::Activation activation) const;

  // ---- live_mail.cpp: live mail decisions ----
  // The one decision of a new mail (one transaction): an earlier decision
  // as it stands (not claimed now), else the first state the ledger row
  // gives, "processing" (claimed now) when it still waits for one.
  boost::asio::awaitable<Result<live_mail::Claim>> begin_live_mail_decision(std::string key) const;
  // Settles a "processing" decision with `state` and, given an analysis,
  // stores it in a ledger row still waiting for one, with the mail's
  // visibility (one transaction).
  boost::asio::awaitable<Result<void>> finish_live_mail_decision(
      std::string key, std::string state,
      std::optional<domain::mail_policy::Analysis> analysis) const;

  // ---- sms.cpp: the live SMS claims ----
  // Finishes a "claimed" claim with its outcome and counts it for the
  // source (one transaction); a claim not in "claimed" changes nothing.
  boost::asio::awaitable<Result<void>> finish_claim(std::string source_id, std::string key, std::string state,
                                                    std::optional<std::string> failure) const;

  // ---- mail_review.cpp: mail review runs ----
  // The run's members: all, settled ("done", "expired" or "unreadable"), failed.
  boost::asio::awaitable<Result<mail_review::ReviewCounts>> review_progress(
      std::string run_id) const;
  // One page of the run's members, newest uid first, only uids below
  // `before` when given: at most kMemberPageRows entries that pass the
  // category filter (when given) and are no promotion, as clients are
  // sent them (mail_review.h `withhold_codes`).
  boost::asio::awaitable<Result<std::vector<domain::mail_review::ReviewItem>>>
  review_member_items(std::string run_id, std::optional<std::string> category,
                      std::optional<std::uint32_t> before) const;
  // One member of the run, unfiltered, its codes not withheld.
  boost::asio::awaitable<Result<domain::mail_review::ReviewItem>> review_original(
      std::string key, std::string run_id) const;
  // Writes the run unless another attempt owns the stored one; a stored
  // run that was cancelled stays cancelled. Autocommit.
  boost::asio::awaitable<Result<void>> update_review(domain::mail_review::ReviewRun run) const;
  // Stores one fetched mail in the ledger under its identity, creating the
  // row when new; the analysis, claim and notification columns stay.
  boost::asio::awaitable<Result<void>> record_messages(std::string account, std::string mailbox,
                                                       std::uint32_t uid_validity,
                                                       domain::mail_policy::MailMessage message) const;
  // Stores the headers read for the run's member UIDs (one transaction):
  // the first record of each UID; a member without one and without a
  // stored mail becomes "missing". Rows outside the run stay.
  boost::asio::awaitable<Result<void>> store_mail_headers(
      std::string run_id, std::string account, std::string mailbox, std::uint32_t uid_validity,
      std::vector<std::uint32_t> uids, std::vector<domain::mail_policy::MailMessage> headers) const;
  // Stores what loading one member's body came to (one transaction);
  // mail_review::kRunCleared for a key no longer a member of the run.
  boost::asio::awaitable<Result<void>> store_mail_body(std::string run_id, std::string key,
                                                       mail_review::BodyLoad load) const;
  // The stored run; kNoRows without one.
  boost::asio::awaitable<Result<domain::mail_review::ReviewRun>> load_review(
      std::string run_id) const;
  // Queues the run's analysis with a new attempt (one transaction): the
  // result marked pending, the first start time kept; refuses a running or
  // queued run (kReviewRunning) and one with nothing left to analyse
  // (kNothingNew).
  boost::asio::awaitable<Result<void>> queue_review_run(std::string run_id) const;
  // Whether the ledger key is a member of the run.
  boost::asio::awaitable<Result<bool>> is_review_member(std::string run_id, std::string key) const;
  // Start-up: analyses a stop left "working" fail for a retry, queued and
  // running runs become "interrupted". Not atomic; safe to repeat.
  boost::asio::awaitable<Result<void>> recover_interrupted() const;

  // ---- mail_review_steps.cpp: a review run's steps on one member ----
  // Claims a pending or failed mail with a stored message or header for
  // the run; false when another run holds it or it is finished.
  boost::asio::awaitable<Result<bool>> claim_analysis(std::string key, std::string run_id) const;
  // Records the outcome under the run's claim (one transaction): "done"
  // with the analysis (the run owns the summary unless another did first)
  // and the mail's visibility, or "failed" with the text and no analysis;
  // nothing once the claim is gone.
  boost::asio::awaitable<Result<void>> finish_analysis(mail_review::AnalysisOutcome outcome,
                                                       std::string key, std::string run_id) const;
  // A pending or failed mail becomes "failed" with the error; any other
  // state stays, and that is no failure.
  boost::asio::awaitable<Result<void>> fail_analysis(std::string key, std::string error) const;
  // A pending or failed mail with neither a stored message nor a header
  // is settled "unreadable" with the error: no retry can read it. Any
  // other row stays, and that is no failure.
  boost::asio::awaitable<Result<void>> settle_unreadable(std::string key, std::string error) const;
  // The ledger row's analysis; kNoRows without the row.
  boost::asio::awaitable<Result<std::optional<domain::mail_policy::Analysis>>> stored_analysis(
      std::string key) const;
  // Keeps the translation for its language while the ledger still holds
  // the base analysis (compared in written form) and the base message;
  // false, with nothing written, when either changed.
  boost::asio::awaitable<Result<bool>> cache_translation(domain::mail_policy::Analysis translated,
                                                         std::string key, std::string base_analysis,
                                                         std::string base_message) const;
  // Keeps, on the same terms, that presenting the analysis in `language`
  // failed with `error`: the run's view shows the mail failed with it in
  // that language (its analysis stays as it is) until a translation is
  // kept or the analysis or mail change.
  boost::asio::awaitable<Result<bool>> fail_translation(std::string error, std::string language, std::string key,
                                                        std::string base_analysis, std::string base_message) const;
  // The run's members in UID order with their state for its language.
  boost::asio::awaitable<Result<std::vector<mail_review::MemberState>>> member_states(
      std::string run_id) const;
  // The raw ledger row as a review item; kNoRows without it.
  boost::asio::awaitable<Result<domain::mail_review::ReviewItem>> ledger_item(std::string key) const;

  // ---- review_history.cpp: mail review runs as a whole ----
  // Whether the run ever began its analysis (review_history::started).
  boost::asio::awaitable<Result<bool>> run_started(std::string run_id) const;
  // Completes a run every member of which has an analysis in its language
  // (one transaction): "completed", counts set, the first start time kept.
  boost::asio::awaitable<Result<domain::mail_review::ReviewRun>> complete_reused_run(
      std::string run_id) const;
  // The run's scope key over its members.
  boost::asio::awaitable<Result<std::string>> review_status(std::string run_id) const;
  // The history list: at most 50 started runs, one per scope, active ones
  // first, then the most recently updated.
  boost::asio::awaitable<Result<std::vector<domain::mail_review::ReviewRun>>> recent_reviews()
      const;
  // The history list with what each entry shows (review_history::listed),
  // in one call.
  boost::asio::awaitable<Result<std::vector<review_history::ListedReview>>> review_list() const;

  // ---- review_reuse.cpp: reuse of earlier review runs ----
  // The best earlier run of the same scope, or the new run recorded with
  // its ledger rows and members (one transaction); links the operation.
  boost::asio::awaitable<Result<review_reuse::ReusedRun>> reuse_or_create_run(
      domain::mail_review::ReviewRun run, std::vector<std::uint32_t> uids,
      std::optional<std::string> operation_id) const;
  // Whether the run is settled and holds a result worth a summary.
  boost::asio::awaitable<Result<bool>> reuse_review_results(std::string run_id) const;

  // ---- review_delivery.cpp: review results and their summary jobs ----
  // Finishes the run as the caller holds it (review_delivery::complete_run,
  // one transaction); `sensitivity` is a new job's.
  boost::asio::awaitable<Result<void>> deliver_review_summary(domain::mail_review::ReviewRun run,
                                                              std::string sensitivity) const;
  // The run's own or taken-over summary job.
  boost::asio::awaitable<Result<std::optional<std::string>>> review_delivery_jobs(
      std::string run_id) const;
  // The scope's summary job with the status of its latest replay.
  boost::asio::awaitable<Result<std::optional<review_delivery::DeliveryJob>>> review_delivery_job(
      std::string run_id) const;
  // Analysed members whose analysis rests on the headers alone.
  boost::asio::awaitable<Result<std::uint64_t>> header_only_count(std::string run_id) const;
  // Marks the run's result as owed.
  boost::asio::awaitable<Result<void>> mark_result_pending(std::string run_id) const;
  // The runs whose result is owed.
  boost::asio::awaitable<Result<std::vector<std::string>>> pending_result_runs() const;
  // A replay job of the scope's summary for the request id (a UUID), the
  // recorded one for a repeated request.
  boost::asio::awaitable<Result<std::string>> replay_review_summary(std::string run_id,
                                                                    std::string request_id) const;

  // ---- operations.cpp: control operations ----
  // Registers the request under (principal, request key), in one
  // transaction: a new "accepted" operation with a fresh UUID, the stored one
  // whatever its state when method and fingerprint are the same, a conflict
  // (nothing written) when either differs.
  boost::asio::awaitable<Result<operations::BeginOutcome>> begin(std::string principal,
                                                                 std::string request_key,
                                                                 std::string method,
                                                                 std::string fingerprint) const;
  // `begin` and, for a new operation or one left "accepted", the claim
  // ("accepted" to "running") in the same transaction: one commit where a
  // request registers and claims. The outcome's record is read after the
  // claim ("running" when claimed); `claimed` tells whether this call moved it.
  // `wait`: whether the commit waits for the disk.
  boost::asio::awaitable<Result<operations::ClaimedBegin>> begin_and_claim(
      std::string principal, std::string request_key, std::string method, std::string fingerprint,
      CommitWait wait = CommitWait::disk) const;
  // Compare-and-set of the state: true when the operation was in `from` and
  // now is in `to`; a pair outside the allowed transitions fails with
  // "Invalid operation transition" before any storage work.
  boost::asio::awaitable<Result<bool>> transition(std::string id, std::string from,
                                                  std::string to) const;
  // Links a resource to the operation (no transaction); nothing without one.
  // (The operations store's link_resources.)
  boost::asio::awaitable<Result<void>> link_operation(std::optional<std::string> operation_id,
                                                      std::string kind, std::string resource_id,
                                                      std::string relation) const;
  // The operation of principal "owner" or "automation" with its resources
  // and cancellation flag; none for an unknown id.
  boost::asio::awaitable<Result<std::optional<operations::OperationRecord>>> owner_operation(
      std::string id) const;
  // The same for exactly that principal.
  boost::asio::awaitable<Result<std::optional<operations::OperationRecord>>> operation(
      std::string id, std::string principal) const;
  // Asks to cancel the operation (one transaction): an accepted one becomes
  // "cancelled" at once (an automation dispatch with its run), a running one
  // keeps running with cancel_requested set (the first request's time is
  // kept), a terminal one is answered unchanged. None for an unknown id.
  boost::asio::awaitable<Result<std::optional<operations::OperationRecord>>> request_cancel(
      std::string id) const;
  // A page of owner and automation operations, newest first (created_at,
  // then id, descending), after `before`; "Invalid operation query" for a
  // query outside its bounds, before any storage work.
  boost::asio::awaitable<Result<operations::OperationPage>> list(
      domain::query::Query query) const;
  // Records "outcome_unknown" for the operation when it is still running,
  // without waiting: the request goes to the database thread outside the
  // storage call frame (the engine's refusals do not stop it) and answers
  // nothing. Any thread, never blocks; failures are only logged
  // (OPERATION_ABANDON_QUEUE_CLOSED, _RECORD_FAILED, _FENCE_FAILED).
  void abandon_operation(std::string id) const;
  // The start-up sweep: every running operation of every principal becomes
  // "outcome_unknown", in one statement.
  boost::asio::awaitable<Result<void>> abandon_running() const;
  // One poll of the cancellation watch: whether a cancellation was requested
  // for the operation.
  boost::asio::awaitable<Result<bool>> cancel_requested(std::string id) const;
  // Completes once a cancellation request exists for the operation, testing
  // `every` (200 ms) after the start and after each test; failures are
  // swallowed and polled again. Runs until it completes or is dropped.
  boost::asio::awaitable<void> wait_cancel_requested(
      std::string id, std::chrono::milliseconds every = std::chrono::milliseconds(200)) const;

  // ---- playback.cpp: playback runs and history ----
  // The live replay of the job, reused, or a new one with its first run
  // (one transaction); links the replay and its run to the current control
  // operation.
  boost::asio::awaitable<Result<domain::model::jobs::Job>> replay_job(std::string job_id) const;
  // Whether the delivery may play the candidate: always for a job that is
  // not a replay, for a replay while the job it replays is current. Reads.
  boost::asio::awaitable<Result<bool>> load_playback_job(domain::model::jobs::Job job) const;
  // Records that the spoken part at `index` of the plan `speech_key` ended
  // (`partial`: before it played through); true once the last part has
  // been spoken and the run is finished. No transaction. (Also named as a
  // call of the content store, without the `partial` flag.)
  boost::asio::awaitable<Result<bool>> finish_playback_run(std::string job_id,
                                                           std::string speech_key,
                                                           std::uint64_t index,
                                                           bool partial) const;
  // The job's replay_of: the job it replays, none for a job that is not a
  // replay. Reads. (Also the replay origin lookup of the job actions.)
  boost::asio::awaitable<Result<std::optional<std::string>>> current_playback_job(
      std::string job_id) const;

  // ---- queries/counts.cpp: the message counters ----
  // The counters of the messages and of the pending agent activities, from
  // the handle's cache while nothing changed. Read. (Step 18 of the core
  // start.)
  boost::asio::awaitable<Result<queries::MessageCounts>> message_counts() const;

  // ---- queries/list.cpp: the message list ----
  // One page of the messages, newest first, after `before`, filtered and
  // searched; "Invalid message query bounds" (before any storage work) for
  // a page outside 1 to 100, a search over 256 characters or an unknown
  // view. Read.
  boost::asio::awaitable<Result<queries::MessagePage>> list_messages(
      domain::query::MessageQuery query) const;
  // The list items of the jobs, in the order of the ids; missing,
  // unreadable, deleted and hidden jobs are left out. Read.
  boost::asio::awaitable<Result<std::vector<queries::MessageSummary>>> message_summaries(
      std::vector<std::string> ids) const;
  // Every message, newest first, with its playback history (the status
  // snapshot's job list). Read.
  boost::asio::awaitable<Result<std::vector<domain::model::jobs::Job>>> visible_jobs() const;
  // The id of the most recently updated completed job that is no replay,
  // not deleted and has a text to speak; none without one. Read. (Also
  // named latest_replayable_job.)
  boost::asio::awaitable<Result<std::optional<std::string>>> last_completed_job_id() const;

  // ---- queries/messages.cpp: the message view's reads ----
  // The detail of one message: the projected job (original text cut to one
  // window, with original_available, presentation_count and
  // detail_loaded), the first event page (events, events_next), where the
  // original text goes on (original_next) and the job's updated_at as the
  // revision of the follow-ups. Read.
  boost::asio::awaitable<Result<json::Value>> message_detail(std::string job_id) const;
  // One page of a job's events from `cursor` (a position of its event ids):
  // the job's detail error as it is, "CONTENT_CHANGED" when the job's
  // updated_at is no longer `revision`, "Invalid source cursor" past the
  // end (the end itself gives an empty page). Read.
  boost::asio::awaitable<Result<queries::EventPage>> message_events(std::string job_id,
                                                                     std::uint64_t cursor,
                                                                     std::int64_t revision) const;
  // One window of the job's original text from the character `offset`:
  // the job's detail error as it is, "CONTENT_CHANGED" for another
  // revision; an offset at or past the end (or beyond what SQLite can
  // address) answers an empty window without `next`. Read.
  boost::asio::awaitable<Result<queries::TextWindow>> message_text(std::string job_id,
                                                                   std::uint64_t offset,
                                                                   std::int64_t revision) const;

  // ---- reading.cpp: reading points ----
  // Starts a reading-points request for `key` on the job and answers its new
  // token, or answers no token when the job's current reading is kept (ready;
  // failed without `retry`; pending for less than 90 s). Autocommit.
  boost::asio::awaitable<Result<std::optional<std::string>>> begin_points(std::string job_id,
                                                                           std::string key,
                                                                           std::string language,
                                                                           bool retry) const;
  // The running task's heartbeat: true (and `started_at` now) while the
  // task with `key` and `token` holds the job, false otherwise; a job that
  // is gone fails with "任务不存在". Autocommit.
  boost::asio::awaitable<Result<bool>> save_points(std::string job_id, std::string key,
                                                   std::string token) const;
  // The stored step (job, key, number), or no value. Read.
  boost::asio::awaitable<Result<std::optional<json::Value>>> reading_step(std::string job_id,
                                                                          std::string key,
                                                                          std::uint64_t step) const;
  // Stores a step of the task that holds the job (a step stored before
  // stays) within the job's budget; false when the task no longer holds
  // the job, "任务不存在" when it is gone. Autocommit.
  boost::asio::awaitable<Result<bool>> save_reading_step(std::string job_id, std::string key,
                                                         std::string token, std::uint64_t step,
                                                         json::Value value) const;

  // ---- return_timeline.cpp: timeline briefings ----
  // Whether the job is a member of a timeline briefing.
  boost::asio::awaitable<Result<bool>> has_timeline(std::string job_id) const;
  // Whether an unhandled timeline briefing waits for its preparation.
  boost::asio::awaitable<Result<bool>> timeline_pending() const;
  // Prepares the timeline briefing in the language (its own transaction,
  // whose commit does not wait for the disk: a caller that found it
  // changed makes it durable with sync_log, beside the database thread).
  // A preparation that left it unchanged is answered again, without
  // reading the briefing, while the store stays as it was and the clock
  // has not reached its `holds_until`.
  // (The summary worker's pass calls it prepare_timeline.)
  boost::asio::awaitable<Result<return_timeline::Preparation>> prepare_return_timeline(
      std::string briefing_id, std::string language) const;

  // ---- retention.cpp: retention and clearing of history ----
  // Empties the message history: every job but reminders, the events no
  // reminder names, the mail review and analysis material, agent activity
  // and automation runs, leaving a "cancelled" tombstone for every job a
  // receipt names (one transaction); then gives freed pages back to the
  // file system, whose outcome is not reported.
  boost::asio::awaitable<Result<void>> clear_history() const;

  // ---- revisions.cpp: configuration revisions ----
  // The item's revision, refused with the conflict message when `expected`
  // is given and differs; for a source, its mail credential binding is
  // refreshed first, and what that wrote is committed in every case.
  boost::asio::awaitable<Result<std::uint64_t>> check_configuration_revision(
      std::string kind, std::string id, std::optional<std::uint64_t> expected) const;

  // ---- sample.cpp: the onboarding sample ----
  // Remembers the sample job (sample_job_id) and, when it is completed,
  // that the sample completed (sample_completed), in one transaction.
  boost::asio::awaitable<Result<void>> record_sample(std::string job_id) const;

  // ---- search.cpp: full-text search and the events of live jobs ----
  // Every event that a job not deleted names, newest first, without the
  // events whose mail is hidden; one whose mail cannot be told is shown as
  // jobs_store::kHistoricalMailTitle. Read.
  boost::asio::awaitable<Result<std::vector<domain::model::jobs::EventRecord>>> snapshot_events()
      const;

  // ---- settings_store.cpp: the settings store ----
  // Saves the settings (config.toml once the configuration files are
  // attached, else the `settings` row), advancing the revision; refused
  // when `expected_revision` is given and is not the current one. Answers
  // the new revision. The operation comes from the control request.
  boost::asio::awaitable<Result<std::uint64_t>> save_settings(
      domain::model::settings::Settings settings, std::optional<std::uint64_t> expected_revision,
      bool clear_theme_pending, bool notifications_switched_on) const;
  // The current settings revision. No transaction.
  boost::asio::awaitable<Result<std::uint64_t>> settings_revision() const;
  // Makes `theme` the settings' theme when config.toml still has the
  // database's theme pending; none when nothing is pending.
  boost::asio::awaitable<Result<std::optional<domain::model::settings::Settings>>>
  adopt_legacy_theme(std::string theme, std::uint64_t expected_revision) const;
  // At start: advances the revision when the fingerprint of the settings in
  // force (with the attached files' overrides) is not the stored one. The
  // core's start calls it Database::reconcile_settings_fingerprint.
  boost::asio::awaitable<Result<void>> refresh_settings_fingerprint(
      domain::model::settings::Settings settings) const;

  // ---- sources.cpp: the source store ----
  // Every source, by id.
  boost::asio::awaitable<Result<std::vector<domain::model::jobs::Source>>> sources() const;
  // The source with the id, or none.
  boost::asio::awaitable<Result<std::optional<domain::model::jobs::Source>>> source(
      std::string id) const;
  // The source that holds the token hash (token_hash of the exact token
  // bytes), or none. Read.
  boost::asio::awaitable<Result<std::optional<domain::model::jobs::Source>>> source_by_token(
      std::string token_hash) const;

  // ---- speech_audio.cpp: speech audio cache ----
  // (The delivery also names the first three as calls of the content store.)
  // The cached audio of the part for the job, else for the job it replays;
  // no value when neither has it.
  boost::asio::awaitable<Result<std::optional<std::vector<std::uint8_t>>>> cached_audio(
      std::string job_id, std::string part_key) const;
  // Caches the part's audio within the cache budget, evicting the audio of
  // finished jobs, least recently updated first, and stale parts of the job
  // itself. A job that is finished, deleted or handled stores nothing.
  boost::asio::awaitable<Result<void>> store_audio(std::string job_id, std::string part_key,
                                                   std::vector<std::uint8_t> audio) const;
  // Removes the part under the job and under the job it replays.
  boost::asio::awaitable<Result<void>> drop_audio_part(std::string job_id,
                                                       std::string part_key) const;
  // The job's spoken parts for the speech cache scope: kept while the scope
  // stays, rebuilt (resuming after what was spoken when the text allows) when
  // it changes, and with a one-time welcome part. No transaction.
  boost::asio::awaitable<Result<domain::model::jobs::SpeechProgress>> plan_speech(
      std::string job_id, std::string scope, std::vector<domain::model::jobs::SpeechPart> parts,
      std::int64_t welcome_token, std::optional<std::string> welcome_text) const;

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
  // The summary of the seven days that end with `today` (the caller's local
  // date; rows dated later are added too). Read.
  boost::asio::awaitable<Result<usage::UsageStats>> usage_stats(timefmt::CivilDate today) const;

  // ---- summary_pass.cpp: the summary worker's job-store calls ----
  // The recovery sweep at `now` (one transaction): stopped jobs past their
  // expiry close as "expired"; a queued job whose live mail is still
  // undecided goes back to the AI at once; a job that failed with an
  // invalid response after at most 2 attempts is retried 30,000 ms later.
  // A row that does not read is passed over. Whether any job was written.
  boost::asio::awaitable<Result<bool>> recover_jobs(std::int64_t now) const;
  // Fails every mail re-read started more than 89,999 ms before `now` (or
  // at an unknown time); each write commits by itself.
  boost::asio::awaitable<Result<void>> expire_mail_reloads(std::int64_t now) const;
  // The jobs waiting for their summary, oldest first (created_at, then id),
  // `count` rows after `after` (from the first when none): no briefing
  // originals but those of a timeline briefing still waiting itself; each
  // as shown, hidden ones left out. Read.
  boost::asio::awaitable<Result<summary_pass::CandidatePage>> summary_candidates(
      std::optional<domain::query::Cursor> after, std::size_t count) const;
  // The verification codes of the job's messages that are never read out
  // again: those its stored events label, and those kept back with them
  // and with their mails (withheld_codes.h). Read.
  boost::asio::awaitable<Result<std::vector<std::string>>> withheld_codes_of(domain::model::jobs::Job job) const;
  // The codes that every text of the job shown to a client masks
  // (withheld_codes.h shown_masked). Read.
  boost::asio::awaitable<Result<std::vector<std::string>>> shown_codes_of(domain::model::jobs::Job job) const;
  // Whether the job's text must stay away from the AI service
  // (notification_policy::has_private). Read.
  boost::asio::awaitable<Result<bool>> job_has_private_content(domain::model::jobs::Job job) const;
  // Stores a finished summary (one transaction): false, storing nothing,
  // when the job moved on (status, handled, events, attempt, its source no
  // longer summarising) or expired meanwhile (then "expired"); a briefing
  // must cover exactly its visible events and still agree with its members.
  // Publishes "summary.ready". (The summary task calls it complete_summary.)
  boost::asio::awaitable<Result<bool>> save_summary(summary_pass::SummarySave save) const;

  // ---- translation_claims.cpp: the translation worker's calls ----
  // The jobs whose translation is pending, running, retried or failed, not
  // replays, deleted or ended, oldest first. Read.
  boost::asio::awaitable<Result<std::vector<domain::model::jobs::Job>>> translation_jobs() const;
  // Claims the job's translation under `key` at `now`: none when the job
  // holds private content, has another input key or is deleted, or when
  // its translation is not claimable; a new key first starts it afresh with
  // empty translated bodies. A fourth claim marks it "failed".
  boost::asio::awaitable<Result<std::optional<std::string>>> claim_translation(
      std::string job_id, std::string input_key, std::string key, std::int64_t now) const;

  // ---- retention_sweep.cpp: the hourly sweep of old history ----
  // Removes what ended before `cutoff` (one transaction; `now` dates the
  // usage window of 30 days), then gives up to 64 freed pages back, whose
  // outcome is not reported.
  boost::asio::awaitable<Result<void>> sweep_history(std::int64_t cutoff, std::int64_t now) const;

  // ---- presence_candidates.cpp: the jobs that make a camera check worthwhile ----
  // Jobs waiting for a summary, queued, being synthesised, playing or
  // paused; not deleted, archived or handled; of an enabled source; events
  // and webhook batches only where the source summarises; replays only of
  // an original still there. In the table's order. Read.
  boost::asio::awaitable<Result<std::vector<domain::model::jobs::Job>>> presence_candidate_jobs() const;

  // ---- original_location.cpp: where a stored mail lies on its server ----
  // The ledger row of the mail key: account, folder, UIDVALIDITY and UID;
  // no row is the no-row failure. Read.
  boost::asio::awaitable<Result<mail_ledger::LedgerLocation>> original_location(std::string key) const;

  // ---- shutdown.cpp: the confirmed end of an offline tool's handle ----
  // Drops the handle and waits on the runtime's blocking pool until its
  // thread has ended (await_worker_exit with `limit`); "Cannot confirm
  // database shutdown" when that wait delivers no result. Another copy of
  // the request channel's sender keeps the thread alive and fails the wait.
  static boost::asio::awaitable<Result<void>> shutdown(
      Database database, std::chrono::milliseconds limit = std::chrono::seconds(5));

  // ---- configuration.cpp: the configuration file set of a start ----
  // Reads the stored settings, the sources by id, the history password
  // hash and the sources' token hashes, opens the configuration file set of
  // the data directory with them and `env`, attaches it, then runs
  // sync_sources. The first failing step's text.
  boost::asio::awaitable<Result<void>> open_configuration(std::filesystem::path data_dir,
                                                          std::shared_ptr<env_file::EnvStore> env);

  // ---- reading_finish.cpp: the end of a reading-points task ----
  // Stores the task's points ("ready") or failure text ("failed") on the
  // job while its reading still has this key and token (the token then
  // cleared); false, changing nothing, for a job that is deleted, from a
  // sender-only source, or read by another run. A missing job fails.
  boost::asio::awaitable<Result<bool>> finish_reading(
      std::string job_id, std::string key, std::string token,
      std::expected<std::vector<domain::model::jobs::ReadingPoint>, std::string> result) const;

 private:
  // The tests' view of the request channel (a second sending side).
  friend struct DatabaseTestAccess;

  Database(runtime::ChannelSender<QueuedRequest> sender, std::shared_ptr<WorkerExit> exit,
           std::shared_ptr<std::atomic<bool>> rebuilding, std::filesystem::path file);

  // Queues the work, as a client's when a control request is bound to the
  // calling thread.
  bool send(Request request) const;

  enum class Access { write, read };

  template <class R, class F>
  Request make_request(F work, runtime::OneShotSender<R> reply, Access access = Access::write) const;

  template <class F>
  auto send_and_await(F work, Access access) const
      -> boost::asio::awaitable<std::invoke_result_t<F&, Connection&>>;

  // A call whose work runs without the frame (the start-up fence call, which
  // has a frame of its own).
  template <class F>
  auto call_unframed(F work) const
      -> boost::asio::awaitable<std::invoke_result_t<F&, Connection&>>;

  // The sender is only used through send(), which copies nothing: the
  // channel is safe across threads.
  mutable runtime::ChannelSender<QueuedRequest> sender_;
  std::shared_ptr<WorkerExit> exit_;
  std::shared_ptr<queries::CountsCache> counts_cache_;
  FrameCells cells_;
  std::shared_ptr<std::atomic<bool>> rebuilding_;
  std::filesystem::path file_;
};

template <class R, class F>
Request Database::make_request(F work, runtime::OneShotSender<R> reply, Access access) const {
  // The caller's request context goes with the work, so that what the work
  // reads of the request on this thread is the caller's.
  return [cells = cells_, call = context::current_call(), work = std::move(work),
          reply = std::move(reply), access](Connection& connection) mutable {
    if (access == Access::read && !reply.is_open()) return;
    running_work = typeid(F).name();
    const context::Scope scope(call);
    R outcome = run_in_frame<R>(cells, connection, work);
    reply.send(std::move(outcome));
  };
}

template <class F>
auto Database::call(F work) const -> boost::asio::awaitable<std::invoke_result_t<F&, Connection&>> {
  return send_and_await(std::move(work), Access::write);
}

template <class F>
auto Database::read(F work) const -> boost::asio::awaitable<std::invoke_result_t<F&, Connection&>> {
  return send_and_await(std::move(work), Access::read);
}

template <class F>
auto Database::send_and_await(F work, Access access) const
    -> boost::asio::awaitable<std::invoke_result_t<F&, Connection&>> {
  using R = std::invoke_result_t<F&, Connection&>;
  auto shot = runtime::make_oneshot<R>();
  if (!send(make_request<R>(std::move(work), std::move(shot.sender), access))) {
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
  refuse_blocking_storage_wait("call_blocking");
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
